#include <cmath>

#include "support/playback_test.h"

namespace test {
namespace {

template <class T>
uint64_t address(T* pointer) {
    return reinterpret_cast<uintptr_t>(pointer);
}

class PlayControls : public playback_test {
protected:
    void SetUp() override {
        playback_test::SetUp();
        const test_playback playback = start_remote(logged_in(), "{}");
        session = playback.handle;
        port = playback.port();
    }

    session_handle session = nullptr;
    uint64_t port = 0;
};

TEST_F(PlayControls, EachReachesItsOperationAndAnswersByItsOwnRule) {
    char data[8] = "text";
    uint32_t width = 0, height = 0;
    stop_record_result stopped{};
    const capture_buffer_record capture{5, data, 8};
    const auto with = [](auto control, auto... args) {
        return [=](session_handle s) -> int32_t { return control(s, args...); };
    };
    struct results {
        int32_t on_0, on_minus_7, on_7, without_port, for_null;
    };
    constexpr results counts{0, -1, -1, -1, -5}, needs_port{0, 0, 0, -1, -5},
        always{0, 0, 0, 0, -5};
    const struct {
        const char* operation;
        std::function<int32_t(session_handle)> control;
        results gives;
        std::vector<uint64_t> args;  // behind the port, as far as they are known
    } cases[] = {
        {"QXPlayOpenSound", qx_open_sound, counts},
        {"QXPlayCloseSound", qx_close_sound, counts},
        {"QXPlaySetPlayVolume_s", with(qx_set_volume, 9), counts, {9}},
        {"QXPlayGetPlayVolume_s", qx_get_volume, {0, -7, 7, -1, -5}},
        {"QXPlaySetMute_s", qx_set_mute_on, counts, {1}},
        {"QXPlaySetMute_s", qx_set_mute_off, counts, {0}},
        {"QXPlayStartlocalrecordFileEx", with(qx_start_record, "{}"), counts},
        {"QXPlaySwitchRecordFileV1", with(qx_manual_switch_record, "{}"), counts},
        {"QXPlayStoplocalrecord", qx_stop_record, counts},
        {"QXPlayStoplocalrecord",
         with(qx_stop_record_ex, &stopped),
         counts,
         {address(&stopped), address(&stopped) + 8}},
        {"QXPlayCapturePicture", with(qx_capture_picture, "{}"), counts},
        {"QXPlayCapturePictureToBuf",
         with(qx_capture_picture_to_buf, &capture),
         counts,
         {address(data), 8, 5}},
        {"QXPlayRenderActualProportion", with(qx_set_video_proportion, "{}"), needs_port, {0}},
        {"QXPlayFishSetMode", with(qx_set_fishsye_mode, 4), needs_port, {4}},
        {"QXPlayWindowInZoomStatus", qx_window_in_zoom_status, {0, 1, 1, 0, 0}},
        {"QXPlaySetColor", with(qx_set_color, 0xFF00FFU), always, {0xFF00FF}},
        {"QXPlayDrawLine", with(qx_draw_line, 1, 2, 3, 4), always, {1, 2, 3, 4}},
        {"QXPlayDrawRect", with(qx_draw_rect, 1, 2, 3, 4), always, {1, 2, 3, 4}},
        {"QXPlayDrawSolidRect", with(qx_draw_solid_rect, 1, 2, 3, 4), always, {1, 2, 3, 4}},
        {"QXPlayDrawHollowCircle", with(qx_draw_hollow_circle, 1, 2, 3), always, {1, 2, 3}},
        {"QXPlayDrawText", with(qx_draw_text, 1, 2, data), always, {1, 2, address(data)}},
        {"QXPlayDrawPicture", with(qx_draw_picture, 1, 2, 3, 4, 5), always, {1, 2, 3, 4, 5}},
        {"QXPlayDeletePicture", with(qx_delete_picture, 1), always, {1}},
        {"QXPlayGetPlayPicSize",
         with(qx_get_frame_width_and_height, &width, &height),
         always,
         {address(&width), address(&height)}},
        {"QXPlayUploadPictureFromMemory",
         with(qx_upload_picture_from_memory, data, 4U),
         {0, 0, 7, 0, 0},
         {address(data), 4}},
    };
    const session_handle portless = start_remote(logged_in(), "{}").handle;
    send_play_message(33);
    const session_handle ended = start_local(R"({"file name": "a"})").handle;
    qx_stop_playback(ended);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        for (const auto& [answered, result] :
             {std::pair{0, c.gives.on_0}, {-7, c.gives.on_minus_7}, {7, c.gives.on_7}}) {
            answer(c.operation, answered);
            EXPECT_EQ(c.control(session), result);
        }
        const call made = last(c.operation);
        EXPECT_EQ(made.args[0], port);
        for (size_t i = 0; i < c.args.size(); ++i) EXPECT_EQ(made.args.at(i + 1), c.args[i]);
        take_calls();
        EXPECT_EQ(c.control(portless), c.gives.without_port);
        EXPECT_EQ(c.control(ended), c.gives.without_port);
        EXPECT_EQ(c.control(nullptr), c.gives.for_null);
        EXPECT_THAT(take_calls(), IsEmpty());
    }
    EXPECT_EQ(qx_capture_picture_to_buf(session, nullptr), -1);
    EXPECT_EQ(qx_get_frame_width_and_height(session, &width, nullptr), -6);
}

TEST_F(PlayControls, RecordAndCaptureIntoTheNamedFiles) {
    const char* const json =
        R"({"file name": "f", "picture name": "p", "password": "s", "max single file size": 9})";
    qx_start_record(session, json);
    const call started = last("QXPlayStartlocalrecordFileEx");
    EXPECT_TRUE(wire(280).u32(16, 9).pointers({0, 8, 32}).matches(started.record));
    EXPECT_THAT((std::array{started.text_at(0), started.text_at(8), started.text_at(32)}),
                ElementsAre("f", "p", "s"));
    qx_manual_switch_record(session, json);
    const call switched = last("QXPlaySwitchRecordFileV1");
    EXPECT_TRUE(wire(280).pointers({0, 16}).matches(switched.record));
    EXPECT_THAT((std::array{switched.text_at(0), switched.text_at(16)}), ElementsAre("f", "s"));
    qx_capture_picture(session, json);
    EXPECT_THAT(last("QXPlayCapturePicture").texts, ElementsAre("p"));

    qx_start_record(session, R"({"password": ""})");
    EXPECT_TRUE(wire(280).pointers({0, 8}).matches(last("QXPlayStartlocalrecordFileEx").record));
    qx_manual_switch_record(session, "{}");
    EXPECT_TRUE(wire(280).pointers({0}).matches(last("QXPlaySwitchRecordFileV1").record));
    EXPECT_EQ(qx_start_record(session, "{"), -3);
}

TEST_F(PlayControls, TranslateTheirWordsInOrder) {
    uint32_t code = 0;
    for (const std::string word :
         {"full window", "picture proportion", "4:3 proportion", "16:9 proportion"}) {
        qx_set_video_proportion(session, (R"({"proportion": ")" + word + "\"}").c_str());
        EXPECT_EQ(last("QXPlayRenderActualProportion").args[1], code++);
    }
    code = 0;
    for (const std::string word :
         {"move", "wheel", "lbutton down", "lbutton up", "lbutton dbclick", "rbutton dbclick"}) {
        const std::string json =
            R"({"mouse x": 0.25, "mouse y": 3, "mouse delta": -120, "mouse flag": "mouse )" + word +
            "\"}";
        EXPECT_EQ(qx_fisheye_mouse_control(session, json.c_str()), 0);
        EXPECT_TRUE(wire(288)
                        .u32(4, 1)
                        .u32(16, code++)
                        .f32(20, 0.25F)
                        .f32(24, 3)
                        .f32(28, -120)
                        .matches(last("QXPlayFishControl").record));
    }
    code = 0;
    for (const std::string word : {"left", "right", "up", "down", "up left", "up right",
                                   "down left", "down right", "zoom in", "zoom out", "auto scan"}) {
        const bool start = code % 2 == 0;
        const std::string json = R"({"speed": 5, "operation": ")" + word + R"(", "flag": ")" +
                                 (start ? "start" : "stop") + "\"}";
        EXPECT_EQ(qx_fisheye_ptz_control(session, json.c_str()), 0);
        const float zoom = word == "zoom in" ? 1.0F : word == "zoom out" ? -1.0F : 0.0F;
        EXPECT_TRUE(wire(288)
                        .u32(16, code++)
                        .f32(20, 0.5F)
                        .f32(24, zoom)
                        .u8(28, start)
                        .matches(last("QXPlayFishControl").record));
    }
    take_calls();
    EXPECT_EQ(qx_fisheye_mouse_control(session, R"({"mouse flag": "Mouse move"})"), -3);
    EXPECT_EQ(qx_fisheye_ptz_control(session, "{}"), -3);
    EXPECT_THAT(take_calls(), IsEmpty());
}

