/*
 * Turns a table of rows into the job kinds that tests run over. Each row names a session kind, a
 * way to word its request from a found recording, and a function that plays QXNet's side by
 * calling back what the start call was given. Starting a job builds the JSON and hands it to the
 * session kind with one inbox behind all three callbacks, so a test reads every job's output in
 * the same way.
 */
#include "support/jobs.h"

#include "support/session_kinds.h"

namespace test {
namespace {

using request_of = std::string (*)(const Json::Value& found);

std::string day_of(const Json::Value& found) {
    return day_request(R"("time": "2024-05", )" + index_key(found));
}

// The index is pasted in without quotes, so its text must be a JSON value by itself: an index of 7
// gives "index": [7].
std::string index_list_of(const Json::Value& found) {
    return day_request(R"("time": "2024-05", "index": [)" + found["index"].asString() + "]");
}

std::string no_request(const Json::Value&) {
    return "{}";
}

// Takes exactly length bytes, zero bytes included, where inbox::receive would stop at the first
// zero.
void receive_report(const void* data, int32_t length, const char*, void* user) {
    static_cast<inbox*>(user)->add(std::string(static_cast<const char*>(data), length));
}

// Drops the number. A null text still becomes kEndOfList through inbox::receive.
void receive_upgrade(const char* text, int32_t, void* user) {
    inbox::receive(text, user);
}

// For the callbacks that find their user value in a record.
void send_record(const call& start, const wire& record) {
    // The callback is read from the start call's own field at 24. The lambda holds the record by
    // reference and callers pass a temporary, so it has to run before send_record returns.
    as_callback(*standin::QXNetStandIn(), start.handle,
                [&] { start.field<void (*)(const void*)>(24)(record.data()); });
}

constexpr const void* kNothing = nullptr;

struct job_row {
    const char* kind;
    const char* name;
    const char* log;
    const char* start_operation;
    const char* stop_operation;
    request_of request;
    void (*speak)(const call& start);
    const char* start_word = "start";
};

job_kind made_of(const job_row& row) {
    const session_kind& kind = session_kind_named(row.kind);
    // Captures a pointer to the session kind, not a copy, so the kind must outlive every starter
    // made here.
    const starter start = [kind = &kind, request = row.request](
                              device_handle device, const Json::Value& found, inbox& to) {
        // Must stay alive until start returns, since the parameters carry only a pointer into it.
        const std::string json = request(found);
        return kind->start({.device = device,
                            .json = json.c_str(),
                            .user = &to,
                            .on_json = inbox::receive,
                            .on_upgrade = receive_upgrade,
                            .on_report = receive_report});
    };
    // Filled by position. The name, the log and both operations are all strings, so swapping two
    // of them would still compile.
    return {kind.name, row.name,  row.log,   row.start_operation, row.stop_operation,
            start,     kind.stop, row.speak, row.start_word};
}

}  // namespace

const std::vector<job_kind>& job_kinds() {
    static const job_row rows[] = {
        {"month search", "search_record", "[cam ch:0] call <search_record_month",
         "QXNetAsyncQueryRecordFileByMonthV1", "QXNetAsyncQueryRecordFileStopV1", day_of,
         [](const call& start) { send(start, 152, 144, kNothing, 0U); }},
        {"day search", "search_record", "[cam ch:3] call <search_record_day",
         "QXNetAsyncQueryRecordFileByDayV1", "QXNetAsyncQueryRecordFileStopV1", day_of,
         [](const call& start) { send_records(start, {}); }},
        {"download", "download_record", "[cam ch:3] call <download_record",
         "QXNetStartDownloadByFile", "QXNetStopDownloadFile", day_of,
         [](const call& start) { send(start, 40, 48, 291U, 100U, uint64_t{0}); }},
        {"timed download", "download_record", "[cam ch:3] call <download_record",
         "QXNetStartDownloadByTime", "QXNetStopDownloadFile", day_of,
         [](const call& start) { send(start, 304, 312, 291U, 100U, uint64_t{0}); }},
        {"day's thumbnails", "remote_playback_thumbnails",
         "[cam ch:3] call <remote_playback_thumbnails", "QXNetAsyncQueryRecordFileByDay",
         "QXNetAsyncQueryRecordFileStop", day_of,
         [](const call& start) { send_records(start, {recording(76, 8)}); }},
        {"recording's thumbnail", "remote_playback_thumbnails",
         "[cam ch:0] call <remote_playback_thumbnails", "QXNetStartGetPlaybackThumbnails",
         "QXNetStopGetPlaybackThumbnails", index_list_of,
         [](const call& start) { send(start, 16, 24, kNothing); }, "start_index"},
        {"face report", "human_face_alarm_report", "[cam] call <human_face_alarm_report",
         "QXNetStartAlarmRequestInfo", "QXNetStopAlarmRequestInfo", no_request,
         [](const call& start) { send(start, 8, 16, uint64_t{1}); }},
        {"face channel", "human_face_remote_param", "[cam] call <human_face_remote_param",
         "QXNetStartAlarmParamInfo", "QXNetStopAlarmParamInfo", no_request,
         [](const call& start) { send(start, 8, 16, uint64_t{1}); }},
        {"upgrade", "upgrade", "[cam] call <upgrade", "QXNetStartRemoteUpgradeEx",
         "QXNetStopRemoteUpgrade",
         [](const Json::Value&) -> std::string { return R"({"file type": "normal"})"; },
         [](const call& start) { send(start, 8, 16, 391U, kNothing); }},
        {"tunnel", "", "[far] call <p2p_tunnel", "QXNetStartP2PTunnel", "QXNetStopP2PTunnel",
         [](const Json::Value&) -> std::string { return R"({"ip or id": "far"})"; },
         [](const call& start) {
             // The callback finds its user value in the record, so the value at 32 of the start
             // call is copied to 16 of the record.
             send_record(start, wire(104).u64(16, start.field<uint64_t>(32)));
         }},
        {"HTTP request", "", "[] call <qx_wrapper_http_client", "QXNetStartHttpClient",
         "QXNetStopHttpClient", no_request,
         [](const call& start) {
             send_record(start, wire(16).address(0, "ok").u64(8, start.field<uint64_t>(32)));
         }},
    };
    // rows is static, which lets this lambda use it without a capture. The kinds are made once, so
    // the returned reference stays valid.
    static const std::vector<job_kind> kinds = [] {
        std::vector<job_kind> made;
        for (const job_row& row : rows) made.push_back(made_of(row));
        return made;
    }();
    return kinds;
}

}  // namespace test
