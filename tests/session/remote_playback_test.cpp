#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "support/playback_test.h"

namespace test {
namespace {

constexpr const char* kTwoDays =
    R"({"channel": 3, "begin time": "2024-05-01 09:00:00", "end time": "2024-05-03 08:00:00"})";
constexpr const char* kSubStream = R"({"stream type": "sub stream"})";
constexpr const char* kMainStream = R"({"stream type": "main stream"})";
constexpr const char* kStartLine = "[cam ch:3] call <remote_playback start> result:success\n";
constexpr const char* kStopLine = "[cam ch:3] call <remote_playback stop> result:success\n";
constexpr const char* kBlankStopLine = "[cam ch:0] call <remote_playback stop> result:success\n";
constexpr uint32_t kWantsData = 1, kPlayIsOver = 33;

void on_draw(void*, void*) {}
void on_further(const void*, uint32_t, void*) {}

// The times that the frames offered to the application begin with.
class frame_times {
public:
    static int32_t offer(const void* data, uint32_t length, void* user) {
        auto& self = *static_cast<frame_times*>(user);
        uint64_t time = 0;
        if (length >= sizeof time) std::memcpy(&time, data, sizeof time);
        const std::lock_guard lock(self.mutex_);
        self.times_.push_back(time);
        self.changed_.notify_all();
        return 1;
    }

    // All that came, once `done` holds for it.
    std::vector<uint64_t> wait(const std::function<bool(const std::vector<uint64_t>&)>& done) {
        std::unique_lock lock(mutex_);
        EXPECT_TRUE(changed_.wait_for(lock, kPatience, [&] { return done(times_); }));
        return times_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<uint64_t> times_;
};

class RemotePlayback : public playback_test {
protected:
    // On a device that plays in reverse and streams other speeds up to `level`.
    void start(unsigned level = 2, const char* json = kTwoDays) {
        playback = start_remote(logged_in(device_info(0, 4).u8(282, level).u32(500, 2)), json);
        session = playback.handle;
        ASSERT_NE(session, nullptr);
        stream = last("QXNetStartRecordPlayV2");
        take_calls();
    }

    int32_t send_frame(uint8_t content) {
        return send<int32_t>(stream, kData, kUser, static_cast<const void*>(&content), uint32_t{1});
    }

    static size_t open_ports() { return standin::QXPlayStandIn()->open_handles().size(); }

    // A raw frame that the application holds: once offered, it waits to be let go, and then notes
    // how many ports are open.
    struct held_frame {
        event offered, let_go;
        size_t ports_then = 0;
    };

    // On a device with the defaults, a playback whose raw frames are held in `frame`.
    void start_holding(held_frame& frame) {
        remote_playback_start_record record{logged_in().handle, kTwoDays};
        record.user = &frame;
        record.on_raw_frame = [](const void*, uint32_t, void* user) {
            auto& held = *static_cast<held_frame*>(user);
            held.offered.set();
            held.let_go.wait();
            held.ports_then = open_ports();
            return int32_t{1};
        };
        session = qx_start_remote_playback(&record);
        ASSERT_NE(session, nullptr);
        playback = playback_of(session);
        stream = last("QXNetStartRecordPlayV2");
        take_calls();
    }
    static auto open_streams() {
        return std::ranges::count(standin::QXNetStandIn()->open_handles(),
                                  "QXNetStartRecordPlayV2");
    }

    const std::vector<std::function<int32_t()>> restarts = {
        [this] { return qx_seek_by_time(session, kNoon); },
        [this] { return qx_switch_stream_type(session, kSubStream); },
        [this] { return set_mode(session, "8 times faster"); },
    };

