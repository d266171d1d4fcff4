// Every kind of session that the application starts and stops, one row each, looked up by name.
// The refusal, interleaving and hostile-argument tests, the jobs' table and the JSON fuzzer take
// their kinds from here. Only the public header is used, so that the fuzzers, which link the
// library's objects, can share it.
#pragma once

#include <qx_sdk_wrapper.h>

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace test {

// What a start hands on. Each kind passes the callbacks that it takes; any may be null.
struct session_start {
    device_handle device = nullptr;
    const char* json = "{}";
    void* user = nullptr;
    json_callback on_json = nullptr;
    raw_frame_callback on_raw_frame = nullptr;
    download_data_callback on_data = nullptr;  // with it, a download starts through its _v1 export
    upgrade_callback on_upgrade = nullptr;
    thumbnail_picture_callback on_picture = nullptr;
    face_report_callback on_report = nullptr;
    const session_handle* members = nullptr;
    int32_t member_count = 0;
};

enum class session_family {
    job,       // no play port
    player,    // plays on a port of its own
    playback,  // the same, and a group may take it
    group,
};

struct session_kind {
    std::string_view name;
    session_family family;
    bool needs_device;  // started on a device, so that its logout ends the session
    session_handle (*start)(const session_start&);
    int32_t (*stop)(session_handle);
};

// Not constexpr: on Windows the exports' addresses are known only once the DLL is loaded.
// The day search comes first, since other starts need a recording that it found, and the group
// after the kinds that it takes.
inline const session_kind kSessionKinds[] = {
    {"day search", session_family::job, true,
     [](const session_start& s) {
         return qx_search_record_by_day(s.device, s.json, s.on_json, s.user);
     },
     qx_stop_search_record},
    {"month search", session_family::job, true,
     [](const session_start& s) {
         return qx_search_record_by_month(s.device, s.json, s.on_json, s.user);
     },
     qx_stop_search_record},
    {"download", session_family::job, true,
     [](const session_start& s) {
         const device_start_record_v1 record{s.device, s.json, s.on_json, s.on_data, s.user};
         return s.on_data ? qx_start_download_by_file_v1(&record)
                          : qx_start_download_by_file(s.device, s.json, s.on_json, s.user);
     },
     qx_stop_download},
    {"timed download", session_family::job, true,
     [](const session_start& s) {
         const device_start_record_v1 record{s.device, s.json, s.on_json, s.on_data, s.user};
         return s.on_data ? qx_start_download_by_time_v1(&record)
                          : qx_start_download_by_time(s.device, s.json, s.on_json, s.user);
     },
     qx_stop_download},
    {"day's thumbnails", session_family::job, true,
     [](const session_start& s) {
         return qx_start_playback_thumbnails(s.device, s.json, s.on_json, s.user);
     },
     qx_stop_playback_thumbnails},
    {"recording's thumbnail", session_family::job, true,
     [](const session_start& s) {
         return qx_start_playback_thumbnails_index(s.device, s.json, s.on_json, s.user);
     },
     qx_stop_playback_thumbnails},
    {"face report", session_family::job, true,
     [](const session_start& s) {
         const human_face_start_record record{s.device, {s.on_report}, s.on_json, s.user};
         return qx_start_human_face_alarm_report(&record);
     },
     qx_stop_human_face_alarm_report},
    {"face channel", session_family::job, true,
     [](const session_start& s) {
         const human_face_start_record record{s.device, {}, s.on_json, s.user};
         return qx_start_human_face_param(&record);
     },
     qx_stop_human_face_param},
    {"upgrade", session_family::job, true,
     [](const session_start& s) {
         return qx_start_upgrade(s.device, s.json, s.on_upgrade, s.user);
     },
     qx_stop_upgrade},
    {"tunnel", session_family::job, false,
     [](const session_start& s) { return qx_start_p2p_tunnel(s.json, s.on_json, s.user); },
     qx_stop_p2p_tunnel},
    {"HTTP request", session_family::job, false,
     [](const session_start& s) {
         const http_client_start_record record{s.json, s.on_json, s.user};
         return qx_start_http_client(&record);
     },
     qx_stop_http_client},
    {"talk", session_family::player, true,
     [](const session_start& s) {
         return qx_start_talk_to_device(s.device, s.json, s.on_json, s.user);
     },
     qx_stop_talk},
    {"conversion", session_family::player, false,
     [](const session_start& s) { return qx_start_convert_file(s.json, s.on_json, s.user); },
     qx_stop_convert_file},
    {"file's thumbnails", session_family::player, false,
     [](const session_start& s) {
         return qx_start_local_playback_thumbnails(s.json, s.on_picture, s.user);
     },
     qx_stop_local_playback_thumbnails},
    {"local playback", session_family::playback, false,
     [](const session_start& s) {
         local_playback_start_record record{s.json, nullptr, s.on_json, s.user};
         record.on_raw_frame = s.on_raw_frame;
         return qx_start_local_playback(&record);
     },
     qx_stop_playback},
    {"remote playback", session_family::playback, true,
     [](const session_start& s) {
         remote_playback_start_record record{s.device, s.json, nullptr, s.on_json, s.user};
         record.on_raw_frame = s.on_raw_frame;
         return qx_start_remote_playback(&record);
     },
     qx_stop_playback},
    {"preview", session_family::player, true,
     [](const session_start& s) {
         preview_start_record record{s.device, s.json, nullptr, s.on_json, s.user};
         record.on_raw_frame = s.on_raw_frame;
         return qx_start_preview(&record);
     },
     qx_stop_preview},
    {"group", session_family::group, false,
     [](const session_start& s) {
         const sync_playback_start_record record{s.members, s.member_count, s.on_json, s.user};
         return qx_start_sync_playback(&record);
     },
     qx_stop_playback},
};

inline std::span<const session_kind> session_kinds() {
    return kSessionKinds;
}

// Null when no kind has the name.
inline const session_kind* find_session_kind(std::string_view name) {
    for (const session_kind& kind : kSessionKinds) {
        if (kind.name == name) return &kind;
    }
    return nullptr;
}

inline const session_kind& session_kind_named(std::string_view name) {
    if (const session_kind* kind = find_session_kind(name)) return *kind;
    throw std::invalid_argument("no session kind is named " + std::string(name));
}

}  // namespace test
