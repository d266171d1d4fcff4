// What holds for every search, download and job.
#include "support/jobs.h"

namespace test {
namespace {

class EveryJob : public recordings_test, public testing::WithParamInterface<job_kind> {
protected:
    void SetUp() override {
        recordings_test::SetUp();
        found = search(kDetailed, {recording(76, 8)}).at(0);
    }

    session_handle start() { return job.start(device->handle, found, reports); }
    std::string line(const std::string& step, const std::string& result) const {
        return job.log + " " + step + "> result:" + result + "\n";
    }

    const job_kind& job = GetParam();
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

INSTANTIATE_TEST_SUITE_P(, EveryJob, testing::ValuesIn(job_kinds()),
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
