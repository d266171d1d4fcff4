#include "support/device_test.h"

namespace test {
namespace {

constexpr size_t kData = 0, kUser = 8, kStatus = 40, kText = 48;
constexpr const char* kFailLine = "[cam] call <talk start> result:fail\n";
constexpr const char* kStopLine = "[cam] call <talk stop> result:success\n";

class Talk : public device_test {
protected:
    void SetUp() override {
        device_test::SetUp();
        device = logged_in().handle;
    }

    session_handle start(const std::string& json) {
        return qx_start_talk_to_channel(device, json.c_str(), inbox::receive, &reports);
    }

    template <class Result = void, class... Args>
    void send_from_play(const char* registration, Args... args) {
        const call made = last(registration);
        as_callback(*standin::QXPlayStandIn(), made.args[0],
                    [&] { made.arg<Result (*)(Args..., void*)>(1)(args..., made.arg<void*>(2)); });
    }

    device_handle device = nullptr;
    inbox reports;
};

TEST_F(Talk, CarriesAudioBothWays) {
    const device_start_record_v1 record{
        device,
        R"({"channel": 2, "sample rate": 16000, "disable record": true, "enable db": true})",
        inbox::receive, nullptr, &reports};
    const session_handle session = qx_start_talk_to_channel_v1(&record);
    const call line = last("QXNetStartDualtalk");
    EXPECT_THAT(last("QXPlayCreatePlayInstance").args, ElementsAre(3));
    EXPECT_TRUE(wire(72)
                    .u8(28, 1)
                    .u32(32, 2)
                    .pointers({kData, kUser, kStatus, kText})
                    .matches(line.record));
    EXPECT_TRUE(
        wire(280).u32(0, 16000).u32(4, 16).u32(8, 1).u32(12, 1).u32(20, 1).u32(24, 2).matches(
            last("QXPlayStartDualTalk_V1").record));

    const void* const audio = "abc";
    send(line, kData, kUser, audio, uint32_t{1});
    EXPECT_EQ(last("QXPlayInputNetFrame").record, (bytes{'a'}));
    send_from_play<int32_t>("QXPlayRegisterSetDualCallback", uint32_t{2}, audio);
    EXPECT_EQ(last("QXNetSendDualtalkData").record, (bytes{'a', 'b'}));
    const talk_send_record own{session, audio, 3}, empty{session};
    EXPECT_EQ(qx_talk_send_record_data(&own), 0);
    EXPECT_EQ(last("QXPlaySendDualTalkData").record, (bytes{'a', 'b', 'c'}));
    EXPECT_EQ(qx_talk_send_record_data(&empty), -1);
    EXPECT_EQ(qx_switch_stream_type(session, "{}"), -1);

    for (const uint32_t code : {351, 350}) send(line, kStatus, kUser, code);
    send(line, kText, kUser, static_cast<const char*>("as it came"));
    send_from_play("QXPlayRegisterSetAudioDbCallback", 40U, 55U);
    EXPECT_THAT(reports.take(), ElementsAre(status("talk close"), "as it came",
                                            R"({"record db": 40, "play db": 55})"));

    // QXPlay still captures when the line has been closed.
    on("QXPlayStopDualTalk", [&](call&) {
        send_from_play<int32_t>("QXPlayRegisterSetDualCallback", uint32_t{2}, audio);
    });
    EXPECT_EQ(qx_stop_talk(session), 0);
    EXPECT_EQ(qx_talk_send_record_data(&own), -1);
    EXPECT_EQ(
        take_calls(),
        (texts{"QXPlayCreatePlayInstance", "QXNetStartDualtalk", "QXPlayRegisterSetDualCallback",
               "QXPlayRegisterSetAudioDbCallback", "QXPlayStartDualTalk_V1", "QXPlayInputNetFrame",
               "QXNetSendDualtalkData", "QXPlaySendDualTalkData", "QXNetStopDualtalk",
               "QXPlayStopDualTalk", "QXPlayDestroyPlayInstance"}));
    EXPECT_THAT(take_log(), ElementsAre("[cam] call <talk start> result:success\n", kStopLine));
    on("QXPlayStopDualTalk", nullptr);

    start("{}");
    send_from_play("QXPlayRegisterSetAudioDbCallback", 40U, 55U);
    EXPECT_THAT(reports.take(), IsEmpty());
}

TEST_F(Talk, TranslatesModesEchoCancellersAndFormats) {
    const struct {
        std::string mode, format;
        int qx_aec, aec;
        bytes mode_bytes;
        uint32_t duplex_kind, canceller, no_cancel, format_code;
    } cases[] = {
        {"full duplex", "aac lc", 1, 1, {1, 1, 0}, 1, 2, 0, 10},
        {"full duplex", "g726 asf 40", 0, 0, {1, 1, 0}, 1, 0, 1, 39},
        {"old mode", "g726 asf", 1, 0, {0, 0, 0}, 1, 2, 0, 38},
        {"analogue audio", "g726 asf 32", 0, 1, {0, 0, 1}, 1, 1, 0, 38},
        {"half duplex", "g726 asf 24", 1, 0, {1, 0, 0}, 2, 1, 1, 37},
        {"half duplex", "g726 asf 16", 0, 1, {1, 0, 0}, 2, 1, 1, 36},
        {"Full duplex", "G726 ASF", 0, 0, {1, 0, 0}, 2, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        start(R"({"talk mode": ")" + c.mode + R"(", "audio format": ")" + c.format +
              R"(", "enable qx aec": )" + std::to_string(c.qx_aec) + R"(, "enable aec": )" +
              std::to_string(c.aec) + "}");
        EXPECT_TRUE(wire(72)
                        .raw(28, c.mode_bytes)
                        .pointers({kData, kUser, kStatus, kText})
                        .matches(last("QXNetStartDualtalk").record));
        EXPECT_TRUE(wire(280)
                        .u32(0, 8000)
                        .u32(4, 16)
                        .u32(8, c.format_code)
                        .u32(12, c.no_cancel)
                        .u32(24, c.duplex_kind)
                        .u32(28, c.canceller)
                        .matches(last("QXPlayStartDualTalk_V1").record));
    }
}

TEST_F(Talk, AFailedStartHoldsNothing) {
    answer("QXPlayStartDualTalk_V1", -4);
    EXPECT_EQ(start("{}"), nullptr);
    answer("QXNetStartDualtalk", 0);
    EXPECT_EQ(start("{}"), nullptr);
    answer("QXPlayCreatePlayInstance", 0);
    EXPECT_EQ(start("{}"), nullptr);
    EXPECT_EQ(start("{"), nullptr);
    EXPECT_THAT(take_log(), ElementsAre(kFailLine, kStopLine, kFailLine, kStopLine,
                                        "[cam] call <talk start> error:qx_parse_json_error\n"));
}

}  // namespace
}  // namespace test
