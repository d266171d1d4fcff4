#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

#include "support/device_test.h"
#include "support/models.h"

namespace test {
namespace {

class Login : public device_test {
protected:
    wire record_of(const std::string& json) {
        start_login(device(), device_info(0, 1), json.c_str());
        return wire(device().start.record);
    }

    test_device& device() { return device_ ? *device_ : *(device_ = &new_device()); }

private:
    test_device* device_ = nullptr;
};

// The tests that stage callbacks, under each way that QXNet may run them.
class LoginEvents : public Login, public testing::WithParamInterface<named_model> {
protected:
    standin::model qxnet_model() const override { return GetParam().chosen; }
};

// Fails the test and ends the process when a call does not return: its thread cannot be joined.
template <class Result>
Result expect_returns(std::future<Result>& call, const char* what) {
    if (call.wait_for(kPatience) == std::future_status::ready) return call.get();
    ADD_FAILURE() << what;
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

wire least_record() {
    return wire(384).u32(56, 1).u32(72, 1).pointers({0, 16, 24, 48, 64, 112, 120, 128});
}

TEST_F(Login, FillsItsRecord) {
    EXPECT_TRUE(least_record().matches(record_of("{}").content()));
    EXPECT_EQ(device().start.text_at(128), "windows");
    take_log();

    const wire full = record_of(R"({"ip or id": "10.0.0.7", "port": 9000, "media port": 1,
        "user": "me", "password": "secret", "remote_terminal_info": "terminal", "register_uid": "uid",
        "event_check_ext_data": "extra", "ddns id server addr": "ddns", "p2p type": "zint",
        "oem type": "K36-1", "real_protocol": "media"})");
    EXPECT_TRUE(least_record()
                    .u32(8, 9000)
                    .u32(88, 21)
                    .u8(106, 12)
                    .u8(107, 1)
                    .u8(137, 1)
                    .pointers({96, 144, 152})
                    .matches(full.content()));
    const std::pair<size_t, const char*> expected[] = {
        {0, "10.0.0.7"},   {16, "me"},   {24, "secret"}, {96, "ddns"},
        {128, "terminal"}, {144, "uid"}, {152, "extra"}};
    for (const auto& [offset, text] : expected) EXPECT_EQ(device().start.text_at(offset), text);
    EXPECT_THAT(take_log(), ElementsAre("[] call <connection logout> result:success\n",
                                        "[10.0.0.7] call <connection login> result:success\n"));

    EXPECT_EQ(record_of(R"({"port": null})").number_at(8, 4), 9000U);
    EXPECT_EQ(record_of(R"({"port": null, "media port": 5})").number_at(8, 4), 5U);
}

TEST_F(Login, TranslatesFlagsAndProtocols) {
    const std::pair<const char*, bytes> cases[] = {
        // The mask at 107, and the four flags at 136.
        {R"({"enable_http_api_version_check": true})", {0, 1, 0, 0, 0}},
        {R"({"disable_media_in_auto_mode": true})", {0, 0, 0, 1, 0}},
        {R"({"enable_new_cgi_check": true})", {0, 0, 0, 0, 1}},
        {R"({"protocol": "https"})", {4, 0, 0, 0, 0}},
        {R"({"protocol": "https http"})", {6, 0, 0, 0, 0}},
        {R"({"protocol": "http,media"})", {3, 0, 0, 0, 0}},
        {R"({"protocol": "HTTPS", "enable_http_check": true})", {0, 0, 0, 0, 0}},
        {R"({"real_protocol": "automatic", "protocol": "http"})", {7, 0, 0, 0, 0}},
        {R"({"real_protocol": null, "protocol": "http"})", {0, 0, 1, 0, 0}},
        {R"({"enable_http_check": true})", {7, 0, 0, 0, 0}},
        {R"({"enable_http_check": false})", {1, 0, 0, 0, 0}},
    };
    for (const auto& [json, expected] : cases) {
        EXPECT_TRUE(least_record()
                        .u8(107, expected[0])
                        .raw(136, {expected.begin() + 1, expected.end()})
                        .matches(record_of(json).content()))
            << json;
    }
}

TEST_F(Login, TranslatesP2PAndOemWords) {
    const std::pair<std::string, unsigned> p2p[] = {
        {"ip", 0},        {"id", 1},   {"tutk", 2},        {"movar", 4},    {"K05", 4},
        {"jn", 5},        {"qxjn", 7}, {"dorvanek v2", 9}, {"talvero", 10}, {"N14", 10},
        {"kesto ks", 11}, {"K08", 11}, {"TOV", 14},        {"zint", 21},    {"ddns", 23},
        {"qx", 24},       {"Tutk", 0}, {"tutk ", 0}};
    for (const auto& [word, code] : p2p) {
        EXPECT_EQ(record_of(R"({"p2p type": ")" + word + "\"}").number_at(88, 4), code) << word;
    }
    const std::pair<std::string, unsigned> oem[] = {
        {"default", 0}, {"vab", 2},     {"K21", 2},    {"miratone", 3}, {"K43", 3},  {"feltro", 4},
        {"K36", 4},     {"vendoro", 6}, {"K58", 6},    {"pavik", 7},    {"K19", 7},  {"rud", 8},
        {"M72", 8},     {"K64", 11},    {"K36-1", 12}, {"K27", 13},     {"M35", 14}, {"K64-1", 0}};
    for (const auto& [word, code] : oem) {
        EXPECT_EQ(record_of(R"({"oem type": ")" + word + "\"}").number_at(106, 1), code) << word;
    }
}