    test_playback playback{};
    session_handle session = nullptr;
    call stream;
};

TEST_F(RemotePlayback, WiresThePortRequestsTheStreamAndUndoesIt) {
    int window = 0;
    const remote_playback_start_record record{
        logged_in().handle,
        R"({"channel": 3, "stream type": "mobile stream", "record type": 4294967295,
            "begin time": "2024-05-01 09:10:11", "end time": "2024-05-03 08:00:00",
            "record_type_ex": [5, 6, 7], "dst flag": false, "record type arr": [1, "a"],
            "disable hardware decode": true})",
        &window,
        inbox::receive,
        &reports,
        on_draw,
        inbox::receive,
        {nullptr, on_further}};
    session = qx_start_remote_playback(&record);

    EXPECT_THAT(last("QXPlayCreatePlayInstance").args, ElementsAre(1));
    EXPECT_EQ(last("QXPlaySetPlayWndEx").arg<void*>(1), &window);
    EXPECT_TRUE(wire(260).u8(4, 1).matches(last("QXPlaySetPlayWndEx").record));
    stream = last("QXNetStartRecordPlayV2");
    wire expected(368);
    expected.u32(0, 3).u32(4, 0xFFFFFFFF).u8(60, 2).u32(96, 5).u32(100, 6).u32(104, 7).u8(112, 2);
    for (const size_t at : {8, 80}) {
        expected.time(at, 2024, 5, 1, 9, 10, 11).time(at + 8, 2024, 5, 3, 8, 0, 0);
    }
    EXPECT_TRUE(expected.pointers({kData, kStatus, kUser, kText, 120}).matches(stream.record));
    EXPECT_EQ(stream.text_at(120), R"([1,"a"])");
    EXPECT_EQ(qx_seek_by_time(session, kNoon), 0);
    EXPECT_EQ(last("QXNetStartRecordPlayV2").text_at(120), R"([1,"a"])");

    EXPECT_EQ(qx_stop_playback(session), 0);
    EXPECT_EQ(take_calls(),
              (texts{"QXPlayCreatePlayInstance", "QXPlaySetCallbackMessageEx", "QXPlaySetPlayWndEx",
                     "QXPlayRegisterSdkwrapperDrawCallback", "QXPlaySetZoomCallback",
                     "QXPlayRegisterManyCallbacks", "QXPlayStartPlay", "QXNetStartRecordPlayV2",
                     "QXNetStopRecordPlay", "QXPlayClearFrameBuffer", "QXPlayClearFlagEx",
                     "QXPlayClearTime", "QXNetStartRecordPlayV2", "QXNetStopRecordPlay",
                     "QXPlayStopPlay", "QXPlayDestroyPlayInstance"}));
    EXPECT_THAT(take_log(), ElementsAre(kBlankStopLine, kStartLine, kStopLine, kStopLine));

