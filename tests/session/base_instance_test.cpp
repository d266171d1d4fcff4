// The life of a session, shown on previews.
#include <cstdio>
#include <cstdlib>
#include <future>

#include "support/device_test.h"
#include "support/models.h"

namespace test {
namespace {

constexpr size_t kUser = 24, kStatus = 48;
constexpr const char* kStartJob = "QXNetStartAlarmParamInfo";
constexpr const char* kSubStream = R"({"stream type": "sub stream"})";

class session_test : public device_test {
protected:
    void SetUp() override {
        device_test::SetUp();
        device = &logged_in();
    }

    session_handle start() {
        const preview_start_record record{device->handle, "{}", nullptr, inbox::receive, &reports};
        return qx_start_preview(&record);
    }

    // A session whose callback, unlike a preview's, may log out.
    session_handle start_job(inbox& to) {
        const human_face_start_record record{device->handle, {}, inbox::receive, &to};
        return qx_start_human_face_param(&record);
    }
    session_handle start_job() { return start_job(reports); }
    static void send_job_status(const call& job) { send(job, 8, 16, uint64_t{1}); }

    test_device* device = nullptr;
    inbox reports;
};

// The tests that stage callbacks, under each way that QXNet may run them.
class Session : public session_test, public testing::WithParamInterface<named_model> {
protected:
    standin::model qxnet_model() const override { return GetParam().chosen; }
};

TEST_P(Session, ItsHandleIsHarmlessOnceItHasEnded) {
    const session_handle stopped = start();
    const session_handle logged_out = start();
    int32_t valid = 7;
    EXPECT_EQ(qx_get_decoded_frame(stopped, &valid), nullptr);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(qx_stop_preview(stopped), 0);
    take_log();

    start_login(*device, device_info(0, 4));
    EXPECT_THAT(take_log(), ElementsAre("[cam] call <logout_clear_instance> name:preview\n",
                                        "[cam ch:0] call <preview stop> result:success\n",
                                        "[cam] call <connection logout> result:success\n",
                                        "[cam] call <connection login> result:success\n"));

    // Neither handle may come to mean the session that is started next.
    ASSERT_NE(start(), nullptr);
    take_calls();
    for (const session_handle ended : {stopped, logged_out}) {
        EXPECT_EQ(qx_stop_preview(ended), 0);
        EXPECT_EQ(qx_switch_stream_type(ended, kSubStream), -1);
        valid = 7;
        EXPECT_EQ(qx_get_decoded_frame(ended, &valid), nullptr);
        EXPECT_EQ(valid, 0);
    }
    EXPECT_EQ(qx_stop_preview(nullptr), -5);
    EXPECT_EQ(qx_switch_stream_type(nullptr, kSubStream), -5);
    EXPECT_THAT(take_calls(), IsEmpty());
}

TEST_P(Session, TwoStopsAndALogoutEndItOnceAndEachWaitsForThat) {
    for (int round = 0; round < 50; ++round) {
        const session_handle session = start();
        std::atomic<int> destroyed = 0;
        on("QXPlayDestroyPlayInstance", [&](call&) { ++destroyed; });
        const auto stop = [&] {
            EXPECT_EQ(qx_stop_preview(session), 0);
            EXPECT_EQ(destroyed, 1);
        };
        std::thread first(stop), second(stop);
        qx_device_logout(device->handle);
        EXPECT_EQ(destroyed, 1);
        first.join();
        second.join();
        start_login(*device, device_info(0, 4));
    }
}

TEST_P(Session, AStartThatMeetsALogoutFails) {
    on("QXNetStartPreviewV1", [&](call& made) {
        std::thread(qx_device_logout, device->handle).join();
        made.result = 1;
    });
    EXPECT_EQ(start(), nullptr);
}

TEST_P(Session, AStatusCallbackMayStartOneWhileAnotherThreadLogsOut) {
    ASSERT_NE(start(), nullptr);
    event in_callback, logging_out;
    on("QXNetStopPreview", [&](call&) { logging_out.set(); });
    device->statuses.reaction = [&](const std::string&) {
        in_callback.set();
        logging_out.wait();
        EXPECT_EQ(start(), nullptr);
    };
    std::thread status([&] { device->send_status(163); });
    in_callback.wait();
    EXPECT_EQ(qx_device_logout(device->handle), 0);
    status.join();
}

TEST_P(Session, ItsCallbackAndItsDevicesMayLogOutAtOnce) {
    if (callbacks_take_turns()) GTEST_SKIP() << "needs two callbacks of a connection at once";
    const session_handle job = start_job();
    event in_callback;
    reports.reaction = [&](const std::string&) {
        in_callback.set();
        for (int32_t valid = 1; valid; std::this_thread::yield()) qx_get_decoded_frame(job, &valid);
        EXPECT_EQ(qx_device_logout(device->handle), 0);
    };
    device->statuses.reaction = [&](const std::string&) { qx_device_logout(device->handle); };
    std::thread status(send_job_status, last(kStartJob));
    in_callback.wait();
    device->send_status(2);
    status.join();
    EXPECT_THAT(standin::QXNetStandIn()->open_handles(), IsEmpty());
}

TEST_P(Session, ItsFirstCallbackMayLogOutWhileAStatusCallbackIsStillStartingIt) {
    if (callbacks_take_turns()) GTEST_SKIP() << "needs two callbacks of a connection at once";
    ASSERT_NE(start(), nullptr);
    event logging_out;
    std::thread early;
    on("QXNetStopPreview", [&](call&) { logging_out.set(); });
    on(kStartJob, [&](call& made) {
        early = std::thread(send_job_status, made);
        logging_out.wait();
    });
    reports.reaction = [&](const std::string&) { qx_device_logout(device->handle); };
    device->statuses.reaction = [&](const std::string&) { start_job(); };
    device->send_status(2);
    early.join();
    EXPECT_THAT(standin::QXNetStandIn()->open_handles(), IsEmpty());
}

// Fails the test and ends the process when a callback does not return: its thread cannot be joined.
void expect_returns(std::future<void>& callback, const char* what) {
    if (callback.wait_for(kPatience) == std::future_status::ready) return callback.get();
    ADD_FAILURE() << what;
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

// A logout from a job's first callback waits for another job's callback, which logs in and out
// again. The first job has entered the set silent meanwhile; had the second logout ended it, each
// logout would wait for the other's callback. QXNet may refuse that second login, which leaves the
// latest login shut but not ended by anyone yet.
class TwoCallbacks : public session_test,
                     public testing::WithParamInterface<std::tuple<named_model, bool>> {
protected:
    standin::model qxnet_model() const override { return std::get<0>(GetParam()).chosen; }
};

TEST_P(TwoCallbacks, MayLogOutWhileOneWaitsForTheOther) {
    if (callbacks_take_turns()) GTEST_SKIP() << "needs two callbacks of a connection at once";
    const bool refused = std::get<1>(GetParam());
    inbox held_reports;
    const session_handle held = start_job(held_reports);
    const call held_job = last(kStartJob);
    event inside_held, early_admitted;
    held_reports.reaction = [&](const std::string&) {
        inside_held.set();
        early_admitted.wait();
        const device_login_param login =
            device->login_param(R"({"ip or id": "cam", "port": 9000})");
        EXPECT_EQ(qx_device_login_ex(&login), refused ? -1 : 0);
        EXPECT_EQ(qx_device_logout(device->handle), 0);
    };
    auto held_callback = std::async(std::launch::async, send_job_status, held_job);
    inside_held.wait();

    // The early job's start returns once its first callback's logout has taken the held job out of
    // the set.
    std::future<void> early_callback;
    on(kStartJob, [&](call& made) {
        early_callback = std::async(std::launch::async, send_job_status, made);
        for (int32_t valid = 1; valid; std::this_thread::yield()) {
            qx_get_decoded_frame(held, &valid);
        }
    });
    reports.reaction = [&](const std::string&) { EXPECT_EQ(qx_device_logout(device->handle), 0); };
    // Its own callback's logout waits for no callback: when it is over before the start returns,
    // the start fails, and else the session enters the set silent.
    start_job();
    if (refused) answer("QXNetConnectionStartV1", 0);
    early_admitted.set();

    expect_returns(held_callback, "the logouts wait for each other");
    expect_returns(early_callback, "the logouts wait for each other");
    EXPECT_THAT(held_reports.take(), ElementsAre(status("success")));
    EXPECT_THAT(reports.take(), ElementsAre(status("success")));
    // Both logins and both jobs have ended.
    EXPECT_THAT(standin::QXNetStandIn()->open_handles(), IsEmpty());
    EXPECT_THAT(standin::QXNetStandIn()->take_misuses(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Session, TwoCallbacks,
                         testing::Combine(testing::ValuesIn(kThreadModels), testing::Bool()),
                         model_and_choice("WhenTheSecondLoginIsRefused",
                                          "WhenTheSecondLoginIsAccepted"));

// A status callback starts a job whose first callback, on a thread of its own, logs the device out
// and so waits for the status callback, while QXNet refuses the job. The failed start must not wait
// for that callback: the logout takes the silent job over. It may begin before the start has
// failed, or while the start waits for the job's callbacks.
class TakenOver : public session_test,
                  public testing::WithParamInterface<std::tuple<named_model, bool>> {
protected:
    standin::model qxnet_model() const override { return std::get<0>(GetParam()).chosen; }
};

TEST_P(TakenOver, AStartThatFailsUnderALogoutFromItsOwnCallback) {
    const bool logout_comes_first = std::get<1>(GetParam());
    ASSERT_NE(start(), nullptr);
    event delivered, logging_out, go;
    on("QXNetStopPreview", [&](call&) { logging_out.set(); });
    std::atomic<int> job_statuses = 0;
    reports.reaction = [&](const std::string&) {
        if (job_statuses++ > 0) return;
        delivered.set();
        go.wait();
        EXPECT_EQ(qx_device_logout(device->handle), 0);
    };

    std::thread first_callback, watcher;
    on(kStartJob, [&](call& made) {
        // QXNet calls it before the start returns, and a refusal does not wait for it.
        const auto send_status = [made] {
            made.field<void (*)(uint64_t, void*)>(8)(1, made.field<void*>(16));
        };
        first_callback = std::thread(send_status);
        delivered.wait();
        if (logout_comes_first) {
            go.set();
            logging_out.wait();
        } else {
            // Its callbacks are delivered until the start has failed.
            watcher = std::thread([&, send_status] {
                for (int before = 0; before != job_statuses; send_status()) before = job_statuses;
                go.set();
            });
        }
        made.result = 0;
    });
    device->statuses.reaction = [&](const std::string&) { EXPECT_EQ(start_job(), nullptr); };
    device->send_status(163);
    first_callback.join();
    if (watcher.joinable()) watcher.join();

    EXPECT_THAT(standin::QXNetStandIn()->open_handles(), IsEmpty());
    EXPECT_THAT(standin::QXNetStandIn()->take_misuses(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Session, TakenOver,
                         testing::Combine(testing::ValuesIn(kThreadModels), testing::Bool()),
                         model_and_choice("WhenTheLogoutBeginsFirst",
                                          "WhenTheStartHasFailedFirst"));

// A logout from another thread ends the login and then one that a status callback made and left to
// it. A message callback of that second login logs out again while it is being ended.
TEST_P(Session, ALogoutFromACallbackWhileAHandedOverLoginIsBeingEnded) {
    ASSERT_NE(start(), nullptr);
    const call first_login = device->start;
    event logging_out, first_login_stopped, inside_message;
    on("QXNetStopPreview", [&](call&) { logging_out.set(); });
    on("QXNetConnectionStop", [&](call& made) {
        if (made.handle == first_login.handle) first_login_stopped.set();
    });
    std::thread message;
    event in_status;
    device->raw.reaction = [&](const std::string&) {
        inside_message.set();
        first_login_stopped.wait();
        EXPECT_EQ(qx_device_logout(device->handle), 0);
    };
    device->statuses.reaction = [&](const std::string&) {
        in_status.set();
        logging_out.wait();
        const device_login_param login = device->login_param(R"({"ip or id": "cam"})");
        EXPECT_EQ(qx_device_login_ex(&login), 0);
        const call second_login = last("QXNetConnectionStartV1");
        message = std::thread([&, second_login] {
            send(second_login, 64, 48, uint16_t{300}, static_cast<const void*>("x"), uint32_t{1});
        });
        inside_message.wait();
        EXPECT_EQ(qx_device_logout(device->handle), 0);
    };
    std::thread status([&] { device->send_status(163); });
    in_status.wait();
    EXPECT_EQ(qx_device_logout(device->handle), 0);
    status.join();
    message.join();

    EXPECT_THAT(device->raw.take(), ElementsAre("300 x"));
    EXPECT_THAT(standin::QXNetStandIn()->open_handles(), IsEmpty());
    EXPECT_THAT(standin::QXNetStandIn()->take_misuses(), IsEmpty());
}

// A callback waits for nobody, since the running logout could be waiting for it. The logout that
// has begun ends what the callback's logout would have.
TEST_P(Session, ALogoutFromAnotherDevicesCallbackLeavesTheRestToOneThatHasBegun) {
    test_device& other = logged_in();
    ASSERT_NE(start(), nullptr);
    event stopping, second_logout;
    std::atomic<bool> destroyed = false;
    on("QXNetStopPreview", [&](call&) {
        stopping.set();
        second_logout.wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // A head start for a fault.
    });
    on("QXPlayDestroyPlayInstance", [&](call&) { destroyed = true; });
    other.statuses.reaction = [&](const std::string&) {
        qx_device_logout(device->handle);
        EXPECT_FALSE(destroyed);
        second_logout.set();
    };
    std::thread first(qx_device_logout, device->handle);
    stopping.wait();
    other.send_status(2);
    first.join();
    EXPECT_TRUE(destroyed);
}

TEST_P(Session, ACallbackMaySwitchTheStreamWhileAnotherWaitsItsTurn) {
    const session_handle session = start();
    const call stream = last("QXNetStartPreviewV1");
    event status_is_coming;
    std::future<void> waiting;
    reports.reaction = [&](const std::string& text) {
        if (text != status("create decoder failed")) return;
        waiting = std::async(std::launch::async, [&] {
            as_callback(*standin::QXNetStandIn(), stream.handle, [&] {
                status_is_coming.set();
                stream.field<void (*)(uint32_t, void*)>(kStatus)(202, stream.field<void*>(kUser));
            });
        });
        status_is_coming.wait();
        EXPECT_EQ(qx_switch_stream_type(session, kSubStream), 0);
    };
    send_play_message(21);
    waiting.get();
    EXPECT_THAT(reports.take(),
                ElementsAre(status("create decoder failed"), status("open stream success")));
}

// QXNet may still send what a start that it refused had begun, with the user value that it was
// given, after the start has returned NULL and the application has started another session.
class LateSession : public session_test {
protected:
    standin::model qxnet_model() const override { return kLateCallbacks.chosen; }
};

TEST_F(LateSession, WhatARefusedStartBeganDoesNothingWhenItComes) {
    static constexpr uint8_t kFrame[64] = {1};
    struct late_callback {
        const char* what;
        const char* operation;
        std::function<void(const call&)> send;
    };
    const late_callback callbacks[] = {
        {"a face session's status", kStartJob, send_job_status},
        {"a preview's frame", "QXNetStartPreviewV1",
         [](const call& stream) {
             send(stream, 16, kUser, static_cast<const void*>(kFrame), uint32_t{sizeof kFrame});
         }},
        {"a preview's status", "QXNetStartPreviewV1",
         [](const call& stream) { send(stream, kStatus, kUser, uint32_t{202}); }},
    };
    for (const auto& [what, operation, send_late] : callbacks) {
        SCOPED_TRACE(what);
        const bool is_job = operation == std::string(kStartJob);
        const auto begin = [&] { return is_job ? start_job() : start(); };
        call refused;
        on(operation, [&](call& made) {
            refused = made;
            made.result = 0;
        });
        ASSERT_EQ(begin(), nullptr);
        on(operation, nullptr);
        const session_handle next = begin();
        ASSERT_NE(next, nullptr);
        reports.take();
        take_calls();

        send_late(refused);
        EXPECT_THAT(reports.take(), IsEmpty());
        EXPECT_THAT(calls("QXPlayInputNetFrame"), IsEmpty());
        EXPECT_EQ(is_job ? qx_stop_human_face_param(next) : qx_stop_preview(next), 0);
    }
}

// A refused start's callback that QXNet sends before the start returns, which waits for it. The
// callback starts a session whose first callback, also inside its start, logs the device out.
class CallbacksInsideTheStart : public session_test {
protected:
    standin::model qxnet_model() const override { return kCallbacksInsideStart.chosen; }
};

TEST_F(CallbacksInsideTheStart, ARefusedStartsCallbackMayStartOneThatLogsOut) {
    ASSERT_NE(start(), nullptr);
    std::atomic<int> starts = 0;
    on(kStartJob, [&](call& made) {
        const bool first = starts++ == 0;
        send_job_status(made);
        if (first) made.result = 0;
    });
    inbox second;
    second.reaction = [&](const std::string&) { EXPECT_EQ(qx_device_logout(device->handle), 0); };
    reports.reaction = [&](const std::string& text) {
        if (text == status("success")) start_job(second);
    };
    auto first = std::async(std::launch::async, [&] { EXPECT_EQ(start_job(), nullptr); });
    expect_returns(first, "the refused start and the logout wait for each other");
    EXPECT_EQ(starts, 2);
    EXPECT_THAT(standin::QXNetStandIn()->open_handles(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Models, Session, testing::ValuesIn(kThreadModels), model_name);

}  // namespace
}  // namespace test
