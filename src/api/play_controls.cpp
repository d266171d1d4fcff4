#include "session/play_controls.h"

#include "api/frame.h"
#include "common/result.h"
#include "platform/qxplay_controls.h"
#include "session/local_file.h"

using namespace qx;

namespace {

// `otherwise` is the result for a session that has ended or has no play port.
template <class Result, class Body>
Result ask_port(session_handle session, Result otherwise, Body&& body) noexcept {
    return ask_session(session, otherwise, [&](base_instance& s) -> Result {
        const auto port = s.use_port();
        return port ? body(port.get()) : otherwise;
    });
}

template <class Body>
int32_t with_port(session_handle session, Body&& body) noexcept {
    return session ? ask_port<int32_t>(session, qx_failed, body) : qx_invalid_session;
}

int32_t with_json(session_handle session, const char* json,
                  qx_error_code (*control)(uint64_t port, json::view request)) noexcept {
    return with_port(session, [&](uint64_t port) {
        const auto request = json::parse(json);
        return request ? control(port, request.root()) : qx_parse_json_error;
    });
}

// An operation of QXPlay whose answer counts.
template <class Operation, class... Args>
int32_t command(session_handle session, Operation operation, Args... args) noexcept {
    return with_port(session,
                     [&](uint64_t port) { return success_if(operation(port, args...) == 0); });
}

// An operation that succeeds whatever happens, and also without a port.
template <class Operation, class... Args>
int32_t tell(session_handle session, Operation operation, Args... args) noexcept {
    if (!session) return qx_invalid_session;
    return ask_port(session, qx_success, [&](uint64_t port) {
        operation(port, args...);
        return qx_success;
    });
}

int32_t frame_info(session_handle session, char* buffer, uint32_t size, frame_source source) {
    return with_port(session, [&](uint64_t port) {
        return get_frame_info_json(port, buffer, static_cast<int32_t>(size), source);
    });
}

}  // namespace

int32_t qx_start_record(session_handle session, const char* json) {
    return with_json(session, json, start_local_record);
}

int32_t qx_manual_switch_record(session_handle session, const char* json) {
    return with_json(session, json, switch_record_file);
}

int32_t qx_stop_record(session_handle session) {
    return qx_stop_record_ex(session, nullptr);
}

int32_t qx_stop_record_ex(session_handle session, stop_record_result* result) {
    stop_record_result dropped{};
    if (!result) result = &dropped;
    return command(session, QXPlayStoplocalrecord, &result->first, &result->second);
}

int32_t qx_capture_picture(session_handle session, const char* json) {
    return with_json(session, json, capture_picture);
}

int32_t qx_capture_picture_to_buf(session_handle session, const capture_buffer_record* record) {
    if (!session) return qx_invalid_session;
    if (!record) return qx_failed;
    if (!record->buffer) return qx_buffer_too_small;
    return command(session, QXPlayCapturePictureToBuf, record->buffer, record->size,
                   record->format);
}

int32_t qx_get_stream_info(session_handle session, char* buffer, uint32_t size) {
    return frame_info(session, buffer, size, frame_source::decoded);
}

int32_t qx_get_net_stream_info(session_handle session, char* buffer, uint32_t size) {
    return frame_info(session, buffer, size, frame_source::network);
}

int32_t qx_get_current_time(session_handle session, char* buffer, int32_t size) {
    return with_port(session, [&](uint64_t port) { return get_current_time(port, buffer, size); });
}

uint64_t qx_get_current_time_millisecond(session_handle session) {
    return milliseconds_of(ask_port<uint64_t>(session, 0, QXPlayGetCurPlayedTime));
}

int32_t qx_get_frame_width_and_height(session_handle session, uint32_t* width, uint32_t* height) {
    if (session && (!width || !height)) return qx_buffer_too_small;
    return tell(session, QXPlayGetPlayPicSize, width, height);
}

int32_t qx_set_video_proportion(session_handle session, const char* json) {
    return with_json(session, json, set_render_proportion);
}

int32_t qx_adjust_render_frame_rect(session_handle session, float left, float top, float right,
                                    float bottom) {
    return tell(session, adjust_render_frame_rect, left, top, right, bottom);
}

bool qx_window_in_zoom_status(session_handle session) {
    return ask_port(session, false, QXPlayWindowInZoomStatus);
}

int32_t qx_set_fishsye_mode(session_handle session, int32_t mode) {
    return with_port(session, [&](uint64_t port) {
        QXPlayFishSetMode(port, mode);
        return qx_success;
    });
}

int32_t qx_fisheye_mouse_control(session_handle session, const char* json) {
    return with_json(session, json, fisheye_mouse_control);
}

int32_t qx_fisheye_ptz_control(session_handle session, const char* json) {
    return with_json(session, json, fisheye_ptz_control);
}

int32_t qx_open_sound(session_handle session) {
    return command(session, QXPlayOpenSound);
}

int32_t qx_close_sound(session_handle session) {
    return command(session, QXPlayCloseSound);
}

int32_t qx_set_mute_on(session_handle session) {
    return command(session, QXPlaySetMute_s, 1);
}

int32_t qx_set_mute_off(session_handle session) {
    return command(session, QXPlaySetMute_s, 0);
}

int32_t qx_set_volume(session_handle session, int32_t volume) {
    return command(session, QXPlaySetPlayVolume_s, volume);
}

int32_t qx_get_volume(session_handle session) {
    return with_port(session, QXPlayGetPlayVolume_s);
}

int32_t qx_set_color(session_handle session, uint32_t color) {
    return tell(session, QXPlaySetColor, color);
}

int32_t qx_draw_line(session_handle session, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return tell(session, QXPlayDrawLine, x1, y1, x2, y2);
}

int32_t qx_draw_rect(session_handle session, int32_t left, int32_t top, int32_t right,
                     int32_t bottom) {
    return tell(session, QXPlayDrawRect, left, top, right, bottom);
}

int32_t qx_draw_solid_rect(session_handle session, int32_t left, int32_t top, int32_t right,
                           int32_t bottom) {
    return tell(session, QXPlayDrawSolidRect, left, top, right, bottom);
}

int32_t qx_draw_hollow_circle(session_handle session, int32_t x, int32_t y, int32_t radius) {
    return tell(session, QXPlayDrawHollowCircle, x, y, radius);
}

int32_t qx_draw_text(session_handle session, int32_t x, int32_t y, const char* text) {
    return tell(session, QXPlayDrawText, x, y, text ? text : "");
}

int32_t qx_upload_picture_from_memory(session_handle session, const void* data, uint32_t length) {
    if (!data) return 0;
    return ask_port<int32_t>(session, 0, [&](uint64_t port) {
        return std::max(QXPlayUploadPictureFromMemory(port, data, length), 0);
    });
}

int32_t qx_draw_picture(session_handle session, int32_t picture, int32_t left, int32_t top,
                        int32_t right, int32_t bottom) {
    return tell(session, QXPlayDrawPicture, picture, left, top, right, bottom);
}

int32_t qx_delete_picture(session_handle session, int32_t picture) {
    return tell(session, QXPlayDeletePicture, picture);
}
