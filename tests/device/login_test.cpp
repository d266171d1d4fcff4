#include <cstdio>
#include <cstdlib>
#include <future>

#include "support/device_test.h"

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

TEST_F(Login, AFailedOneLeavesTheDeviceLoggedOut) {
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

TEST_F(Login, EventsThatComeBeforeTheHandleAreKeptInOrder) {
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

// A device that keeps sending while the login runs. What came before QXNet gave the handle is
// delivered inside the login, and what comes later waits for that and goes out on QXNet's threads,
// so the login returns however long the device goes on.
TEST_F(Login, MessagesThatKeepComingDoNotHoldItUp) {
    struct counts {
        std::atomic<bool> login_returned = false;
        std::atomic<int> sent = 0, delivered = 0;
    } flood;
    const auto on_message = [](const char*, const char*, void* user) {
        ++static_cast<counts*>(user)->delivered;
    };
    test_device& nvr = new_device();
    std::future<void> sender;
    on("QXNetConnectionStartV1", [&](call& made) {
        nvr.start = made;
        sender = std::async(std::launch::async, [&flood, start = made] {
            static constexpr uint8_t kAllStatus[2220] = {};
            as_callback(*standin::QXNetStandIn(), start.handle, [&] {
                const auto callback =
                    start.field<void (*)(uint16_t, const void*, uint32_t, void*)>(64);
                while (!flood.login_returned) {
                    ++flood.sent;
                    callback(610, kAllStatus, sizeof kAllStatus, start.field<void*>(48));
                }
            });
        });
        while (flood.sent < 2) std::this_thread::yield();
    });
    auto login = std::async(std::launch::async, [&] {
        EXPECT_EQ(
            qx_device_login(nvr.handle, R"({"ip or id": "nvr"})", nullptr, on_message, &flood), 0);
        EXPECT_GE(flood.delivered, 1) << "what came before the handle waits for more";
        flood.login_returned = true;
    });
    if (login.wait_for(kPatience) != std::future_status::ready) {
        ADD_FAILURE() << "the login delivers for as long as the device sends";
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);  // The threads cannot be joined.
    }
    login.get();
    sender.get();
    EXPECT_EQ(flood.delivered, flood.sent) << "none is lost";
}

TEST_F(Login, ACallbackMayLogInAgainOrDestroyItsDevice) {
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

TEST_F(Login, ACallbackMayLogOutWhileAnotherWaitsItsTurn) {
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

}  // namespace
}  // namespace test