TEST_F(PlayControls, WriteRatesAndTimesWholeOrNotAtAll) {
    const auto rates = [](int32_t frames) {
        return [frames](call& made) {
            std::memcpy(made.arg<void*>(1), wire(8).u32(0, frames).u32(4, 900).data(), 8);
            made.result = 0;
        };
    };
    on("QXPlayGetFrameInfo", rates(25));
    on("QXPlayGetNetFrameInfo", rates(30));
    const std::string untouched(40, '#');
    const auto padded = [&](std::string text) {
        return text.append(untouched.size() - text.size(), '\0');
    };
    std::string buffer = untouched;

    EXPECT_EQ(qx_get_current_time(session, buffer.data(), 40), -1);
    EXPECT_EQ(qx_get_current_time_millisecond(session), 0U);
    answer("QXPlayGetCurPlayedTime", 1'700'000'000'499'500);
    EXPECT_EQ(qx_get_current_time_millisecond(session), 1'700'000'000'500U);
    EXPECT_EQ(qx_get_current_time_millisecond(nullptr), 0U);
    EXPECT_EQ(qx_get_current_time(session, buffer.data(), 19), -6);
    EXPECT_EQ(qx_get_stream_info(session, buffer.data(), 35), -6);
    EXPECT_EQ(qx_get_stream_info(session, buffer.data(), UINT32_MAX), -6);
    EXPECT_EQ(qx_get_stream_info(session, buffer.data(), 0), -1);
    EXPECT_EQ(qx_get_stream_info(session, nullptr, 40), -1);
    EXPECT_EQ(buffer, untouched);

    EXPECT_EQ(qx_get_stream_info(session, buffer.data(), 40), 0);
    EXPECT_EQ(buffer, padded(R"({"frame rate": 25, "bit rate": 900})"));
    EXPECT_EQ(qx_get_net_stream_info(session, buffer.data(), 36), 0);
    EXPECT_EQ(buffer, padded(R"({"frame rate": 30, "bit rate": 900})"));
    EXPECT_EQ(qx_get_current_time(session, buffer.data(), 40), 0);
    EXPECT_EQ(buffer, padded("2023-11-14 22:13:20"));
}

TEST_F(PlayControls, TurnMarginsIntoAViewArea) {
    EXPECT_EQ(qx_adjust_render_frame_rect(session, 0, 0, 0, 0), 0);
    EXPECT_THAT(calls("QXPlayAdjustViewArea"), IsEmpty());
    on("QXPlayGetPlayPicSize", [](call& made) {
        *made.arg<uint32_t*>(1) = 1920;
        *made.arg<uint32_t*>(2) = 1080;
        made.result = 0;
    });
    EXPECT_EQ(qx_adjust_render_frame_rect(session, 0.25F, 0.0625F, 0.5F, 0.125F), 0);
    EXPECT_THAT(last("QXPlayAdjustViewArea").args, ElementsAre(port, 480, 960, 67, 945));
    EXPECT_EQ(qx_adjust_render_frame_rect(session, NAN, 1e30F, 0, 0), 0);
    EXPECT_THAT(last("QXPlayAdjustViewArea").args, ElementsAre(port, 0, 1920, INT32_MAX, 1080));
}

}  // namespace
}  // namespace test
