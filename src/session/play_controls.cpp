#include "session/play_controls.h"

#include <cmath>
#include <cstdio>

#include "common/calendar.h"
#include "common/result.h"
#include "common/text.h"
#include "common/words.h"
#include "platform/qxplay_controls.h"
#include "platform/qxplay_port.h"

namespace qx {
namespace {

constexpr word<int32_t> proportion_words[] = {
    {"full window", 0}, {"picture proportion", 1}, {"4:3 proportion", 2}, {"16:9 proportion", 3}};

constexpr word<uint32_t> mouse_flag_words[] = {
    {"mouse move", 0},       {"mouse wheel", 1},           {"mouse lbutton down", 2},
    {"mouse lbutton up", 3}, {"mouse lbutton dbclick", 4}, {"mouse rbutton dbclick", 5},
};

constexpr uint32_t kZoomIn = 8;
constexpr uint32_t kZoomOut = 9;

constexpr word<uint32_t> fisheye_operation_words[] = {
    {"left", 0},          {"right", 1},           {"up", 2},         {"down", 3},
    {"up left", 4},       {"up right", 5},        {"down left", 6},  {"down right", 7},
    {"zoom in", kZoomIn}, {"zoom out", kZoomOut}, {"auto scan", 10},
};

float float_of(json::view value) {
    return static_cast<float>(value.real());
}

// As copy_out, with zeros up to the end of the buffer.
qx_error_code fill_buffer(std::string_view text, char* buffer, int32_t size) {
    const qx_error_code result = copy_out(text, buffer, size);
    if (result == qx_success) std::fill(buffer + text.size(), buffer + size, '\0');
    return result;
}

// The fraction is the application's, so the product may be anything.
int32_t part_of(uint32_t extent, float fraction) {
    const double pixels = static_cast<float>(extent) * fraction;
    if (std::isnan(pixels)) return 0;
    return static_cast<int32_t>(std::clamp<double>(pixels, INT32_MIN, INT32_MAX));
}

}  // namespace

qx_error_code start_local_record(uint64_t port, json::view request) {
    const std::string file_name = request["file name"].text();
    const std::string picture_name = request["picture name"].text();
    const std::string password = request["password"].text();
    const local_record_request record{
        .file_name = file_name.c_str(),
        .picture_name = picture_name.c_str(),
        .max_single_file_size = request["max single file size"].u32(),
        .password = null_if_empty(password),
    };
    return success_if(QXPlayStartlocalrecordFileEx(port, &record) == 0);
}

qx_error_code switch_record_file(uint64_t port, json::view request) {
    const std::string file_name = request["file name"].text();
    const std::string password = request["password"].text();
    const switch_record_request record{.file_name = file_name.c_str(),
                                       .password = null_if_empty(password)};
    return success_if(QXPlaySwitchRecordFileV1(port, &record) == 0);
}

qx_error_code capture_picture(uint64_t port, json::view request) {
    return success_if(QXPlayCapturePicture(port, request["picture name"].text().c_str()) == 0);
}

qx_error_code set_render_proportion(uint64_t port, json::view request) {
    QXPlayRenderActualProportion(port, code_of(proportion_words, request["proportion"].text(), 0));
    return qx_success;
}

qx_error_code fisheye_mouse_control(uint64_t port, json::view request) {
    const auto event = code_of(mouse_flag_words, request["mouse flag"].text());
    if (!event) return qx_parse_json_error;
    fisheye_control_record record{.by_mouse = 1};
    record.mouse = {*event, float_of(request["mouse x"]), float_of(request["mouse y"]),
                    float_of(request["mouse delta"])};
    QXPlayFishControl(port, &record);
    return qx_success;
}

qx_error_code fisheye_ptz_control(uint64_t port, json::view request) {
    const auto operation = code_of(fisheye_operation_words, request["operation"].text());
    if (!operation) return qx_parse_json_error;
    fisheye_control_record record{};
    record.ptz = {.operation = *operation,
                  .speed = static_cast<float>(request["speed"].i32()) / 10,
                  .start = request["flag"].text() == "start"};
    if (*operation == kZoomIn) record.ptz.zoom = 1;
    if (*operation == kZoomOut) record.ptz.zoom = -1;
    QXPlayFishControl(port, &record);
    return qx_success;
}

qx_error_code get_frame_info_json(uint64_t port, char* buffer, int32_t size, frame_source source) {
    if (!buffer || size == 0) return qx_failed;
    frame_info_record info{};
    (source == frame_source::network ? QXPlayGetNetFrameInfo : QXPlayGetFrameInfo)(port, &info);
    char text[64];
    std::snprintf(text, sizeof text, R"({"frame rate": %d, "bit rate": %d})", info.frame_rate,
                  info.bit_rate);
    return fill_buffer(text, buffer, size);
}

qx_error_code get_current_time(uint64_t port, char* buffer, int32_t size) {
    const uint64_t played = QXPlayGetCurPlayedTime(port);
    if (played == 0) return qx_failed;
    return fill_buffer(format_date_time(date_time_at(played)), buffer, size);
}

void adjust_render_frame_rect(uint64_t port, float left, float top, float right, float bottom) {
    uint32_t width = 0;
    uint32_t height = 0;
    QXPlayGetPlayPicSize(port, &width, &height);
    if (width == 0 || height == 0) return;
    QXPlayAdjustViewArea(port, part_of(width, left), part_of(width, 1 - right),
                         part_of(height, top), part_of(height, 1 - bottom));
}

}  // namespace qx