TEST_P(LoginEvents, AFailedOneLeavesTheDeviceLoggedOut) {
    test_device& cam = logged_in(device_info(4, 8));
    EXPECT_EQ(qx_device_login(cam.handle, "{", nullptr, nullptr, nullptr), -3);
    EXPECT_EQ(qx_device_logout(cam.handle), 0);
    EXPECT_THAT(take_log(),
                ElementsAre("[cam] call <connection logout> result:success\n",
                            "[cam] call <connection login> error:qx_parse_json_error\n"));
    EXPECT_EQ(qx_get_channel_number(cam.handle), 8);

    on("QXNetConnectionStartV1", [&](call& made) {
        cam.start = made;
        cam.send_status(103);
        made.result = 0;
    });
    const auto param = cam.login_param(R"({"ip or id": "other"})");
    EXPECT_EQ(qx_device_login_ex(&param), -1);
    EXPECT_EQ(qx_device_logout(cam.handle), 0);
    EXPECT_THAT(take_log(), ElementsAre("[other] call <connection login> result:fail\n"));
    // What came before the refusal went out at once.
    EXPECT_THAT(cam.statuses.take(), ElementsAre(status("user or password error")));
    EXPECT_EQ(qx_get_channel_number(cam.handle), 0);
}

TEST_P(LoginEvents, EventsThatComeBeforeTheHandleAreKeptInOrder) {
    test_device& dvr = new_device();
    inbox order;
    dvr.statuses.reaction = dvr.raw.reaction = [&](const std::string& text) { order.add(text); };
    on("QXNetConnectionStartV1", [&](call& made) {
        dvr.start = made;
        dvr.send_status(0);
        dvr.send_message(300, "early");
        dvr.send_message(301, nullptr, 0);
        dvr.send_status(101);
    });
    start_login(dvr, device_info(4, 1));

    EXPECT_THAT(order.take(),
                ElementsAre(status("connecting"), "300 early", "301 <null>", status("success")));
    EXPECT_EQ(last("QXNetGetDevInfo").args[0], dvr.connection());
    EXPECT_EQ(last("QXNetSimpleCmd").args[0], dvr.connection());
}

// A message that asks for the device's status before the login knows its handle leaves the request
// to the login, once for any number of them.
TEST_P(LoginEvents, AReportAskedForBeforeTheHandleIsSentOnceWithIt) {
    test_device& cam = new_device();
    on("QXNetConnectionStartV1", [&](call& made) {
        cam.start = made;
        for (int i = 0; i < 2; ++i) cam.send_message(189, wire(616).u32(0, 1));
        EXPECT_THAT(calls("QXNetSimpleCmd"), IsEmpty());
    });
    start_login(cam, device_info(0, 2));
    const auto asked = calls("QXNetSimpleCmd");
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0].args[0], cam.connection());
    EXPECT_TRUE(wire(24).u32(0, 890).u32(4, 610).matches(asked[0].record));
}

