#include "support/library_test.h"

#ifdef __linux__
#include <pthread.h>

#include <memory>
#endif

namespace test {
namespace {

using testing::HasSubstr;

constexpr size_t kRecordSize = 512;

class DeviceSearch : public library_test {
protected:
    // QXNet's call for a search, whether or not that search is still open.
    static void report(const call& search, const wire* device) {
        const auto callback = search.field<int32_t (*)(const char*, void*)>(0);
        const auto* info = device ? reinterpret_cast<const char*>(device->data()) : nullptr;
        EXPECT_EQ(callback(info, search.field<void*>(8)), 1);
    }

    int32_t search(const std::string& json) {
        return qx_search_device(json.c_str(), inbox::receive, &found);
    }

    device_search_handle start(const std::string& json = "{}") {
        return qx_start_search_device(json.c_str(), inbox::receive, &found);
    }

    std::string text_of(const wire& device, const std::string& json = "{}") {
        EXPECT_EQ(search(json), 0);
        report(last("QXNetSearchDev"), &device);
        report(last("QXNetSearchDev"), nullptr);
        const texts all = found.take();
        EXPECT_THAT(all, ElementsAre(testing::_, kEndOfList));
        return all.at(0);
    }

    inbox found;
    const wire blank{kRecordSize};
};

TEST_F(DeviceSearch, OnlyAWholeRangeIsProbedPointToPoint) {
    answer("QXNetSearchDev", 0);
    EXPECT_EQ(search(R"({"oem type": "K64", "start ip": "1", "recv timeout millisecond": 70000})"),
              0);
    EXPECT_TRUE(
        wire(24).pointers({0, 8}).u8(16, 11).u16(18, 4464).matches(last("QXNetSearchDev").record));
    EXPECT_EQ(search(R"({"oem type": "k64", "stop ip": "1"})"), 0);
    EXPECT_TRUE(wire(24).pointers({0, 8}).matches(last("QXNetSearchDev").record));

    EXPECT_EQ(search(R"({"oem type": "K27", "recv timeout millisecond": 500, "start ip": "10.0.0.1",
                         "stop ip": ")" +
                     std::string(70, '9') + "\"}"),
              0);
    EXPECT_TRUE(wire(408)
                    .pointers({0, 8})
                    .u8(16, 13)
                    .text(20, "10.0.0.1")
                    .fill(84, 64, '9')
                    .u16(148, 500)
                    .matches(last("QXNetSearchDevPoint2Point").record));
    EXPECT_THAT(take_log(),
                ElementsAre("[:] call <searh_device normal> result:success\n",
                            "[:] call <searh_device normal> result:success\n",
                            "[:] call <searh_device udp_point_to_point> result:success\n"));
}

TEST_F(DeviceSearch, EveryFieldOfADeviceIsReported) {
    wire device(kRecordSize);
    device.text(0, "192.168.100.2001").text(16, "host").text(52, "255.0.0.0").text(68, "gw");
    device.text(84, "d1").text(100, "d2").u32(116, 9000).u32(120, 80).u32(124, 2);
    device.fill(128, 28, 't').u64(156, UINT64_MAX).text(164, "V1").u32(200, 4000000000);
    device.text(204, "name").text(240, "00-11").u32(276, 16).u8(280, 200).u8(281, 0xFF);
    device.text(282, "P2P").fill(320, 32, 'm').u16(352, 65000).u8(354, 0xFE).u8(355, 9);
    device.time(356, 2024, 3, 5, 7, 8, 9).u8(364, 0xFD).u8(365, 201).u8(366, 202).u8(367, 0xFC);
    device.text(368, "V2").u32(384, 443).u8(388, 0xFB).fill(389, 3, 9).u32(392, 32);
    device.text(396, " " + std::string(100, 's'));
    EXPECT_EQ(text_of(device, R"({"oem type": "K64"})"), styled(R"({
        "ip": "192.168.100.2001", "host name": "host", "netmask": "255.0.0.0", "gateway": "gw",
        "dns1": "d1", "dns2": "d2", "media port": 9000, "web port": 80, "network mode": "static",
        "device type": "tttttttttttttttttttttttttttt", "device type ull": 18446744073709551615,
        "device version": "V1", "device id": 4000000000, "device name": "name",
        "mac addr": "00-11", "channel number": 16, "version": 200, "net interface": -1,
        "p2p id": "P2P", "manufacture": "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm", "rtsp port": 65000,
        "analogy channel number": -2, "system time": "2024-03-05 07:08:09", "is first login": -3,
        "input pin count": 201, "output pin count": 202, "support two way talk": -4,
        "http_api_version": "V2", "https_port": 443, "support_http_api_config_net": -5,
        "sys_channel_num": 32, "serialnum": " )" + std::string(100, 's') +
                                                                "\"}"));
}

TEST_F(DeviceSearch, WhatADeviceLeftUnsetIsEmptyOrAbsent) {
    EXPECT_EQ(text_of(wire(kRecordSize, 0xFF).text(0, " 1").text(16, ".a").u8(396, 0)), styled(R"({
        "ip": "", "host name": "", "netmask": "", "gateway": "", "dns1": "", "dns2": "",
        "media port": 4294967295, "web port": 4294967295, "network mode": "unknown",
        "device type": "", "device type ull": 18446744073709551615, "device version": "",
        "device id": 4294967295, "device name": "", "mac addr": "", "channel number": 4294967295,
        "version": 255, "net interface": -1, "p2p id": "", "manufacture": "", "rtsp port": 65535,
        "analogy channel number": -1, "is first login": -1, "sys_channel_num": 4294967295,
        "serialnum": ""})"));

    for (const auto& [mode, word] : {std::pair{0, "dhcp"}, {1, "pppoe"}, {256, "unknown"}}) {
        EXPECT_EQ(parsed(text_of(wire(blank).u32(124, mode)))["network mode"], word);
    }

    const std::pair<std::array<int, 6>, Json::Value> times[] = {
        {{0, 1, 1, 0, 0, 0}, "0000-01-01 00:00:00"},
        {{12345, 12, 31, 23, 59, 59}, "12345-12-31 23:59:5"},
        {{2024, 0, 1, 0, 0, 0}, {}},
        {{2024, 13, 1, 0, 0, 0}, {}},
        {{2024, 1, 0, 0, 0, 0}, {}},
        {{2024, 1, 32, 0, 0, 0}, {}},
        {{2024, 1, 1, 24, 0, 0}, {}},
        {{2024, 1, 1, 0, 60, 0}, {}},
        {{2024, 1, 1, 0, 0, 60}, {}},
    };
    for (const auto& [t, text] : times) {
        const wire device = wire(blank).time(356, t[0], t[1], t[2], t[3], t[4], t[5]);
        EXPECT_EQ(parsed(text_of(device))["system time"], text);
    }
}

TEST_F(DeviceSearch, AContinuousSearchReportsUntilItsStopReturns) {
    const std::string long_ip(70, '9');
    const auto handle = start(R"({"oem type": "M35", "recv timeout millisecond": 70000,
                                  "stop ip": ")" +
                              long_ip + "\"}");
    const call request = last("QXNetStartSearchDevice");
    EXPECT_TRUE(wire(304).pointers({0, 8, 32}).u8(16, 14).u32(40, 4464).matches(request.record));
    EXPECT_EQ(request.text_at(32), long_ip);

    report(request, &blank);
    on("QXNetStopSearchDevice", [&](call&) { report(request, nullptr); });
    EXPECT_EQ(qx_stop_search_device(handle), 0);
    EXPECT_THAT(found.take(), ElementsAre(HasSubstr("serialnum"), kEndOfList));
    EXPECT_THAT(take_log(), IsEmpty());
    EXPECT_EQ(qx_stop_search_device(nullptr), 0);
}

TEST_F(DeviceSearch, CallsForASearchThatIsOverReachNobody) {
    qx_stop_search_device(start());
    qx_stop_search_device(qx_start_search_device("{}", nullptr, nullptr));
    answer("QXNetStartSearchDevice", 0);
    EXPECT_EQ(start(), nullptr);
    EXPECT_EQ(calls("QXNetStopSearchDevice").size(), 2u);

    qx_search_device("{}", nullptr, nullptr);
    text_of(blank);
    search("{}");  // takes the place in memory of those that are over

    std::vector<call> over = calls("QXNetStartSearchDevice");
    over.insert(over.end(), {calls("QXNetSearchDev")[0], calls("QXNetSearchDev")[1]});
    for (const call& request : over) {
        report(request, &blank);
        report(request, nullptr);
    }
    EXPECT_THAT(found.take(), IsEmpty());
}

TEST_F(DeviceSearch, ASearchMayBeStoppedFromItsCallback) {
    const auto handle = start();
    const call request = last("QXNetStartSearchDevice");
    found.reaction = [&](const std::string&) { EXPECT_EQ(qx_stop_search_device(handle), 0); };
    as_callback(*standin::QXNetStandIn(), request.handle, [&] { report(request, &blank); });
    report(request, nullptr);
    EXPECT_THAT(found.take(), ElementsAre(HasSubstr("serialnum")));
}

TEST_F(DeviceSearch, TheSimulatedRecorderIsFoundAtTheAddressThatItWasGiven) {
    simulate();
    EXPECT_EQ(search("{}"), 0);
    Json::Value device = parsed(found.take_with(kEndOfList).at(0));
    device["original ip"] = device["ip"];
    device["change ip"] = "192.0.2.77";
    device["user"] = "admin";
    EXPECT_EQ(qx_modify_device(compact(device).c_str()), -1);
    device["password"] = "simulated";
    EXPECT_EQ(qx_modify_device(compact(device).c_str()), 0);

    const auto handle = start();
    found.take_with("192.0.2.77");
    qx_stop_search_device(handle);
}

TEST_F(DeviceSearch, TextThatDoesNotParseSendsNothing) {
    for (const char* json : {"{", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(qx_search_device(json, inbox::receive, &found), -3);
        EXPECT_EQ(qx_start_search_device(json, inbox::receive, &found), nullptr);
        EXPECT_EQ(qx_modify_device(json), -3);
        EXPECT_THAT(take_log(),
                    ElementsAre("[:] call <searh_device> error:qx_parse_json_error\n",
                                "[:] call <searh_device> error:qx_parse_json_error\n",
                                "[:] call <modify_device> error:qx_parse_json_error\n"));
    }
    EXPECT_THAT(take_calls(), IsEmpty());
}

class ModifyDevice : public library_test {
protected:
    static wire empty_record() { return wire(744).text(0, "12").u8(225, 1); }
    bytes sent() { return last("QXNetSetNewDevInfoEx").record; }
};

TEST_F(ModifyDevice, SendsEverySettingAndReportsTheAnswer) {
    answer("QXNetSetNewDevInfoEx", -7);
    const std::string json = R"({
        "password": "secret", "original ip": "1.2.3.4", "change ip": "5.6.7.8",
        "netmask": "255.255.0.0", "gateway": "5.6.0.1", "dns1": "9.0.0.1", "dns2": "9.0.0.2",
        "mac addr": "00-11", "device type ull": 18446744073709551615, "media port": 9000,
        "web port": 70000, "network mode": "static", "point to point": true,
        "user": ")" + std::string(70, 'u') +
                             "\"}";
    EXPECT_EQ(qx_modify_device(json.c_str()), 0);
    wire expected = empty_record().fill(16, 64, 'u').text(80, "secret");
    expected.raw(144, {1, 2, 3, 4, 5, 6, 7, 8, 255, 255, 0, 0, 5, 6, 0, 1, 9, 0, 0, 1, 9, 0, 0, 2});
    expected.text(168, "00-11").fill(208, 8, 0xFF).u32(216, 9000).u32(220, 70000);
    EXPECT_TRUE(expected.u8(224, 2).u8(227, 1).matches(sent()));

    answer("QXNetSetNewDevInfoEx", 0);
    EXPECT_EQ(qx_modify_device(R"({"network mode": "STATIC"})"), -1);
    EXPECT_TRUE(empty_record().matches(sent()));
    EXPECT_THAT(take_log(), ElementsAre("[:] call <modify_device> result:success\n",
                                        "[:] call <modify_device> result:fail\n"));
}

TEST_F(ModifyDevice, AMistypedStaticAddressIsNotSent) {
    for (const std::string key : {"change ip", "netmask", "gateway"}) {
        const std::string json = R"({"network mode": "static", ")" + key + R"(": "192.168.1.300"})";
        EXPECT_EQ(qx_modify_device(json.c_str()), -14);
        EXPECT_THAT(take_log(), ElementsAre("[:] call <modify_device> result:fail\n"));
    }
    EXPECT_THAT(take_calls(), IsEmpty());

    qx_modify_device(R"({"network mode": "static", "gateway": "", "original ip": "x", "dns1": "1.2",
                         "dns2": "x"})");
    EXPECT_TRUE(empty_record().u8(224, 2).matches(sent()));
    qx_modify_device(R"({"network mode": "pppoe", "change ip": "192.168.1.300"})");
    EXPECT_TRUE(empty_record().u8(224, 1).matches(sent()));
}

TEST_F(ModifyDevice, AnAddressEndsAtAZeroByteAsTheOtherTextsDo) {
    answer("QXNetSetNewDevInfoEx", 1);
    EXPECT_EQ(qx_modify_device(R"({"network mode": "static", "original ip": "1.2.3.4\u0000x",
        "change ip": "5.6.7.8\u0000", "netmask": "255.0.0.0\u00009", "gateway": "\u00001.1.1.1",
        "dns1": "9.0.0.1\u0000.2", "dns2": "9.0.0.2\u0000 ", "user": "u\u0000v"})"),
              0);
    wire expected = empty_record().text(16, "u").u8(224, 2);
    expected.raw(144, {1, 2, 3, 4, 5, 6, 7, 8, 255, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 1, 9, 0, 0, 2});
    EXPECT_TRUE(expected.matches(sent()));
}

#ifdef __linux__
// Runs the step on a stack that the test owns, and gives what the step has left there.
std::string stack_after(void (*step)()) {
    constexpr size_t kSize = 1 << 20;
    const auto stack = std::make_unique<unsigned char[]>(kSize);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, stack.get(), kSize);
    pthread_t thread;
    const auto body = [](void* run) -> void* {
        (*static_cast<void (**)()>(run))();
        return nullptr;
    };
    EXPECT_EQ(pthread_create(&thread, &attributes, body, &step), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return {reinterpret_cast<const char*>(stack.get()), kSize};
}

// Too long to fit inside a string object: the texts made of it are on the heap, and only the record
// can leave it on the stack.
constexpr char kPassword[] = "the recorder's own password, 0123456789";

TEST_F(ModifyDevice, LeavesNoPasswordBehind) {
    const std::string left = stack_after([] {
        const std::string json = std::string(R"({"password": ")") + kPassword + R"("})";
        qx_modify_device(json.c_str());
    });
    EXPECT_TRUE(empty_record().text(80, kPassword).matches(sent()));
    EXPECT_EQ(left.find(kPassword), std::string::npos);
}
#endif

}  // namespace
}  // namespace test
