#include "api/frame.h"
#include "session/download_record.h"
#include "session/remote_playback_thumbnails.h"
#include "session/search_record.h"

using namespace qx;

session_handle qx_search_record_by_month(device_handle handle, const char* json,
                                         json_callback on_json, void* user) {
    return start_on(
        handle, [&](device& d) { return device_search_record_by_month(d, json, on_json, user); });
}

session_handle qx_search_record_by_day(device_handle handle, const char* json,
                                       json_callback on_json, void* user) {
    return start_on(handle,
                    [&](device& d) { return device_search_record_by_day(d, json, on_json, user); });
}

int32_t qx_stop_search_record(session_handle session) {
    return stop_session(session, stop_scope::device_session);
}

session_handle qx_start_download_by_file(device_handle handle, const char* json,
                                         json_callback on_json, void* user) {
    const device_start_record_v1 record{handle, json, on_json, nullptr, user};
    return start_on_record(&record, device_start_download_by_file);
}

session_handle qx_start_download_by_time(device_handle handle, const char* json,
                                         json_callback on_json, void* user) {
    const device_start_record_v1 record{handle, json, on_json, nullptr, user};
    return start_on_record(&record, device_start_download_by_time);
}

session_handle qx_start_download_by_file_v1(const device_start_record_v1* record) {
    return start_on_record(record, device_start_download_by_file);
}

session_handle qx_start_download_by_time_v1(const device_start_record_v1* record) {
    return start_on_record(record, device_start_download_by_time);
}

int32_t qx_stop_download(session_handle session) {
    return stop_session(session, stop_scope::device_session);
}

session_handle qx_start_playback_thumbnails(device_handle handle, const char* json,
                                            json_callback on_json, void* user) {
    return start_on(handle, [&](device& d) {
        return remote_playback_thumbnails_start(d, json, on_json, user);
    });
}

session_handle qx_start_playback_thumbnails_index(device_handle handle, const char* json,
                                                  json_callback on_json, void* user) {
    return start_on(handle, [&](device& d) {
        return remote_playback_thumbnails_start_index(d, json, on_json, user);
    });
}

int32_t qx_delete_playback_thumbnails(session_handle session, const char* json) {
    return with_session(session, [&](base_instance& s) {
        return s.owner() ? s.delete_playback_thumbnails(json) : qx_invalid_session;
    });
}

int32_t qx_stop_playback_thumbnails(session_handle session) {
    return stop_session(session, stop_scope::device_session);
}
