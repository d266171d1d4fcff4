// What holds for every search, download and job.
#include "session/recordings_test.h"

namespace test {
namespace {

// Starts with a request that names a cached recording.
using starter = std::function<session_handle(device_handle, const Json::Value& found, inbox&)>;

struct kind {
    std::string name, log, start_operation, stop_operation;
    starter start;
    int32_t (*stop)(session_handle);
    void (*speak)(const call& start);  // makes one text reach the application
    std::string start_word = "start";
};

void PrintTo(const kind& each, std::ostream* out) {
    *out << each.start_operation;
}

starter with_json(decltype(qx_search_record_by_day)* start, bool index_list = false) {
    return [=](device_handle device, const Json::Value& found, inbox& to) {
        const std::string index =
            index_list ? R"("index": [)" + found["index"].asString() + "]" : index_key(found);
        return start(device, day_request(R"("time": "2024-05", )" + index).c_str(), inbox::receive,
                     &to);
    };
}

starter with_face_record(decltype(qx_start_human_face_param)* start) {
    return [=](device_handle device, const Json::Value&, inbox& to) {
        const human_face_start_record record{device, {}, inbox::receive, &to};
        return start(&record);
    };
}

// For the callbacks that find their user value in a record.
void send_record(const call& start, const wire& record) {
    as_callback(*standin::QXNetStandIn(), start.handle,
                [&] { start.field<void (*)(const void*)>(24)(record.data()); });
}

constexpr const void* kNothing = nullptr;

const kind kinds[] = {
    {"search_record", "[cam ch:0] call <search_record_month", "QXNetAsyncQueryRecordFileByMonthV1",
     "QXNetAsyncQueryRecordFileStopV1", with_json(qx_search_record_by_month), qx_stop_search_record,
     [](const call& start) { send(start, 152, 144, kNothing, 0U); }},
    {"search_record", "[cam ch:3] call <search_record_day", "QXNetAsyncQueryRecordFileByDayV1",
     "QXNetAsyncQueryRecordFileStopV1", with_json(qx_search_record_by_day), qx_stop_search_record,
     [](const call& start) { send_records(start, {}); }},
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
    {"human_face_alarm_report", "[cam] call <human_face_alarm_report", "QXNetStartAlarmRequestInfo",
     "QXNetStopAlarmRequestInfo", with_face_record(qx_start_human_face_alarm_report),
     qx_stop_human_face_alarm_report, [](const call& start) { send(start, 8, 16, uint64_t{1}); }},
    {"human_face_remote_param", "[cam] call <human_face_remote_param", "QXNetStartAlarmParamInfo",
     "QXNetStopAlarmParamInfo", with_face_record(qx_start_human_face_param),
     qx_stop_human_face_param, [](const call& start) { send(start, 8, 16, uint64_t{1}); }},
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
     [](const call& start) { send_record(start, wire(104).u64(16, start.field<uint64_t>(32))); }},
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

class EveryJob : public recordings_test, public testing::WithParamInterface<kind> {
protected:
    void SetUp() override {
        recordings_test::SetUp();
        found = search(kDetailed, {recording(76, 8)}).at(0);
    }

    session_handle start() { return job.start(device->handle, found, reports); }
    std::string line(const std::string& step, const std::string& result) const {
        return job.log + " " + step + "> result:" + result + "\n";
    }

    const kind& job = GetParam();
    Json::Value found;
};

TEST_P(EveryJob, LeavesNothingAfterARefusalAndHearsAnAnswerThatBeatsItsStart) {
    answer(job.start_operation, 0);
    EXPECT_EQ(start(), nullptr);
    EXPECT_THAT(take_calls(), ElementsAre(job.start_operation));

    on(job.start_operation, job.speak);
    const session_handle session = start();
    EXPECT_EQ(reports.take().size(), 1U);
    EXPECT_EQ(job.stop(session), 0);
    EXPECT_EQ(job.stop(session), 0);
    EXPECT_EQ(job.stop(nullptr), -5);
    EXPECT_EQ(last(job.stop_operation).handle, last(job.start_operation).handle);
    EXPECT_THAT(take_log(), ElementsAre(line(job.start_word, "fail"),
                                        line(job.start_word, "success"), line("stop", "success")));
}

TEST_P(EveryJob, MayBeStoppedFromItsOwnCallback) {
    const session_handle session = start();
    reports.reaction = [&](const std::string&) { EXPECT_EQ(job.stop(session), 0); };
    job.speak(last(job.start_operation));
    EXPECT_THAT(take_calls(), ElementsAre(job.start_operation, job.stop_operation));
}

TEST_P(EveryJob, EndsWithALogoutFromItsOwnCallbackIfItHasADevice) {
    const session_handle session = start();
    take_log();
    reports.reaction = [&](const std::string&) { qx_device_logout(device->handle); };
    job.speak(last(job.start_operation));

    const std::string logged_out = "[cam] call <connection logout> result:success\n";
    if (job.name.empty()) {
        EXPECT_EQ(qx_stop_download(session), -5);
        EXPECT_EQ(qx_delete_playback_thumbnails(session, "{}"), -5);
        EXPECT_THAT(take_log(), ElementsAre(logged_out));
        EXPECT_EQ(job.stop(session), 0);
    } else {
        EXPECT_THAT(take_log(),
                    ElementsAre("[cam] call <logout_clear_instance> name:" + job.name + "\n",
                                line("stop", "success"), logged_out));
        EXPECT_EQ(job.start(nullptr, found, reports), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(, EveryJob, testing::ValuesIn(kinds),
                         [](const auto& each) { return each.param.start_operation; });

using Jobs = recordings_test;

TEST_F(Jobs, FailToStartWithoutJsonOrARecord) {
    const http_client_start_record http{};
    EXPECT_EQ(qx_search_record_by_month(device->handle, "{", nullptr, nullptr), nullptr);
    EXPECT_EQ(qx_start_download_by_file(device->handle, "{", nullptr, nullptr), nullptr);
    EXPECT_EQ(qx_start_playback_thumbnails_index(device->handle, "{", nullptr, nullptr), nullptr);
    EXPECT_EQ(qx_start_upgrade(device->handle, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(qx_start_p2p_tunnel("{", nullptr, nullptr), nullptr);
    EXPECT_EQ(qx_start_http_client(&http), nullptr);
    EXPECT_EQ(qx_start_http_client(nullptr), nullptr);
    EXPECT_EQ(qx_start_download_by_time_v1(nullptr), nullptr);
    EXPECT_EQ(qx_start_human_face_alarm_report(nullptr), nullptr);
    EXPECT_THAT(take_calls(), IsEmpty());
    EXPECT_THAT(
        take_log(),
        ElementsAre("[cam] call <search_record start> error:qx_parse_json_error\n",
                    "[cam] call <remote_playback_thumbnails start> error:qx_parse_json_error\n",
                    "[cam] call <upgrade start> error:qx_parse_json_error\n",
                    "[] call <p2p_tunnel start> error:qx_parse_json_error\n",
                    "[] call <qx_wrapper_http_client start> error:qx_parse_json_error\n"));
}

}  // namespace
}  // namespace test
