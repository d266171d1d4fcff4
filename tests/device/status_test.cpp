#include "support/device_test.h"
#include "support/record_table.h"

namespace test {
namespace {

class Status : public device_test {
protected:
    std::vector<uint32_t> requested_reports() {
        std::vector<uint32_t> codes;
        for (const call& made : calls("QXNetSimpleCmd")) {
            codes.push_back(made.field<uint32_t>(4));
            EXPECT_TRUE(wire(24).u32(0, 890).u32(4, codes.back()).matches(made.record));
        }
        return codes;
    }
};

const wire kOneChannel = wire(312).u32(0, 312);

TEST_F(Status, EveryCodeHasItsWordOrNone) {
    const std::map<uint32_t, std::string> words = {{0, "connecting"},
                                                   {2, "close"},
                                                   {3, "close"},
                                                   {4, "close"},
                                                   {101, "success"},
                                                   {102, "user logined"},
                                                   {103, "user or password error"},
                                                   {104, "user or password error"},
                                                   {106, "user no right"},
                                                   {107, "ip filter"},
                                                   {108, "max user"},
                                                   {110, "user disabled"},
                                                   {111, "force change password"},
                                                   {112, "force close brower"},
                                                   {113, "forbidden ip"},
                                                   {121, "p2p mode"},
                                                   {122, "relay mode"},
                                                   {127, "lan mode"},
                                                   {151, "success"},
                                                   {152, "success"},
                                                   {153, "login_failed_or_block"},
                                                   {154, "first_login_flag"},
                                                   {155, "illegal_param"},
                                                   {156, "none mode"},
                                                   {157, "unknown mode"},
                                                   {158, "http api version error"},
                                                   {159, "http have login"},
                                                   {160, "disable media in auto mode"},
                                                   {161, "http login 404"},
                                                   {162, "black ip"},
                                                   {163, "device reboot"}};
    test_device& cam = logged_in();
    for (uint32_t code = 0; code < 200; ++code) {
        cam.send_status(code);
        EXPECT_EQ(cam.statuses.take(),
                  words.contains(code) ? texts{status(words.at(code))} : texts{})
            << code;
    }
}

TEST_F(Status, APayloadIsAModeRecordOrAText) {
    test_device& cam = logged_in();
    cam.send_status(122, wire(14).u16(8, 65535).u16(12, 3).data());
    cam.send_status(157, wire(14).u64(0, 1).data());
    cam.send_status(158, "body");
    EXPECT_THAT(
        cam.statuses.take(),
        ElementsAre(styled(R"({"status": "relay mode", "vid": 65535, "pid": 0, "gid": 3})"),
                    status("unknown mode"),
                    styled(R"({"status": "http api version error", "http_body": "body"})")));
}

TEST_F(Status, LoginsCarryTheHttpInformation) {
    const std::string address_rows = R"(0 t64 info.real_ip_or_id; 64 t32 info.ip; 96 i32 info.port
        520 i32 info.real_port; 524 t24 info.protocol;)";
    const record_table address(1512, address_rows);
    const record_table whole(1512, address_rows + R"(100 i8 info.is_https; 101 i8 info.password_enc
        102 i8 info.support_recover_password; 103 i8 info.use_recover_password; 104 t128 info.token
        232 t256 info.cookie; 488 t32 info.username; 548 u8 info.activation_pwd
        549 u8 info.syn_activation_pwd_enable)");
    wire info = whole.sample(2).raw(100, {200, 201, 202, 203}).raw(548, {204, 205});
    on("QXNetGetHttpDevInfo",
       [&](call& made) { std::memcpy(made.arg<void*>(1), info.data(), made.args[2]); });
    test_device& cam = logged_in(device_info(0, 2));
    const auto document = [&](const record_table& table, const std::string& rest) {
        return table.answer(info, parsed(rest));
    };

    cam.send_status_ex(101, "device", nullptr);
    EXPECT_THAT(cam.statuses.take(),
                ElementsAre(styled(compact(document(address, R"({"status": "success"})")))));
    cam.messages.take();

    cam.send_status_ex(151, "device", "channels");
    EXPECT_THAT(
        cam.statuses.take(),
        ElementsAre(styled(compact(document(
            whole,
            R"({"status": "success", "info": {"device_info": "device", "channel_info": "channels"}})")))));
    EXPECT_THAT(cam.messages.take(),
                ElementsAre("QXSDKChannelStatusEx " + styled(R"([{"online": 0}, {"online": 0}])")));

