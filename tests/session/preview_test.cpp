#include "support/device_test.h"
#include "support/models.h"

namespace test {
namespace {

constexpr size_t kData = 16, kUser = 24, kStatus = 48, kText = 56;

void on_draw(void*, void*) {}
void on_picture(const void*, uint32_t, int32_t, int32_t, void*) {}
void on_further(const void*, uint32_t, void*) {}

class Preview : public device_test {
protected:
    void SetUp() override {
        device_test::SetUp();
        record = {logged_in().handle, R"({"channel": 3})", &window, inbox::receive, &reports};
    }

    session_handle start() {
        const session_handle session = qx_start_preview(&record);
        if (session) stream = last("QXNetStartPreviewV1");
        return session;
    }

    int window = 0;
    inbox reports;
    preview_start_record record{};
    call stream;
};

TEST_F(Preview, WiresThePortInOrderAndUndoesIt) {
    record.json = R"({"channel": 3, "stream type": "zero channel stream", "auto connect": true,
                      "disable hardware decode": true})";
    record.on_draw = on_draw;
    record.on_picture = record.on_second_picture = on_picture;
    record.second_picture_value = 7;
    record.on_zoom = inbox::receive;
    record.many_callbacks[2] = on_further;
    const session_handle session = start();
    ASSERT_NE(session, nullptr);

    const uint64_t port = last("QXPlayCreatePlayInstance").handle;
    EXPECT_THAT(last("QXPlayCreatePlayInstance").args, ElementsAre(2));
    EXPECT_EQ(last("QXPlaySetPlayWndEx").arg<void*>(1), nullptr);
    EXPECT_TRUE(wire(260).u8(4, 1).matches(last("QXPlaySetPlayWndEx").record));
    EXPECT_THAT(last("QXPlaySetCushionRange").args, ElementsAre(port, 1, 200));
    EXPECT_EQ(last("QXPlayRegisterSdkwrapperDrawCallback").arg<draw_callback>(1), on_draw);
    EXPECT_EQ(last("QXPlayRegisterSdkwrapperDrawCallback").arg<void*>(2), &reports);
    EXPECT_TRUE(wire(272)
                    .address(0, on_picture)
                    .address(8, &reports)
                    .address(16, on_picture)
                    .u32(24, 7)
                    .matches(last("QXPlayRegisterPictureCallback").record));
    EXPECT_TRUE(wire(2024)
                    .address(0, &reports)
                    .address(24, on_further)
                    .matches(last("QXPlayRegisterManyCallbacks").record));
    EXPECT_TRUE(wire(320)
                    .u32(0, 3)
                    .u8(4, 4)
                    .u32(12, 1)
                    .pointers({kData, kUser, kStatus, kText})
                    .matches(stream.record));