    start(0, R"({"begin time": "nonsense", "stream type": "zero stream", "dst flag": true})");
    EXPECT_TRUE(
        wire(368).u8(112, 1).pointers({kData, kStatus, kUser, kText}).matches(stream.record));
}

TEST_F(RemotePlayback, AFailedStartHoldsNothing) {
    const test_device& device = logged_in();
    const auto log_of = [&](const char* json) {
        EXPECT_EQ(start_remote(device, json).handle, nullptr);
        return take_log();
    };
    EXPECT_THAT(log_of("{"),
                ElementsAre(kBlankStopLine,
                            "[cam] call <remote_playback start> error:qx_parse_json_error\n",
                            kBlankStopLine));
    EXPECT_THAT(log_of(R"({"channel": 3, "begin time": "2024-05-01 09:00:00", "end time": "x"})"),
                ElementsAre(kBlankStopLine, kStopLine));
    answer("QXNetStartRecordPlayV2", 0);
    EXPECT_THAT(log_of(kTwoDays),
                ElementsAre(kBlankStopLine, "[cam ch:3] call <remote_playback start> result:fail\n",
                            kStopLine));
    answer("QXPlayCreatePlayInstance", 0);
    EXPECT_THAT(log_of(kTwoDays), ElementsAre(kBlankStopLine, kBlankStopLine));
}

TEST_F(RemotePlayback, ReportsStatusesAndMessagesInWords) {
    on("QXNetStartRecordPlayV2", [](call& early) { send(early, kStatus, kUser, 300); });
    start();
    for (const int32_t code :
         {301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 323, 324, 325, 312}) {
        send(stream, kStatus, kUser, code);
    }
    for (const uint32_t code : {1, 11, 21, 31, 32, 34, 35, 40, 36}) {
        send_play_message(playback.wiring, code);
    }
    send(stream, kText, kUser, static_cast<const char*>("as it came"));

    texts expected;
    for (const char* word : {"preivew closed",
                             "record no data",
                             "start open stream",
                             "open stream success",
                             "open stream failed",
                             "device playback",
                             "hdd format",
                             "not enough bandwidth",
                             "record I frame end",
                             "no authority",
                             "modify hdd",
                             "preview active failed",
                             "network frame arrieved",
                             "max playback number",
                             "unknown error",
                             "file play end",
                             "create decoder failed",
                             "file create failed",
                             "file write failed",
                             "fisheye frame",
                             "normal frame",
                             "render picture",
                             "unknown error"}) {
        expected.push_back(status_of(3, word));
    }
    expected.emplace_back("as it came");
    EXPECT_EQ(reports.take(), expected);
}

TEST_F(RemotePlayback, HoldsItsStreamBackForTheFilterAndForQXPlay) {
    remote_playback_start_record record{logged_in().handle, kTwoDays};
    record.on_raw_frame = [](const void* data, uint32_t, void*) {
        return int32_t{*static_cast<const uint8_t*>(data)};
    };
    session = qx_start_remote_playback(&record);
    stream = last("QXNetStartRecordPlayV2");
    EXPECT_EQ(send_frame(0), 1);
    EXPECT_EQ(send_frame(2), 0);
    EXPECT_EQ(send_frame(3), 1);
    EXPECT_THAT(calls("QXPlayInputNetFrame"), IsEmpty());
    answer("QXPlayInputNetFrame", -1);
    EXPECT_EQ(send_frame(1), 1);
    answer("QXPlayInputNetFrame", 0x8007000E);
    EXPECT_EQ(send_frame(1), 0);

    send_play_message(kWantsData);
    EXPECT_EQ(qx_request_more_frame(session), 0);
    ASSERT_EQ(calls("QXNetReqRecordData").size(), 2U);
    EXPECT_THAT(last("QXNetReqRecordData").args, ElementsAre(stream.handle));
}

TEST_F(RemotePlayback, PlaysASimulatedRecordingThroughItsBackPressure) {
    const test_device& device = logged_in();
    simulate();
    playback = start_remote(
        device, R"({"begin time": "2024-05-01 12:00:00", "end time": "2024-05-01 12:00:01"})");
    reports.take_with("preivew closed");
    EXPECT_THAT(calls("QXNetReqRecordData"), testing::Not(IsEmpty()));
    EXPECT_EQ(qx_get_current_time_millisecond(playback.handle), 1'714'564'800'960U);
}

// Each restart clears the play's buffer of five frames while a drain of the old ones is due. The
// played time may run ahead of the clock by that buffer, no more; a slow machine only lags.
TEST_F(RemotePlayback, PlaysTheSimulatedRecordingInRealTimeAfterSeeksAndSwitches) {
    using namespace std::chrono_literals;
    const test_device& device = logged_in();
    simulate();
    frame_times frames;
    remote_playback_start_record record{device.handle, kTwoDays};
    record.user = &frames;
    record.on_raw_frame = frame_times::offer;
    session = qx_start_remote_playback(&record);
    ASSERT_NE(session, nullptr);

    const auto more_than = [](size_t count) {
        return [count](const std::vector<uint64_t>& times) { return times.size() > count; };
    };
    for (int restart = 0; restart < 20; ++restart) {
        const size_t before = frames.wait(more_than(0)).size();
        const char* stream_type = restart % 4 == 1 ? kSubStream : kMainStream;
        ASSERT_EQ(restart % 2 == 0 ? qx_seek_by_time(session, kNoon)
                                   : qx_switch_stream_type(session, stream_type),
                  0);
        frames.wait(more_than(before + 5));  // the sixth finds the buffer full
    }

    const auto begun = std::chrono::steady_clock::now();
    const auto at_start = frames.wait(more_than(0));
    const size_t first = at_start.size() - 1;
    const uint64_t from = at_start.back();
    const auto times = frames.wait(
        [&](const std::vector<uint64_t>& arrived) { return arrived.back() >= from + 1'500'000; });
    EXPECT_GE(std::chrono::steady_clock::now() - begun, 1200ms);
    for (size_t frame = first + 1; frame < times.size(); ++frame) {
        const uint64_t step = times[frame] - times[frame - 1];
        ASSERT_TRUE(step == 0 || step == 40'000) << step << " at " << times[frame];
    }
    EXPECT_EQ(qx_stop_playback(session), 0);
}

TEST_F(RemotePlayback, SeeksAndSwitchesWithTheRequestItKeeps) {
    start(2);
    wire kept(stream.record);
    const auto request = [&] { return last("QXNetStartRecordPlayV2").record; };
    EXPECT_EQ(qx_seek_by_time(session, "noon"), -1);
    EXPECT_EQ(qx_seek_by_time(session, nullptr), -1);
    EXPECT_EQ(qx_switch_stream_type(session, "{"), -3);
    EXPECT_EQ(qx_switch_stream_type(session, R"({"stream type": "zero stream"})"), 0);
    EXPECT_THAT(take_calls(), IsEmpty());

    EXPECT_EQ(set_mode(session, "8 times faster"), 0);
    EXPECT_TRUE(wire(kept.u8(61, 4)).u8(62, 1).matches(request()));
    EXPECT_THAT(take_calls(), ElementsAre("QXNetStopRecordPlay", "QXPlayClearFrameBuffer",
                                          "QXPlayClearFlagEx", "QXPlayGetCurPlayedTime",
                                          "QXPlaySetPlayMode", "QXNetStartRecordPlayV2"));

    EXPECT_EQ(qx_seek_by_time(session, "2024-05-01 10:00:00"), 0);
    kept.time(8, 2024, 5, 1, 10, 0, 0).time(16, 2024, 5, 3, 23, 59, 59);
    EXPECT_TRUE(wire(kept).u8(63, 1).matches(request()));
    take_calls();

    answer("QXPlayGetCurPlayedTime", 1'700'000'000'500'000);
    EXPECT_EQ(qx_switch_stream_type(session, kSubStream), 0);
    EXPECT_TRUE(kept.u8(60, 1).time(8, 2023, 11, 14, 22, 13, 21).matches(request()));
    EXPECT_THAT(take_calls(),
                ElementsAre("QXNetStopRecordPlay", "QXPlayClearFrameBuffer", "QXPlayClearFlagEx",
                            "QXPlayGetCurPlayedTime", "QXNetStartRecordPlayV2"));

    answer("QXPlayGetCurPlayedTime", 1'700'000'060'000'000);
    answer("QXNetStartRecordPlayV2", 0);
    EXPECT_EQ(set_mode(session, "normal"), -1);
    EXPECT_TRUE(kept.u8(61, 0).u8(62, 1).time(8, 2023, 11, 14, 22, 14, 20).matches(request()));
    take_calls();
    EXPECT_EQ(qx_seek_by_time(session, kNoon), -1);
    EXPECT_EQ(qx_switch_stream_type(session, "{"), -1);
    EXPECT_EQ(qx_request_more_frame(session), -1);
    EXPECT_THAT(take_calls(), IsEmpty());
}

TEST_F(RemotePlayback, RestartsItsStreamOnlyForModesThatTheDeviceStreamsDifferently) {
    constexpr int kSame = -1;
    const struct {
        const char* word;
        std::vector<uint64_t> told;  // to QXPlay
        int speed_code[3];           // of the new stream, by the device's level
    } steps[] = {
        {"normal", {1}, {kSame, kSame, kSame}},
        {"2 times slower", {4}, {kSame, kSame, kSame}},
        {"4 times slower", {5}, {kSame, kSame, kSame}},
        {"8 times slower", {6}, {kSame, kSame, kSame}},
        {"16 times slower", {7}, {kSame, kSame, kSame}},
        {"2 times faster", {16}, {kSame, kSame, kSame}},
        {"4 times faster", {17}, {kSame, 1, 2}},
        {"8 times faster", {18}, {kSame, kSame, 4}},
        {"16 times faster", {19}, {kSame, kSame, 5}},
        {"single frame", {48}, {kSame, kSame, kSame}},
        {"normal", {1}, {kSame, 0, 0}},
        {"1 times reverse", {50, 1}, {kSame, 0, 20}},
        {"2 times reverse", {16}, {kSame, kSame, kSame}},
        {"4 times reverse", {17}, {kSame, kSame, 21}},
        {"8 times reverse", {18}, {kSame, kSame, 22}},
        {"16 times reverse", {19}, {kSame, kSame, 23}},
        {"pause", {3}, {kSame, kSame, kSame}},
        {"normal", {2, 1}, {kSame, 0, 0}},
        {"2 times reverse", {50, 16}, {kSame, 0, 20}},
        {"single frame", {48}, {kSame, kSame, kSame}},
        {"normal", {2, 1}, {kSame, kSame, 0}},
    };
    for (unsigned level = 0; level < 3; ++level) {
        start(level);
        for (const auto& step : steps) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", step " << &step - steps);
            EXPECT_EQ(set_mode(session, step.word), 0);
            std::vector<uint64_t> told;
            for (const call& made : calls("QXPlaySetPlayMode")) told.push_back(made.args[1]);
            EXPECT_EQ(told, step.told);
            const auto restart = calls("QXNetStartRecordPlayV2");
            EXPECT_EQ(restart.empty() ? kSame : restart[0].record[61], step.speed_code[level]);
            take_calls();
        }
    }

    session = start_remote(logged_in(), kTwoDays).handle;
    take_calls();
    EXPECT_EQ(set_mode(session, "1 times reverse"), -19);
    EXPECT_EQ(set_mode(session, "Normal"), -1);
    EXPECT_EQ(qx_set_play_mode(session, "{"), -3);
    EXPECT_THAT(take_calls(), IsEmpty());
}

TEST_F(RemotePlayback, MayRestartItsStreamFromItsOwnCallbacks) {
    for (const auto& restart : restarts) {
        for (const bool from_net : {true, false}) {
            start();
            reports.reaction = [&](const std::string&) { EXPECT_EQ(restart(), 0); };
            from_net ? send(stream, kStatus, kUser, 304) : send_play_message(playback.wiring, 40);
            EXPECT_EQ(calls("QXNetStartRecordPlayV2").size(), 1U);
        }
    }
}

TEST_F(RemotePlayback, ACallbackThatASeekWaitsForMayPauseButNotSeek) {
    start();
    on("QXNetStopRecordPlay", [&](call&) { send(stream, kStatus, kUser, 304); });
    reports.reaction = [&](const std::string&) {
        EXPECT_EQ(set_mode(session, "pause"), 0);
        for (const auto& restart : restarts) EXPECT_EQ(restart(), -1);
    };
    EXPECT_EQ(qx_seek_by_time(session, kNoon), 0);
    EXPECT_EQ(reports.take().size(), 1U);
    on("QXNetStopRecordPlay", nullptr);
}

TEST_F(RemotePlayback, LivesOnWithoutStreamAndPortWhenQXPlayEndsThePlay) {
    start();
    send_play_message(playback.wiring, kPlayIsOver);
    EXPECT_THAT(take_calls(),
                ElementsAre("QXNetStopRecordPlay", "QXPlayStopPlay", "QXPlayDestroyPlayInstance"));
    for (const auto& restart : restarts) EXPECT_EQ(restart(), -1);
    EXPECT_EQ(qx_open_sound(session), -1);
    take_log();
    EXPECT_EQ(qx_stop_playback(session), 0);
    EXPECT_THAT(take_log(), ElementsAre(kStopLine, kStopLine));
    EXPECT_THAT(take_calls(), IsEmpty());
    EXPECT_THAT(reports.take(), IsEmpty());
}

TEST_F(RemotePlayback, AFrameWithoutAPortIsHeldAndNeitherOfferedNorPlayed) {
    // The filter ends the play from within the frame's own callback, then asks to play the frame.
    struct filter {
        test_playback* playback;
        int offered = 0;
    } seen{&playback};
    remote_playback_start_record record{logged_in().handle, kTwoDays};
    record.user = &seen;
    record.on_raw_frame = [](const void*, uint32_t, void* user) {
        auto& seen = *static_cast<filter*>(user);
        if (seen.offered++ == 0) seen.playback->call_message(kPlayIsOver);
        return int32_t{1};
    };
    session = qx_start_remote_playback(&record);
    ASSERT_NE(session, nullptr);
    playback = playback_of(session);
    stream = last("QXNetStartRecordPlayV2");
    EXPECT_EQ(send_frame(1), 0);
    EXPECT_EQ(seen.offered, 1);

    // A frame that comes after the stream's stop, as from a QXNet that sends one more.
    const auto on_data = stream.field<int32_t (*)(const void*, uint32_t, void*)>(kData);
    const uint8_t frame = 1;
    EXPECT_EQ(on_data(&frame, 1, stream.field<void*>(kUser)), 0);
    EXPECT_EQ(seen.offered, 1);
    EXPECT_THAT(calls("QXPlayInputNetFrame"), IsEmpty());
    EXPECT_EQ(qx_stop_playback(session), 0);
}

// QXNet may still send a frame of a stream that it refused, which no stop waits for. The play may
// end while that frame is offered: the port lives on until the frame has left, which holds it.
TEST_F(RemotePlayback, AFrameOfARefusedStreamKeepsThePortWhileThePlayEnds) {
    held_frame seen;
    start_holding(seen);
    call refused;
    on("QXNetStartRecordPlayV2", [&](call& made) {
        refused = made;
        made.result = 0;
    });
    EXPECT_EQ(qx_seek_by_time(session, kNoon), -1);
    ASSERT_EQ(refused.name, "QXNetStartRecordPlayV2");

    auto frame = std::async(std::launch::async, [&] {
        const uint8_t content = 1;
        return refused.field<int32_t (*)(const void*, uint32_t, void*)>(kData)(
            &content, 1, refused.field<void*>(kUser));
    });
    seen.offered.wait();
    send_play_message(playback.wiring, kPlayIsOver);
    EXPECT_EQ(open_ports(), 1U) << "the port went while a frame was on its way to it";
    seen.let_go.set();
    EXPECT_EQ(frame.get(), 0);
    EXPECT_THAT(calls("QXPlayInputNetFrame"), IsEmpty());
    EXPECT_EQ(qx_stop_playback(session), 0);
    EXPECT_EQ(open_ports(), 0U);
}

// A frame of the stream that plays keeps no count of its own: the end of the play stops that
// stream, which waits for the frame, before the port goes.
TEST_F(RemotePlayback, TheEndOfThePlayStopsTheStreamAndSoWaitsForItsFrameBeforeThePortGoes) {
    held_frame seen;
    start_holding(seen);
    auto frame = std::async(std::launch::async, [&] { return send_frame(1); });
    seen.offered.wait();
    // Let go as the end of the play stops the stream, which then waits for the frame.
    on("QXNetStopRecordPlay", [&](call&) { seen.let_go.set(); });
    send_play_message(playback.wiring, kPlayIsOver);
    EXPECT_EQ(frame.get(), 0) << "a frame that the end of the play overtook is held";
    EXPECT_EQ(seen.ports_then, 1U) << "the port went while a frame was on its way to it";
    EXPECT_EQ(open_ports(), 0U);
    EXPECT_THAT(calls("QXPlayInputNetFrame"), IsEmpty());
    EXPECT_EQ(qx_stop_playback(session), 0);
}

// The fixture fails a test that releases a handle or port twice, or uses it after its release.
TEST_F(RemotePlayback, TheEndOfThePlayMayComeAtAnyStepOfARestartOrAStop) {
    const auto end_play_in = [&](const char* operation, const std::function<int32_t()>& control) {
        start();
        on(operation, [&, operation](call&) {
            on(operation, nullptr);
            send_play_message(playback.wiring, kPlayIsOver);
        });
        control();
        EXPECT_EQ(open_streams(), 0) << operation;
        EXPECT_EQ(open_ports(), 0U) << operation;
    };
    for (const auto& restart : restarts) {
        for (const char* step :
             {"QXNetStopRecordPlay", "QXPlayClearFlagEx", "QXNetStartRecordPlayV2"}) {
            end_play_in(step, restart);
        }
    }
    for (const char* step :
         {"QXNetStopRecordPlay", "QXPlayStopPlay", "QXPlayDestroyPlayInstance"}) {
        end_play_in(step, [&] { return qx_stop_playback(session); });
    }
}

TEST_F(RemotePlayback, ThePortOutlivesAPlayControlAndAFrameThatMeetTheEndOfThePlay) {
    start();
    on("QXPlayOpenSound", [&](call&) { send_play_message(playback.wiring, kPlayIsOver); });
    EXPECT_EQ(qx_open_sound(session), 0);
    EXPECT_EQ(open_streams(), 0);
    EXPECT_EQ(qx_close_sound(session), -1);
    EXPECT_EQ(qx_stop_playback(session), 0);
    EXPECT_EQ(open_ports(), 0U);

    start();
    event stopping;
    std::future<void> ending;
    on("QXNetStopRecordPlay", [&](call&) { stopping.set(); });
    on("QXPlayInputNetFrame", [&](call&) {
        ending = std::async(std::launch::async,
                            [&] { send_play_message(playback.wiring, kPlayIsOver); });
        stopping.wait();
        send_play_message(playback.wiring, kPlayIsOver);  // finds no stream left to wait for
    });
    EXPECT_EQ(send_frame(1), 1);
    ending.get();
    EXPECT_EQ(open_ports(), 0U);
}

TEST_F(RemotePlayback, ACallbackMayDestroyThePortWhileAnotherOfThePortWaitsItsTurn) {
    start();
    event message_is_coming;
    std::future<void> waiting;
    on("QXPlayClearTime", [&](call&) {
        waiting = std::async(std::launch::async, [&] {
            as_callback(*standin::QXPlayStandIn(), playback.port(), [&] {
                message_is_coming.set();
                playback.call_message(40);
            });
        });
        message_is_coming.wait();
        send_play_message(playback.wiring, kPlayIsOver);
    });
    reports.reaction = [&](const std::string&) { EXPECT_EQ(qx_seek_by_time(session, kNoon), -1); };
    send(stream, kStatus, kUser, 304);
    waiting.get();
    EXPECT_EQ(open_ports(), 0U);
}

TEST_F(RemotePlayback, SurvivesEverythingAtOnce) {
    const test_device& device = logged_in(device_info(0, 4).u8(282, 2));
    simulate();
    for (int round = 0; round < 100; ++round) {
        playback = start_remote(device, kTwoDays);
        session = playback.handle;
        const auto message = [&](uint32_t code) {
            standin::QXPlayStandIn()->send(playback.port(), [&] { playback.call_message(code); });
        };
        std::vector<std::thread> threads;
        threads.emplace_back(message, kWantsData);
        threads.emplace_back(message, kPlayIsOver);
        for (const auto& restart : restarts) threads.emplace_back(restart);
        threads.emplace_back(qx_get_volume, session);
        threads.emplace_back(qx_request_more_frame, session);
        threads.emplace_back(qx_stop_playback, session);
        for (auto& thread : threads) thread.join();
        ASSERT_EQ(open_ports(), 0U);
        take_calls();
    }
}

}  // namespace
}  // namespace test
