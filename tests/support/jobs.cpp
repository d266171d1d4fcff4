#include "support/jobs.h"

namespace test {
namespace {

starter with_json(decltype(qx_search_record_by_day)* start, bool index_list = false) {
    return [=](device_handle device, const Json::Value& found, inbox& to) {
        const std::string index =
            index_list ? R"("index": [)" + found["index"].asString() + "]" : index_key(found);
        return start(device, day_request(R"("time": "2024-05", )" + index).c_str(), inbox::receive,
                     &to);
    };
}

void receive_report(const void* data, int32_t length, const char*, void* user) {
    static_cast<inbox*>(user)->add(std::string(static_cast<const char*>(data), length));
}

starter with_face_record(decltype(qx_start_human_face_param)* start,
                         face_report_callback on_report = nullptr) {
    return [=](device_handle device, const Json::Value&, inbox& to) {
        const human_face_start_record record{device, {on_report}, inbox::receive, &to};
        return start(&record);
    };
}

// For the callbacks that find their user value in a record.
void send_record(const call& start, const wire& record) {
    as_callback(*standin::QXNetStandIn(), start.handle,
                [&] { start.field<void (*)(const void*)>(24)(record.data()); });
}

constexpr const void* kNothing = nullptr;

}  // namespace

const std::vector<job_kind>& job_kinds() {
    static const std::vector<job_kind> kinds = {
        {"search_record", "[cam ch:0] call <search_record_month",
         "QXNetAsyncQueryRecordFileByMonthV1", "QXNetAsyncQueryRecordFileStopV1",
         with_json(qx_search_record_by_month), qx_stop_search_record,
         [](const call& start) { send(start, 152, 144, kNothing, 0U); }},
        {"search_record", "[cam ch:3] call <search_record_day", "QXNetAsyncQueryRecordFileByDayV1",
         "QXNetAsyncQueryRecordFileStopV1", with_json(qx_search_record_by_day),
         qx_stop_search_record, [](const call& start) { send_records(start, {}); }},
        {"download_record", "[cam ch:3] call <download_record", "QXNetStartDownloadByFile",
         "QXNetStopDownloadFile", with_json(qx_start_download_by_file), qx_stop_download,
         [](const call& start) { send(start, 40, 48, 291U, 100U, uint64_t{0}); }},
        {"download_record", "[cam ch:3] call <download_record", "QXNetStartDownloadByTime",
         "QXNetStopDownloadFile", with_json(qx_start_download_by_time), qx_stop_download,
         [](const call& start) { send(start, 304, 312, 291U, 100U, uint64_t{0}); }},
        {"remote_playback_thumbnails", "[cam ch:3] call <remote_playback_thumbnails",
         "QXNetAsyncQueryRecordFileByDay", "QXNetAsyncQueryRecordFileStop",
         with_json(qx_start_playback_thumbnails), qx_stop_playback_thumbnails,
         [](const call& start) { send_records(start, {recording(76, 8)}); }},
        {"remote_playback_thumbnails", "[cam ch:0] call <remote_playback_thumbnails",
         "QXNetStartGetPlaybackThumbnails", "QXNetStopGetPlaybackThumbnails",
         with_json(qx_start_playback_thumbnails_index, true), qx_stop_playback_thumbnails,
         [](const call& start) { send(start, 16, 24, kNothing); }, "start_index"},
        {"human_face_alarm_report", "[cam] call <human_face_alarm_report",
         "QXNetStartAlarmRequestInfo", "QXNetStopAlarmRequestInfo",
         with_face_record(qx_start_human_face_alarm_report, receive_report),
         qx_stop_human_face_alarm_report,
         [](const call& start) { send(start, 8, 16, uint64_t{1}); }},
        {"human_face_remote_param", "[cam] call <human_face_remote_param",
         "QXNetStartAlarmParamInfo", "QXNetStopAlarmParamInfo",
         with_face_record(qx_start_human_face_param), qx_stop_human_face_param,
         [](const call& start) { send(start, 8, 16, uint64_t{1}); }},
        {"upgrade", "[cam] call <upgrade", "QXNetStartRemoteUpgradeEx", "QXNetStopRemoteUpgrade",
         [](device_handle device, const Json::Value&, inbox& to) {
             return qx_start_upgrade(
                 device, R"({"file type": "normal"})",
                 [](const char* text, int32_t, void* user) { inbox::receive(text, user); }, &to);
         },
         qx_stop_upgrade, [](const call& start) { send(start, 8, 16, 391U, kNothing); }},
        {"", "[far] call <p2p_tunnel", "QXNetStartP2PTunnel", "QXNetStopP2PTunnel",
         [](device_handle, const Json::Value&, inbox& to) {
             return qx_start_p2p_tunnel(R"({"ip or id": "far"})", inbox::receive, &to);
         },
         qx_stop_p2p_tunnel,
         [](const call& start) {
             send_record(start, wire(104).u64(16, start.field<uint64_t>(32)));
         }},
        {"", "[] call <qx_wrapper_http_client", "QXNetStartHttpClient", "QXNetStopHttpClient",
         [](device_handle, const Json::Value&, inbox& to) {
             const http_client_start_record record{"{}", inbox::receive, &to};
             return qx_start_http_client(&record);
         },
         qx_stop_http_client,
         [](const call& start) {
             send_record(start, wire(16).address(0, "ok").u64(8, start.field<uint64_t>(32)));
         }},
    };
    return kinds;
}

}  // namespace test