// Once its handle is known, a login asks the device what the status that came inside the start
// could not, and a camera's channels are then reported from the login's own thread: a logout on
// another thread waits for that report as for any callback.
TEST_P(LoginEvents, ALogoutWaitsForWhatTheLoginReportsOnceItsHandleIsKnown) {
    test_device& cam = new_device();
    std::atomic<bool> reporting = false, logged_out = false;
    std::thread logout;
    cam.messages.reaction = [&](const std::string&) {
        if (logout.joinable()) return;
        reporting = true;
        logout = std::thread([&] {
            EXPECT_EQ(qx_device_logout(cam.handle), 0);
            logged_out = true;
            EXPECT_FALSE(reporting) << "the logout returned while the login reported";
        });
        for (int i = 0; i < 100'000 && !logged_out; ++i) std::this_thread::yield();
        reporting = false;
    };
    on("QXNetConnectionStartV1", [&](call& made) {
        cam.start = made;
        cam.send_status(101);
    });
    start_login(cam, device_info(0, 2));
    ASSERT_TRUE(logout.joinable()) << "the channels were not reported";
    logout.join();
}

// A device that keeps sending while the login runs, and stops only once it has seen the login
// return. Every message reaches the application inside the callback that brought it, so none waits
// and none is lost, and the login does not wait for the device to fall silent.
TEST_P(LoginEvents, MessagesThatKeepComingDoNotHoldItUp) {
    // Far more than a sound login lets through while it returns, even under valgrind.
    constexpr uint64_t kEndless = 5'000'000;
    static constexpr uint8_t kAllStatus[2220] = {};
    struct counts {
        std::atomic<bool> login_returned = false;
        std::atomic<uint64_t> sent = 0, delivered = 0, delivered_inside = 0;
    } flood;
    static thread_local bool in_callback = false;
    const auto on_message = [](const char*, const char*, void* user) {
        auto& flood = *static_cast<counts*>(user);
        ++flood.delivered;
        if (in_callback) ++flood.delivered_inside;
    };
    test_device& nvr = new_device();
    std::future<uint64_t> sender;
    on("QXNetConnectionStartV1", [&](call& made) {
        nvr.start = made;
        const auto callback = made.field<void (*)(uint16_t, const void*, uint32_t, void*)>(64);
        sender = standin::QXNetStandIn()->flood(made.handle, 1, [&flood, callback, made] {
            in_callback = true;
            callback(610, kAllStatus, sizeof kAllStatus, made.field<void*>(48));
            in_callback = false;
            return ++flood.sent < kEndless && !flood.login_returned;
        });
        // The start lasts a few messages, counted.
        while (flood.sent < 3) std::this_thread::yield();
    });
    auto login = std::async(std::launch::async, [&] {
        const int32_t result =
            qx_device_login(nvr.handle, R"({"ip or id": "nvr"})", nullptr, on_message, &flood);
        flood.login_returned = true;
        return result;
    });
    EXPECT_EQ(expect_returns(login, "the login waits for the device to fall silent"), 0);
    EXPECT_EQ(expect_returns(sender, "the device cannot send"), flood.sent);
    EXPECT_LT(flood.sent, kEndless) << "the login returned only once the device had stopped";
    EXPECT_EQ(flood.delivered, flood.sent) << "some are lost";
    EXPECT_EQ(flood.delivered_inside, flood.sent) << "some were held back";
}

TEST_P(LoginEvents, ACallbackMayLogInAgainOrDestroyItsDevice) {
    test_device& cam = new_device();
    start_login(cam, device_info(0, 2));
    const call first = cam.start;
    cam.statuses.reaction = [&](const std::string& text) {
        if (text == status("success")) {
            start_login(cam, device_info(0, 2));
        } else {
            EXPECT_EQ(qx_destroy_device(std::exchange(cam.handle, nullptr)), 0);
        }
    };
    send(first, 120, 48, uint32_t{101}, static_cast<const void*>(nullptr));
    EXPECT_THAT(cam.messages.take(), IsEmpty()) << "the first login's summaries outlived it";
    cam.send_status(2);
    EXPECT_EQ(cam.handle, nullptr);
}

TEST_P(LoginEvents, ACallbackMayLogOutWhileAnotherWaitsItsTurn) {
    if (callbacks_take_turns()) GTEST_SKIP() << "the second status cannot come during the first";
    test_device& cam = logged_in();
    event second_is_coming;
    std::thread second;
    cam.statuses.reaction = [&](const std::string&) {
        second = std::thread([&] {
            as_callback(*standin::QXNetStandIn(), cam.connection(), [&] {
                second_is_coming.set();
                cam.start.field<void (*)(uint32_t, const void*, void*)>(120)(
                    0, nullptr, cam.start.field<void*>(48));
            });
        });
        second_is_coming.wait();
        EXPECT_EQ(qx_device_logout(cam.handle), 0);
    };
    cam.send_status(2);
    second.join();
    EXPECT_THAT(cam.statuses.take(), ElementsAre(status("close")));
}

// QXNet may still send what a login that it refused had begun, with that login's user value, and
// after the application has moved on.
class LateLogin : public Login {
protected:
    standin::model qxnet_model() const override { return kLateCallbacks.chosen; }
};

TEST_F(LateLogin, WhatARefusedOneBeganDoesNothingWhenItComes) {
    const std::pair<const char*, std::function<void(test_device&)>> next_steps[] = {
        {"a new login", [this](test_device& cam) { start_login(cam, device_info(0, 2)); }},
        {"the device's end",
         [](test_device& cam) {
             EXPECT_EQ(qx_destroy_device(std::exchange(cam.handle, nullptr)), 0);
         }},
    };
    for (const auto& [step, take] : next_steps) {
        SCOPED_TRACE(step);
        test_device& cam = new_device();
        call refused;
        on("QXNetConnectionStartV1", [&](call& made) {
            refused = made;
            made.result = 0;
        });
        const device_login_param param = cam.login_param(R"({"ip or id": "cam"})");
        ASSERT_EQ(qx_device_login_ex(&param), -1);
        on("QXNetConnectionStartV1", nullptr);
        take(cam);
        cam.statuses.take();

        send(refused, 120, 48, uint32_t{101}, static_cast<const void*>(nullptr));
        send(refused, 112, 48, uint32_t{152}, static_cast<const char*>("{}"),
             static_cast<const char*>(nullptr));
        send(refused, 64, 48, uint16_t{300}, static_cast<const void*>("x"), uint32_t{1});
        EXPECT_THAT(cam.statuses.take(), IsEmpty());
        EXPECT_THAT(cam.messages.take(), IsEmpty());
        EXPECT_THAT(cam.raw.take(), IsEmpty());
        EXPECT_THAT(calls("QXNetGetDevInfo"), IsEmpty());
    }
}

// While the login starts, the device reports that it is logged in; once the login asks for the
// device's information, it reports a reboot. The application asks the device for things from the
// first status that comes after QXNet's start has returned, while a message is on its way.
using OneThreadPerConnection = on_one_thread_per_connection<Login>;

TEST_F(OneThreadPerConnection, NothingThatTheLoginOrItsCallbacksAskForWaits) {
    using clock = std::chrono::steady_clock;
    test_device& cam = new_device();
    const auto send_status = [&cam](uint32_t code) {
        cam.start.field<void (*)(uint32_t, const void*, void*)>(120)(code, nullptr,
                                                                     cam.start.field<void*>(48));
    };
    std::atomic<bool> started = false;
    on("QXNetConnectionStartV1", [&](call& made) {
        cam.start = made;
        cam.send_status(0);
        cam.send_status(101);
        started = true;
    });
    std::atomic<bool> first_info = true;
    on("QXNetGetDevInfo", [&](call& made) {
        if (first_info.exchange(false)) {
            standin::QXNetStandIn()->send_later(made.args[0], [&] { send_status(163); });
        }
        const wire info = device_info(0, 4);
        std::memcpy(made.arg<void*>(1), info.data(), info.size());
        made.result = 1;
    });

    std::vector<std::pair<std::string, clock::duration>> took;
    std::vector<std::pair<std::string, int64_t>> results;
    session_handle preview = nullptr;
    std::atomic<bool> asked = false;
    cam.statuses.reaction = [&](const std::string&) {
        if (!started || asked.exchange(true)) return;
        standin::QXNetStandIn()->send_later(cam.connection(), [&] {
            cam.start.field<void (*)(uint16_t, const void*, uint32_t, void*)>(64)(
                300, "x", 1, cam.start.field<void*>(48));
        });
        const auto timed = [&](const char* name, const std::function<int64_t()>& call) {
            const auto begin = clock::now();
            results.emplace_back(name, call());
            took.emplace_back(name, clock::now() - begin);
        };
        std::string answer(1 << 16, '\0');
        timed("qx_query_param", [&] {
            return qx_query_param(cam.handle, R"({"message": 505, "type": 1000})", answer.data(),
                                  static_cast<int32_t>(answer.size()));
        });
        timed("qx_ptz_control", [&] {
            return qx_ptz_control(cam.handle, R"({"ptz type": "normal", "operation": "zoom in"})");
        });
        timed("qx_start_preview", [&] {
            const preview_start_record record{cam.handle, "{}", nullptr, inbox::receive,
                                              &cam.statuses};
            preview = qx_start_preview(&record);
            return preview ? 0 : -1;
        });
        timed("qx_capture_picture_from_device",
              [&] { return qx_capture_picture_from_device(cam.handle, R"({"channel": 0})"); });
    };

    const device_login_param param = cam.login_param(R"({"ip or id": "cam"})");
    const auto begin = clock::now();
    ASSERT_EQ(qx_device_login_ex(&param), 0);
    took.emplace_back("qx_device_login_ex", clock::now() - begin);
    cam.statuses.take_with(status("device reboot"));
    cam.raw.take_with("300 x");

    EXPECT_TRUE(asked);
    for (const auto& [name, result] : results) EXPECT_EQ(result, 0) << name;
    EXPECT_EQ(qx_get_channel_number(cam.handle), 4) << "the device's information is lost";
    for (const auto& [name, duration] : took) {
        std::printf("%s took %.3f s\n", name.c_str(),
                    std::chrono::duration<double>(duration).count());
    }
    if (preview) {
        EXPECT_EQ(qx_stop_preview(preview), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, LoginEvents, testing::ValuesIn(kThreadModels), model_name);

}  // namespace
}  // namespace test
