#include <future>

#include "support/playback_test.h"

namespace test {
namespace {

constexpr const char* kGroupStarted = "[:] call <sync_playback start> result:success\n";
constexpr const char* kGroupFailed = "[:] call <sync_playback start> result:fail\n";
constexpr const char* kGroupStopped = "[:] call <sync_playback stop> result:success\n";
constexpr const char* kRemoteStopped = "[cam ch:3] call <remote_playback stop> result:success\n";
constexpr const char* kLocalStopped = "[:] call <local_playback stop> result:success\n";

class SyncPlayback : public playback_test {
protected:
    void SetUp() override {
        playback_test::SetUp();
        device = &logged_in();
    }

    test_playback remote() { return start_remote(*device, R"({"channel": 3, "sync play": true})"); }
    test_playback local() { return start_local(R"({"file name": "a", "sync play": true})"); }

    // The calls and the log hold only what this start added.
    session_handle start(const std::vector<session_handle>& members) {
        take_calls();
        take_log();
        const sync_playback_start_record record{
            members.data(), static_cast<int32_t>(members.size()), inbox::receive, &reports};
        return qx_start_sync_playback(&record);
    }

    static bool has_port(session_handle session) { return qx_open_sound(session) == 0; }

    test_device* device = nullptr;
};

TEST_F(SyncPlayback, StartsSteersAndEndsItsMembers) {
    const test_playback first = remote(), second = local();
    EXPECT_THAT(calls("QXPlayStartPlay"), IsEmpty());
    EXPECT_THAT(calls("QXNetStartRecordPlayV2"), IsEmpty());

    on("QXPlayStartPlay", [&](call&) { send_play_message(11); });
    const session_handle group = start({first.handle, second.handle});
    const uint64_t port = last("QXPlayCreatePlayInstance").handle;
    EXPECT_THAT(last("QXPlayCreatePlayInstance").args, ElementsAre(4));
    EXPECT_THAT(calls("QXPlayAddSyncPlayInstance").at(0).args, ElementsAre(port, first.port()));
    EXPECT_THAT(calls("QXPlayAddSyncPlayInstance").at(1).args, ElementsAre(port, second.port()));
    for (const uint32_t code : {21, 31, 32, 40}) send_play_message(code);
    texts expected;
    for (const char* word : {"file play end", "create decoder failed", "file create failed",
                             "file write failed", "unknown error"}) {
        expected.push_back(status_of(4294967295, word));
    }
    EXPECT_EQ(reports.take(), expected);
    EXPECT_THAT(take_calls(), ElementsAre("QXPlayCreatePlayInstance", "QXPlayAddSyncPlayInstance",
                                          "QXNetStartRecordPlayV2", "QXPlayAddSyncPlayInstance",
                                          "QXPlaySetCallbackMessageEx", "QXPlayStartPlay"));

    EXPECT_EQ(set_mode(group, "4 times faster"), 0);
    EXPECT_THAT(last("QXPlaySetPlayMode").args, ElementsAre(port, 17, 0));
    EXPECT_EQ(qx_seek_by_time(group, kNoon), 0);
    EXPECT_EQ(last("QXPlayClearTime").args[0], first.port());
    EXPECT_EQ(last("QXPlaySetCurPlayedTimeEX").args[0], second.port());
    take_calls();

    EXPECT_EQ(qx_stop_playback(group), 0);
    EXPECT_EQ(calls("QXPlayStopPlay").at(0).args[0], port);
    EXPECT_EQ(last("QXPlayDestroyPlayInstance").args[0], port);
    EXPECT_THAT(take_calls(),
                ElementsAre("QXNetStopRecordPlay", "QXPlayStopPlay", "QXPlayStopPlay",
                            "QXPlayDestroyPlayInstance", "QXPlayStopPlay",
                            "QXPlayDestroyPlayInstance", "QXPlayDestroyPlayInstance"));
    EXPECT_THAT(take_log(), ElementsAre(kGroupStarted, kRemoteStopped, kRemoteStopped,
                                        kLocalStopped, kGroupStopped));
    for (const session_handle ended : {group, first.handle, second.handle}) {
        EXPECT_EQ(qx_stop_playback(ended), 0);
    }
    EXPECT_THAT(take_log(), IsEmpty());
}

TEST_F(SyncPlayback, BeingHeldDecidesWhoEndsASessionAndTheFlagDoesNot) {
    for (const test_playback& untaken : {remote(), local()}) {
        EXPECT_EQ(qx_stop_playback(untaken.handle), 0);
        EXPECT_FALSE(has_port(untaken.handle));
    }

    const test_playback first = start_remote(*device, "{}");
    const test_playback second = start_local(R"({"file name": "a"})");
    const session_handle group = start({first.handle, second.handle});
    EXPECT_EQ(calls("QXNetStopRecordPlay").size(), 1U);
    const call stream = last("QXNetStartRecordPlayV2");
    EXPECT_EQ(qx_stop_playback(first.handle), 0);
    EXPECT_EQ(qx_stop_playback(second.handle), -5);
    EXPECT_TRUE(has_port(first.handle) && has_port(second.handle));
    send(stream, kStatus, kUser, 304);
    EXPECT_THAT(reports.take(), IsEmpty());
    EXPECT_EQ(qx_stop_playback(group), 0);
}

TEST_F(SyncPlayback, AFailedStartEndsOnlyTheMembersItHadTaken) {
    const session_handle ended = remote().handle, held = remote().handle,
                         portless = remote().handle;
    send_play_message(33);
    qx_stop_playback(ended);
    const session_handle other_group = start({held});
    const preview_start_record preview_record{device->handle, "{}"};
    const session_handle preview = qx_start_preview(&preview_record);

    for (const session_handle unfit :
         {session_handle{}, ended, held, portless, other_group, preview}) {
        const session_handle before = local().handle, after = remote().handle;
        EXPECT_EQ(start({before, unfit, after}), nullptr);
        EXPECT_THAT(take_log(), ElementsAre(kGroupFailed, kLocalStopped, kGroupStopped));
        EXPECT_TRUE(has_port(after));
        if (unfit != held) {
            EXPECT_EQ(qx_sync_playback_add_session(other_group, unfit), -1);
        }
    }
    EXPECT_EQ(qx_start_sync_playback(nullptr), nullptr);
    EXPECT_THAT(take_log(), ElementsAre(kGroupFailed, kGroupStopped));

    const session_handle refused = remote().handle;
    answer("QXNetStartRecordPlayV2", 0);
    EXPECT_EQ(start({refused}), nullptr);
    EXPECT_TRUE(has_port(refused));
    qx_stop_playback(refused);
    EXPECT_FALSE(has_port(refused));
    qx_stop_playback(other_group);
}

TEST_F(SyncPlayback, TakesMembersOutAndInAgain) {
    const test_playback first = remote(), second = remote(), file = local();
    const session_handle group = start({first.handle});
    const uint64_t port = last("QXPlayCreatePlayInstance").handle;
    EXPECT_EQ(qx_sync_playback_add_session(group, second.handle), 0);
    const session_handle other_group = start({file.handle});
    EXPECT_EQ(qx_sync_playback_add_session(other_group, second.handle), -1);
    for (const auto change : {qx_sync_playback_add_session, qx_sync_playback_del_session}) {
        EXPECT_EQ(change(group, file.handle), -1);
        EXPECT_EQ(change(group, group), -1);
        EXPECT_EQ(change(group, nullptr), -1);
        EXPECT_EQ(change(nullptr, first.handle), -1);
        EXPECT_EQ(change(first.handle, first.handle), -1);
    }
    qx_stop_playback(other_group);

    EXPECT_EQ(qx_sync_playback_del_session(group, second.handle), 0);
    EXPECT_THAT(last("QXPlayDelSyncPlayInstance").args, ElementsAre(port, second.port()));
    EXPECT_EQ(qx_seek_by_time(group, kNoon), 0);
    EXPECT_EQ(last("QXPlayClearTime").args[0], second.port());
    take_calls();
    EXPECT_EQ(qx_sync_playback_add_session(group, second.handle), 0);
    EXPECT_THAT(take_calls(), ElementsAre("QXPlayAddSyncPlayInstance", "QXNetStopRecordPlay",
                                          "QXNetStartRecordPlayV2"));

    take_log();
    qx_stop_playback(group);
    EXPECT_THAT(take_log(), ElementsAre(kRemoteStopped, kRemoteStopped, kRemoteStopped,
                                        kRemoteStopped, kGroupStopped));
}

TEST_F(SyncPlayback, HaltsAtItsLastMemberAndStartsAgainWithTheNext) {
    const test_playback first = remote(), file = local(), next = remote();
    const session_handle group = start({first.handle, file.handle});
    EXPECT_EQ(qx_sync_playback_del_session(group, first.handle), 0);
    EXPECT_EQ(qx_sync_playback_del_session(group, first.handle), 0);
    EXPECT_THAT(take_log(),
                ElementsAre(kGroupStarted, kRemoteStopped, kLocalStopped, kGroupStopped));
    EXPECT_EQ(standin::QXPlayStandIn()->open_handles().size(), 1U);
    EXPECT_EQ(qx_seek_by_time(group, kNoon), -1);
    EXPECT_EQ(set_mode(group, "normal"), -1);
    EXPECT_EQ(qx_stop_playback(file.handle), -5);

    // A halted member cannot play again, nor one whose stream is refused. Trying must not leave
    // the group half started, nor speak of the members that the halt kept.
    const test_playback refused = remote();
    answer("QXNetStartRecordPlayV2", 0);
    for (const session_handle unfit : {first.handle, refused.handle}) {
        take_calls();
        take_log();
        EXPECT_EQ(qx_sync_playback_add_session(group, unfit), -1);
        EXPECT_THAT(take_log(), ElementsAre(kGroupFailed));
        const uint64_t port = last("QXPlayCreatePlayInstance").handle;
        EXPECT_THAT(last("QXPlayDestroyPlayInstance").args, ElementsAre(port));
        EXPECT_THAT(calls("QXPlayStopPlay"), IsEmpty());
        EXPECT_THAT(calls("QXNetStopRecordPlay"), IsEmpty());
        EXPECT_EQ(standin::QXPlayStandIn()->open_handles().size(), 2U);
    }
    on("QXNetStartRecordPlayV2", nullptr);
    EXPECT_EQ(qx_stop_playback(refused.handle), 0);
    take_calls();
    EXPECT_EQ(qx_sync_playback_add_session(group, next.handle), 0);
    EXPECT_EQ(calls("QXPlayStartPlay").size(), 1U);
    send_play_message(11);
    EXPECT_THAT(reports.take(), IsEmpty());

    EXPECT_EQ(qx_sync_playback_del_session(group, next.handle), 0);
    take_log();
    EXPECT_EQ(qx_stop_playback(group), 0);
    EXPECT_THAT(take_log(), ElementsAre(kRemoteStopped, kRemoteStopped));
    EXPECT_EQ(qx_stop_playback(file.handle), 0);
}

TEST_F(SyncPlayback, AMemberOutlivesItsDeviceButAsksItForNoNewStream) {
    const session_handle group = start({remote().handle});
    EXPECT_EQ(qx_destroy_device(std::exchange(device->handle, nullptr)), 0);
    EXPECT_THAT(calls("QXNetStopRecordPlay"), IsEmpty());
    take_calls();
    EXPECT_EQ(qx_seek_by_time(group, kNoon), 0);
    EXPECT_THAT(calls("QXNetStartRecordPlayV2"), IsEmpty());
    EXPECT_EQ(qx_stop_playback(group), 0);
}

TEST_F(SyncPlayback, ItsStopMayMeetTheDestructionOfAMembersDevice) {
    for (int round = 0; round < 50; ++round) {
        const session_handle group = start({remote().handle, remote().handle});
        std::thread destruction(qx_destroy_device, std::exchange(device->handle, nullptr));
        EXPECT_EQ(qx_stop_playback(group), 0);
        destruction.join();
        device = &logged_in();
    }
}

TEST_F(SyncPlayback, TwoMembersCallbacksMaySeekItAtOnce) {
    const session_handle group = start({remote().handle, remote().handle});
    const std::vector<call> streams = calls("QXNetStartRecordPlayV2");
    event second_is_inside, first_is_seeking;
    on("QXNetStopRecordPlay", [&](call&) { first_is_seeking.set(); });
    reports.reaction = [&](const std::string& text) {
        if (text == "second") {
            second_is_inside.set();
            first_is_seeking.wait();
        }
        EXPECT_EQ(qx_seek_by_time(group, kNoon), text == "first" ? 0 : -1);
    };
    std::thread second([&] { send(streams[1], kText, kUser, static_cast<const char*>("second")); });
    second_is_inside.wait();
    send(streams[0], kText, kUser, static_cast<const char*>("first"));
    second.join();
    qx_stop_playback(group);
}

TEST_F(SyncPlayback, AMembersCallbackMayHaltItAndMayMeetItsStop) {
    const test_playback halting = remote();
    session_handle group = start({halting.handle});
    reports.reaction = [&](const std::string&) {
        EXPECT_EQ(qx_sync_playback_del_session(group, halting.handle), 0);
    };
    send_play_message(halting.wiring, 11);
    EXPECT_THAT(standin::QXPlayStandIn()->open_handles(), IsEmpty());
    qx_stop_playback(group);

    group = start({remote().handle});
    const call stream = last("QXNetStartRecordPlayV2");
    on("QXNetStopRecordPlay", [&](call&) { send(stream, kStatus, kUser, 300); });
    reports.reaction = [&](const std::string&) { EXPECT_EQ(qx_seek_by_time(group, kNoon), -1); };
    EXPECT_EQ(qx_stop_playback(group), 0);
    EXPECT_EQ(reports.take().size(), 2U);
}

}  // namespace
}  // namespace test