    info.u8(488, 0);
    cam.send_status(154);
    Json::Value nameless = document(whole, R"({"status": "first_login_flag"})");
    nameless["info"].removeMember("username");
    EXPECT_THAT(cam.statuses.take(), ElementsAre(styled(compact(nameless))));
}

TEST_F(Status, ACameraReportsItsChannelsOnline) {
    test_device& cam = new_device();
    start_login(cam, device_info(0, 2));
    take_log();
    cam.send_status(101);
    EXPECT_THAT(cam.statuses.take(), ElementsAre(status("success")));
    EXPECT_THAT(
        cam.messages.take(),
        ElementsAre("QXSDKChannelStatus " + styled(R"([{"online": true}, {"online": true}])"),
                    "QXSDKChannelStatusEx " + styled(R"([{"online": 1}, {"online": 1}])")));
    EXPECT_THAT(take_log(), ElementsAre("[cam] ===channel_status:{11}\n"));
}

TEST_F(Status, EachDeviceTypeIsAskedForItsReports) {
    constexpr const char* kAsks = "{}";
    constexpr const char* kAsksNothing = R"({"disable auto send msg": true})";
    const struct {
        wire info;
        uint32_t status;
        const char* login;
        std::vector<uint32_t> requests;
    } cases[] = {
        {device_info(0, 1), 101, kAsks, {}},
        {device_info(3, 1), 101, kAsks, {611, 610}},
        {device_info(4, 1), 101, kAsks, {610}},
        {device_info(6, 1).u8(230, 0x40), 101, kAsks, {611, 610, 612, 613}},
        {device_info(6, 1).u8(230, 0x40), 101, kAsksNothing, {}},
        {device_info(6, 1).u8(230, 0x40), 152, kAsks, {}},
    };
    for (const auto& c : cases) {
        test_device& device = new_device();
        start_login(device, c.info, c.login);
        take_calls();
        device.send_status(c.status);
        EXPECT_EQ(requested_reports(), c.requests);
        // Only a request for the channel information makes the statuses wait for its answer.
        const bool waits = std::ranges::count(c.requests, 611U) > 0;
        EXPECT_EQ(device.statuses.take(), waits ? texts{} : texts{status("success")});
        texts order(c.requests.size(), "QXNetSimpleCmd");
        order.insert(order.begin(), "QXNetGetDevInfo");
        order.push_back("QXNetGetHttpDevInfo");
        EXPECT_EQ(take_calls(), order);
    }
}

TEST_F(Status, ARecordersStatusesWaitForItsChannels) {
    test_device& nvr = new_device();
    start_login(nvr, device_info(6, 1));
    for (const uint32_t code : {101, 163, 2}) nvr.send_status(code);
    EXPECT_THAT(nvr.statuses.take(), ElementsAre(status("close")));

    for (const uint32_t code : {0, 101, 111, 105}) nvr.send_status(code);
    EXPECT_THAT(nvr.statuses.take(), ElementsAre(status("connecting")));
    nvr.statuses.reaction = [&](const std::string&) {
        EXPECT_THAT(nvr.messages.take(), IsEmpty());
    };
    nvr.send_message(611, kOneChannel);
    EXPECT_THAT(nvr.statuses.take(),
                ElementsAre(status("success"), status("force change password")));
}

TEST_F(Status, NoMoreThan64WaitForTheChannels) {
    test_device& nvr = new_device();
    start_login(nvr, device_info(6, 1));
    take_log();
    nvr.send_status(101);
    for (int i = 0; i < 100; ++i) nvr.send_status(102);
    nvr.send_status(111);
    EXPECT_THAT(take_log(),
                ElementsAre("[cam] ===status_queue_full:keeps the first and the latest 63\n"));
    nvr.send_status(163);
    nvr.send_status(163);
    EXPECT_THAT(take_log(), IsEmpty()) << "once for each wait";
    nvr.send_message(611, kOneChannel);
    const texts delivered = nvr.statuses.take();
    ASSERT_EQ(delivered.size(), 64);
    // The outcome of the login, and the latest, which tell how it stands now.
    EXPECT_EQ(delivered[0], status("success"));
    EXPECT_EQ(delivered[60], status("user logined"));
    EXPECT_EQ(delivered[61], status("force change password"));
    EXPECT_EQ(delivered[62], status("device reboot"));
    EXPECT_EQ(delivered[63], status("device reboot"));

    // A link that is gone still replaces what waits.
    nvr.send_status(101);
    for (int i = 0; i < 100; ++i) nvr.send_status(163);
    nvr.send_status(2);
    EXPECT_THAT(nvr.statuses.take(), ElementsAre(status("close")));
}

TEST_F(Status, SuccessComesWhenTheChannelsOvertakeIt) {
    test_device& nvr = new_device();
    start_login(nvr, device_info(3, 1));
    on("QXNetSimpleCmd", [&](call& made) {
        if (made.field<uint32_t>(4) == 611) {
            nvr.send_message(611, wire(kOneChannel).u32(52, 1 << 10));
        }
    });
    // Nothing is held back for it, so the channels go out first.
    nvr.statuses.reaction = [&](const std::string&) {
        EXPECT_TRUE(qx_has_ability(nvr.handle, R"({"term": "ptz"})"));
        EXPECT_THAT(nvr.messages.take(),
                    testing::Contains(testing::StartsWith("MsgRemoteCHStatusReq")));
    };
    nvr.send_status(101);
    EXPECT_THAT(nvr.statuses.take(), ElementsAre(status("success")));
}

TEST_F(Status, NothingWaitsForChannelsThatCannotCome) {
    test_device& nvr = new_device();
    start_login(nvr, device_info(3, 1));
    ASSERT_EQ(qx_device_login(nvr.handle, "{}", inbox::receive, nullptr, &nvr.statuses), 0);
    nvr.start = last("QXNetConnectionStartV1");
    nvr.send_status(101);
    EXPECT_THAT(nvr.statuses.take(), ElementsAre(status("success")));

    start_login(nvr, device_info(3, 1));
    answer("QXNetGetDevInfo", 0);
    take_calls();
    nvr.send_status(101);
    EXPECT_THAT(nvr.statuses.take(), ElementsAre(status("success")));
    EXPECT_THAT(take_calls(), ElementsAre("QXNetGetDevInfo"));
}

TEST_F(Status, TheSimulatedRecorderKnowsOneUser) {
    simulate();
    test_device& nvr = new_device();
    auto param = nvr.login_param(R"({"user": "admin", "password": "wrong"})");
    ASSERT_EQ(qx_device_login_ex(&param), 0);
    EXPECT_THAT(nvr.statuses.take_with("error"),
                ElementsAre(status("connecting"), status("user or password error")));

    param.json = R"({"user": "admin", "password": "simulated"})";
    ASSERT_EQ(qx_device_login_ex(&param), 0);
    EXPECT_THAT(nvr.statuses.take_with("success"),
                ElementsAre(status("connecting"), status("success")));
}

}  // namespace
}  // namespace test