    const call zoom = last("QXPlaySetZoomCallback");
    EXPECT_TRUE(wire(80).pointers({0, 8}).matches(zoom.record));
    const int32_t area[] = {1920, 1080, -1, 2, 3, 4};
    as_callback(*standin::QXPlayStandIn(), port,
                [&] { zoom.field<void (*)(const void*, void*)>(0)(area, zoom.field<void*>(8)); });
    EXPECT_THAT(reports.take(),
                ElementsAre(styled(R"({"picture width": 1920, "picture height": 1080,
        "zoom left": -1, "zoom top": 2, "zoom width": 3, "zoom height": 4})")));

    EXPECT_EQ(qx_stop_preview(session), 0);
    EXPECT_EQ(take_calls(),
              (texts{"QXPlayCreatePlayInstance", "QXPlaySetCallbackMessageEx", "QXPlaySetPlayWndEx",
                     "QXPlaySetCushionRange", "QXPlayRegisterSdkwrapperDrawCallback",
                     "QXPlaySetZoomCallback", "QXPlayRegisterPictureCallback",
                     "QXPlayRegisterManyCallbacks", "QXPlayStartPlay", "QXNetStartPreviewV1",
                     "QXNetStopPreview", "QXPlayStopPlay", "QXPlayDestroyPlayInstance"}));
    EXPECT_THAT(take_log(), ElementsAre("[cam ch:3] call <preview start> result:success\n",
                                        "[cam ch:3] call <preview stop> result:success\n"));
}

TEST_F(Preview, RegistersOnlyTheCallbacksItWasGiven) {
    record.on_second_picture = on_picture;
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(last("QXPlaySetPlayWndEx").arg<void*>(1), &window);
    EXPECT_THAT(take_calls(), ElementsAre("QXPlayCreatePlayInstance", "QXPlaySetCallbackMessageEx",
                                          "QXPlaySetPlayWndEx", "QXPlaySetCushionRange",
                                          "QXPlayStartPlay", "QXNetStartPreviewV1"));
}

TEST_F(Preview, AFailedStartHoldsNothing) {
    answer("QXNetStartPreviewV1", 0);
    EXPECT_EQ(start(), nullptr);
    EXPECT_THAT(take_log(), ElementsAre("[cam ch:3] call <preview start> result:fail\n",
                                        "[cam ch:3] call <preview stop> result:success\n"));

    answer("QXPlayCreatePlayInstance", 0);
    EXPECT_EQ(start(), nullptr);
    record.json = "{";
    EXPECT_EQ(start(), nullptr);
    EXPECT_THAT(take_log(), ElementsAre("[cam] call <preview start> error:qx_parse_json_error\n"));
}

TEST_F(Preview, ReportsStatusesAndMessagesInWords) {
    on("QXNetStartPreviewV1", [](call& early) { send(early, kStatus, kUser, uint32_t{201}); });
    ASSERT_NE(start(), nullptr);
    for (const uint32_t code : {202, 203, 204, 205, 208, 209, 306, 308, 309, 323, 326}) {
        send(stream, kStatus, kUser, code);
    }
    for (const uint32_t code : {21, 34, 35, 40, 36}) send_play_message(code);

    texts expected;
    for (const char* word :
         {"start open stream", "open stream success", "open stream failed", "preivew closed",
          "max preivew number", "network frame arrieved", "device playback", "not enough bandwidth",
          "no authority", "preview active failed", "4k frame", "create decoder failed",
          "fisheye frame", "normal frame", "render picture", "unknown error"}) {
        expected.push_back(status(word));
    }
    EXPECT_EQ(reports.take(), expected);

    for (const char* text : {"as it came", static_cast<const char*>(nullptr)}) {
        send(stream, kText, kUser, text);
    }
    EXPECT_THAT(reports.take(), ElementsAre("as it came"));
}

TEST_F(Preview, OnlyFramesThatTheFilterAnswersWithOneArePlayed) {
    record.on_raw_frame = [](const void* data, uint32_t, void*) {
        return int32_t{*static_cast<const uint8_t*>(data)};
    };
    ASSERT_NE(start(), nullptr);
    const uint8_t frames[][2] = {{0, 10}, {1, 11}, {2, 12}};
    for (const void* frame : frames) send(stream, kData, kUser, frame, uint32_t{2});

    ASSERT_EQ(calls("QXPlayInputNetFrame").size(), 1U);
    EXPECT_EQ(last("QXPlayInputNetFrame").arg<const void*>(1), frames[1]);
    EXPECT_EQ(last("QXPlayInputNetFrame").record, (bytes{1, 11}));
}

TEST_F(Preview, SwitchesItsStream) {
    const session_handle session = start();
    take_calls();
    EXPECT_EQ(qx_switch_stream_type(session, "{"), -3);
    EXPECT_EQ(qx_switch_stream_type(session, R"({"stream type": "unheard of"})"), 0);
    EXPECT_THAT(take_calls(), IsEmpty());

    EXPECT_EQ(qx_switch_stream_type(session, R"({"stream type": "mobile stream"})"), 0);
    EXPECT_TRUE(wire(stream.record).u8(4, 2).matches(last("QXNetStartPreviewV1").record));
    EXPECT_EQ(last("QXPlayClearFlagEx").args[1], 1U);
    EXPECT_THAT(take_calls(), ElementsAre("QXNetStopPreview", "QXPlayClearFrameBuffer",
                                          "QXPlayClearFlagEx", "QXNetStartPreviewV1"));

    answer("QXNetStartPreviewV1", 0);
    EXPECT_EQ(qx_switch_stream_type(session, R"({"stream type": "sub stream"})"), -1);
    EXPECT_EQ(qx_switch_stream_type(session, "{"), -1);
}

using PreviewOnTheConnectionThread = on_one_thread_per_connection<Preview>;

// A play message's callback, on a thread of QXPlay, calls the device while the connection's thread
// has the preview's next status: that status goes out from the callback's thread once the callback
// has returned, and the connection's thread is free to answer the call meanwhile.
TEST_F(PreviewOnTheConnectionThread, ATextThatComesWhileACallbackCallsTheDeviceWaitsForNoThread) {
    ASSERT_NE(start(), nullptr);
    int32_t from_callback = 1;
    texts heard_in_callback;
    reports.reaction = [&](const std::string& text) {
        if (text != status("fisheye frame")) return;
        standin::QXNetStandIn()->send_later(stream.handle, [&] {
            stream.field<void (*)(uint32_t, void*)>(kStatus)(209, stream.field<void*>(kUser));
        });
        from_callback =
            qx_ptz_control(record.device, R"({"ptz type": "normal", "operation": "zoom in"})");
        heard_in_callback = reports.take();
    };
    send_play_message(34);
    EXPECT_EQ(from_callback, 0);
    EXPECT_THAT(heard_in_callback, ElementsAre(status("fisheye frame")));
    EXPECT_THAT(reports.take(), ElementsAre(status("network frame arrieved")));
}

// While a callback has the turn, the texts that come are kept for it, the latest 64 of them.
TEST_F(PreviewOnTheConnectionThread, KeepsTheLatestSixtyFourTextsThatComeWhileACallbackRuns) {
    ASSERT_NE(start(), nullptr);
    const std::pair<uint32_t, const char*> statuses[] = {
        {201, "start open stream"},  {202, "open stream success"},
        {203, "open stream failed"}, {204, "preivew closed"},
        {208, "max preivew number"}, {209, "network frame arrieved"},
        {306, "device playback"},    {308, "not enough bandwidth"},
        {309, "no authority"},       {323, "preview active failed"},
        {326, "4k frame"},
    };
    constexpr size_t kSent = 70;
    reports.reaction = [&](const std::string& text) {
        if (text != status("fisheye frame")) return;
        for (size_t i = 0; i < kSent; ++i) {
            standin::QXNetStandIn()->send_later(stream.handle, [&, i] {
                const uint32_t code = statuses[i % std::size(statuses)].first;
                stream.field<void (*)(uint32_t, void*)>(kStatus)(code, stream.field<void*>(kUser));
            });
        }
        // Answered once the connection's thread has sent them all.
        qx_ptz_control(record.device, R"({"ptz type": "normal", "operation": "zoom in"})");
    };
    take_log();
    send_play_message(34);

    texts expected{status("fisheye frame")};
    for (size_t i = kSent - 64; i < kSent; ++i) {
        expected.push_back(status(statuses[i % std::size(statuses)].second));
    }
    EXPECT_EQ(reports.take(), expected);
    EXPECT_THAT(take_log(),
                ElementsAre("[cam ch:3] ===text_queue_full:preview keeps the latest 64\n",
                            "[cam] call <ptz_control start normal> result:success\n"));
}

}  // namespace
}  // namespace test
