#include "api/frame.h"
#include "session/convert_file_type.h"
#include "session/local_file.h"
#include "session/local_playback.h"
#include "session/local_playback_thumbnails.h"
#include "session/preview.h"
#include "session/remote_playback.h"
#include "session/sync_playback.h"
#include "session/talk.h"

using namespace qx;

session_handle qx_start_preview(const preview_start_record* record) {
    return start_on_record(record, device_start_preview);
}

int32_t qx_stop_preview(session_handle session) {
    return stop_session(session, stop_scope::device_session);
}

int32_t qx_switch_stream_type(session_handle session, const char* json) {
    return with_session(session, [&](base_instance& s) { return s.switch_stream_type(json); });
}

void* qx_get_decoded_frame(session_handle session, int32_t* valid) {
    const bool running = ask_session(session, false, [](base_instance& s) {
        return !s.owner() || s.owner()->sessions().holds(s);
    });
    if (valid) *valid = running ? 1 : 0;
    return nullptr;
}

session_handle qx_start_remote_playback(const remote_playback_start_record* record) {
    return start_on_record(record, device_start_remote_playback);
}

session_handle qx_start_local_playback(const local_playback_start_record* record) {
    return record ? start_without_device(local_playback_start, *record) : nullptr;
}

session_handle qx_start_sync_playback(const sync_playback_start_record* record) {
    return start_without_device(sync_playback_start, record);
}

int32_t qx_stop_playback(session_handle session) {
    return stop_session(session, stop_scope::any_session);
}

int32_t qx_seek_by_time(session_handle session, const char* time) {
    return with_session(session, [&](base_instance& s) { return s.seek_by_time(time); });
}

int32_t qx_seek_by_key_frame_index(session_handle session, uint32_t index) {
    return with_session(session,
                        [&](base_instance& s) { return s.seek_by_key_frame_index(index); });
}

int32_t qx_set_play_mode(session_handle session, const char* json) {
    return with_session(session, [&](base_instance& s) { return s.set_play_mode(json); });
}

int32_t qx_request_more_frame(session_handle session) {
    return with_session(session, [](base_instance& s) { return s.request_more_frame(); });
}

int32_t qx_sync_playback_add_session(session_handle group, session_handle member) {
    return ask_session(group, qx_failed, [&](base_instance& s) {
        const auto session = base_instance::find(member);
        return session ? s.sync_add_session(session) : qx_failed;
    });
}

int32_t qx_sync_playback_del_session(session_handle group, session_handle member) {
    return ask_session(group, qx_failed, [&](base_instance& s) {
        const auto session = base_instance::find(member);
        return session ? s.sync_del_session(*session) : qx_failed;
    });
}

session_handle qx_start_talk_to_device(device_handle handle, const char* json,
                                       json_callback on_json, void* user) {
    const device_start_record_v1 record{handle, json, on_json, nullptr, user};
    return qx_start_talk_to_device_v1(&record);
}

session_handle qx_start_talk_to_channel(device_handle handle, const char* json,
                                        json_callback on_json, void* user) {
    return qx_start_talk_to_device(handle, json, on_json, user);
}

session_handle qx_start_talk_to_device_v1(const device_start_record_v1* record) {
    return start_on_record(record, device_start_talk);
}

session_handle qx_start_talk_to_channel_v1(const device_start_record_v1* record) {
    return qx_start_talk_to_device_v1(record);
}

int32_t qx_talk_send_record_data(const talk_send_record* record) {
    if (!record) return qx_failed;
    return with_session(record->session, [&](base_instance& s) {
        return s.talk_send_record_data(record->data, record->length);
    });
}

int32_t qx_stop_talk(session_handle session) {
    return stop_session(session, stop_scope::device_session);
}

session_handle qx_start_convert_file(const char* json, json_callback on_json, void* user) {
    return start_without_device(convert_file_start, json, on_json, user);
}

int32_t qx_stop_convert_file(session_handle session) {
    return stop_session(session, stop_scope::any_session);
}

session_handle qx_start_local_playback_thumbnails(const char* json,
                                                  thumbnail_picture_callback on_picture,
                                                  void* user) {
    return start_without_device(local_playback_thumbnails_start, json, on_picture, user);
}

int32_t qx_input_local_playback_time(session_handle session, uint64_t milliseconds) {
    return with_session(
        session, [&](base_instance& s) { return s.input_local_playback_time(milliseconds); });
}

int32_t qx_stop_local_playback_thumbnails(session_handle session) {
    return stop_session(session, stop_scope::any_session);
}

int32_t qx_get_file_time(const char* path, char* buffer, int32_t size) {
    return exported([&] { return get_file_time(path, buffer, size); });
}

int32_t qx_get_file_time_v1(const file_time_v1_record* record) {
    return exported([&] { return record ? get_file_time(*record) : qx_failed; });
}

int32_t qx_get_file_key_frame_count(const char* path) {
    return guarded<int32_t>(0, [&] { return get_file_key_frame_count(path); });
}
