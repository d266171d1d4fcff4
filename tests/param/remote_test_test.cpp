#include <thread>

#include "support/device_test.h"
#include "support/record_table.h"

namespace test {
namespace {

constexpr const char* kPlain = "QXNetRemoteTest";
constexpr const char* kStart = "QXNetRemoteTestEx";
constexpr const char* kStop = "QXNetRemoteTestStopEx";

constexpr size_t kAiSize = 261152;

// Sends a result from a thread that no stop waits for.
int32_t send_result(const call& test, uint16_t type, const void* data, uint32_t length) {
    int32_t result = -1;
    std::thread([&] {
        result = test.field<int32_t (*)(uint16_t, const void*, uint32_t, void*)>(32)(
            type, data, length, test.field<void*>(24));
    }).join();
    return result;
}

int32_t send_result(const call& test, uint16_t type = 303, const wire& data = wire(4)) {
    return send_result(test, type, data.size() > 0 ? data.data() : static_cast<const void*>(""),
                       data.size());
}

wire cut(const wire& record, size_t size) {
    bytes content(record.data(), record.data() + std::min<size_t>(size, record.size()));
    content.resize(size);
    return wire(content);
}

class RemoteTest : public device_test {
protected:
    void SetUp() override {
        device_test::SetUp();
        device = &logged_in();
    }

    int32_t start(uint32_t type, const std::string& json = "{}") {
        return start(type, json.c_str(), results);
    }

    int32_t start(uint32_t type, const char* json, inbox& box) {
        const auto receive = [](uint32_t code, const char* text, void* user) {
            static_cast<inbox*>(user)->add(std::to_string(code) + " " + text);
        };
        return qx_remote_test(device->handle, type, json, receive, &box);
    }

    void expect_request(uint32_t type, const std::string& json, uint32_t timeout, const wire& data,
                        const char* operation = kPlain) {
        SCOPED_TRACE(std::to_string(type) + " " + json.substr(0, 100));
        ASSERT_EQ(start(type, json), 0);
        const call made = last(operation);
        EXPECT_THAT(take_calls(), ElementsAre(operation));
        EXPECT_EQ(made.args[0], device->connection());

        wire request = wire(48).u16(0, type).u32(16, data.size()).u32(40, timeout);
        if (data.size() > 0) {
            request.pointers({8});
            EXPECT_TRUE(data.matches(made.targets.at(8)));
        }
        EXPECT_TRUE(request.pointers({24, 32}).matches(made.record));
    }

    // Every field of the table is sent over `base`, and an absent one leaves zeros.
    void expect_fields(uint32_t type, uint32_t timeout, const wire& base, const std::string& rows,
                       const char* fixed = "{}", const char* operation = kPlain) {
        const record_table table(base.size(), rows);
        for (const uint32_t seed : {2, 3}) {
            const wire sample = table.sample(seed);
            expect_request(type, compact(table.request(sample, parsed(fixed))), timeout,
                           table.overlay(base, sample), operation);
        }
        expect_request(type, fixed, timeout, base, operation);
    }

    void expect_result(uint16_t type, const wire& data, const std::string& json) {
        if (calls(kPlain).empty()) start(303);
        EXPECT_EQ(send_result(last(kPlain), type, data), 1) << type;
        EXPECT_THAT(results.take(), ElementsAre(std::to_string(type) + " " + styled(json)));
    }

    // From whole data, data that is too long, and data that ends inside a field.
    void expect_form(uint16_t type, const record_table& table, const wire& sample) {
        expect_result(type, sample, compact(table.answer(sample)));
        expect_result(type, joined({sample, wire(9, 'x')}), compact(table.answer(sample)));
        for (const size_t length : {size_t{6}, sample.size() / size_t{2} + 5}) {
            const wire part = cut(sample, length);
            if (type == 436 && length < 16) continue;
            expect_result(type, part, compact(table.answer(cut(part, sample.size()))));
        }
    }

    test_device* device = nullptr;
    inbox results;
};

TEST_F(RemoteTest, SendsEveryTypesRecordAndTimeOut) {
    const std::pair<uint32_t, uint32_t> without_data[] = {
        {303, 0},     {312, 10000}, {321, 30000}, {327, 6000},  {333, 10000}, {366, 30000},
        {367, 10000}, {403, 60000}, {420, 60000}, {425, 60000}, {438, 10000}, {626, 12000}};
    for (const auto& [type, timeout] : without_data) expect_request(type, "{}", timeout, wire(0));

    const std::string email = R"(0 u16 SSLSwitch; 2 u16 Port; 4 t36 SMTP; 40 t36 SendEmail
        112 t36 SendEmailPW; 148 u8 TestType; 149 u8 StopTest; 200 t36 RecvEmail_1
        236 t36 RecvEmail_2; 272 t36 username)";
    const std::string address(130, 'r');
    const std::string receiver = R"({"RecvEmail": ")" + address + "\"}";
    for (const uint32_t type : {301, 412, 413}) {
        expect_fields(type, 60000, wire(308).fill(76, 36, 'r').fill(164, 36, 'r'), email,
                      receiver.c_str(), type == 412 ? kStop : kStart);
    }
    expect_fields(427, 60000, wire(1044).fill(260, 128, 'r').fill(532, 128, 'r'),
                  R"(0 u16 SSLSwitch; 2 u16 Port; 4 t128 SMTP; 132 t128 SendEmail
                     388 t128 SendEmailPW; 516 u8 TestType; 517 u8 StopTest; 660 t128 RecvEmail_1
                     788 t128 RecvEmail_2; 916 t128 username)",
                  receiver.c_str(), kStart);

    expect_fields(302, 12000, wire(252), R"(0 u8 ServerAddr; 1 t36 HostName; 37 t36 UserName
        73 t36 UserPW; 110 u8 s8M807UseLoginFlag; 111 u8 s8UseDDNS; 112 u8 s8IpType
        124 t128 s8UserUrl)");
    expect_fields(323, 60000, wire(128),
                  "0 t36 FtpIpAddr; 36 i32 FtpPort; 40 t36 FtpLoginName; 76 t36 FtpLoginPwd");
    for (const uint32_t type : {309, 374}) {
        expect_fields(type, 10000, wire(20), "0 u32 HddBitmap; 4 u32 ChBitmap");
    }
    expect_fields(321, 30000, wire(504), "4 t500 RetMsgInfo", R"({"RetMsgInfo": ""})");
    expect_request(321, R"({"RetMsgInfo": {"text": "x"}})", 30000, wire(504));
    expect_request(321, R"({"RetMsgInfo": null})", 30000, wire(0));
    for (const uint32_t type : {329, 330}) {
        expect_fields(type, 10000, wire(48).u32(0, 48),
                      "4 u32 ChannelMask; 16 u32 ChannelMask_EX[8]");
    }
    expect_request(329, R"({"ChannelMask_EX": [4294967295, 2.9]})", 10000,
                   wire(48).u32(0, 48).u32(16, 0xFFFFFFFF).u32(20, 2));
    expect_request(336, "{}", 10000, wire(32));
    expect_fields(337, 10000, wire(32), "0 u8 ReqType; 1 u8 ReqSubType");
    expect_fields(365, 10000, wire(72), "8 t32 IP");
    expect_fields(421, 60000, wire(236), "0 t36 ssid; 200 t36 pskValue",
                  R"({"mac": "m", "security": "s", "rssi": 1})");
    expect_fields(422, 60000, wire(24).u32(0, 24), "4 i32 channel");
    expect_fields(710, 10000, wire(24),
                  "16 u8 alarmType; 17 u8 reportType; 18 u8 censusType; 20 u32 channel");
    EXPECT_THAT(take_log(), IsEmpty());
}

TEST_F(RemoteTest, SendsThePartThatAModeOrTypeSelects) {
    const auto maintain = [](int mode) { return wire(144).u32(0, 144).u8(4, mode); };
    expect_fields(334, 6000, maintain(0), "8 t128 caption; 136 u8 RepaireType; 137 u8 ErrorType");
    expect_fields(334, 6000, maintain(1),
                  "8 t128 caption; 136 u8 EquipMaintain; 137 u8 MaintainRes", R"({"mode": 1})");
    expect_fields(334, 6000, maintain(2), "8 u32 ChannelMask; 12 u8 type", R"({"mode": 2})");
    expect_request(334, R"({"mode": 3, "caption": "x", "type": 1})", 6000, maintain(3));

    const auto ai = [](int type) { return wire(kAiSize).u32(8, type).u8(12, 1); };
    expect_fields(436, 12000, wire(16), "8 i32 type", R"({"CtrlAlgName": "x"})");
    expect_fields(436, 12000, ai(0), "16 t8 CtrlAlgName; 24 u8 CtrlAlgEnable", R"({"subType": 1})");
    expect_fields(436, 12000, ai(1), "20 u32 modeParam[4/520].type; 24 t512 modeParam[4/520].param",
                  R"({"subType": 1, "type": 1, "modeParam": [{"isSet": 1}]})");
    expect_request(436, R"({"subType": 1, "type": 2, "alg_num": 3})", 12000, ai(2));
    expect_request(436, R"({"subType": 1, "type": -1, "algParam": "x"})", 12000, ai(-1));
    for (const auto& [given, sent] : {std::pair(3, 3), std::pair(261121, 261120)}) {
        expect_request(436,
                       R"({"subType": 1, "type": 3, "paramAlgName": "123456789", "algParam": ")" +
                           std::string(given, 'p') + "\"}",
                       12000, ai(3).u32(16, sent).text(24, "12345678").fill(32, sent, 'p'));
    }
}

TEST_F(RemoteTest, ReadsDatesAndChannels) {
    const std::tuple<std::string, int, int, int> dates[] = {{"2024-05-06 07:08:09", 2024, 5, 6},
                                                            {"2024-05", 2024, 5, 5},
                                                            {"2024", 2024, 232, 232},
                                                            {"-3-x", 0, 3, 0}};
    for (const auto& [text, year, month, day] : dates) {
        expect_request(710, R"({"startTime": ")" + text + "\"}", 10000,
                       wire(24).u16(0, year).u8(2, month).u8(3, day));
    }

    expect_request(723, "{}", 10000, wire(36, 0xFF).u32(0, 36));
    expect_request(723, R"({"channel": 40})", 10000, wire(36).u32(0, 36).u32(8, 1 << 8));
    expect_request(723, R"({"channel": 255})", 10000, wire(36).u32(0, 36).u8(35, 0x80));
    EXPECT_EQ(start(723, R"({"channel": 256})"), -1);
    EXPECT_EQ(start(723, R"({"channel": -1})"), -1);
    EXPECT_EQ(start(723, R"({"channel": 4294967297})"), -1);
    EXPECT_THAT(take_calls(), IsEmpty());
}

TEST_F(RemoteTest, UnknownTestsAreSentBlankAndRefusalsFail) {
    const std::pair<uint32_t, const char*> unknown[] = {
        {999, "{}"}, {65837, "{}"}, {436, R"({"subType": 2})"}, {436, R"({"subType": 256})"}};
    for (const auto& [type, json] : unknown) {
        EXPECT_EQ(start(type, json), 0);
        EXPECT_TRUE(wire(48).matches(last(kPlain).record)) << type;
        take_calls();
    }
    for (const int refusal : {0, -2}) {
        answer(kPlain, refusal);
        EXPECT_EQ(start(302), -1);
        EXPECT_EQ(start(999), -1);
    }
    answer(kStart, 0);
    EXPECT_EQ(start(301), -1);
    EXPECT_EQ(qx_remote_test(nullptr, 302, "{}", nullptr, nullptr), -4);
}

TEST_F(RemoteTest, StopNamesTheLatestEmailTest) {
    const auto stopped = [&] {
        EXPECT_EQ(start(412), 0);
        return last(kStop).args[2];
    };
    EXPECT_EQ(stopped(), 0U);
    start(301);
    start(427);
    EXPECT_EQ(stopped(), last(kStart).handle);
    EXPECT_EQ(stopped(), last(kStart).handle);

    // Also when the callback of an early result started it.
    on(kStart, [&](call& made) {
        if (made.field<uint16_t>(0) == 301) send_result(made);
    });
    results.reaction = [&](const std::string&) { EXPECT_EQ(start(413), 0); };
    start(301);
    EXPECT_EQ(last(kStart).field<uint16_t>(0), 413);
    EXPECT_EQ(stopped(), last(kStart).handle);
}

TEST_F(RemoteTest, ConvertsEveryResultRecord) {
    const std::tuple<std::vector<uint16_t>, size_t, const char*> forms[] = {
        {{309, 374}, 16, "2 u8 State; 1 u8 Process; 0 u8 HddNO"},
        {{321}, 504, "1 i8 ErrCode; 0 i8 InfoFlag; 4 t500 RetMsg"},
        {{337}, 512, "0 u8 MainType; 1 u8 SubType; 4 i32 RetValue"},
        {{403}, 40, "36 i32 ErrCode; 0 t36 RetMsg"},
        {{710}, 296, R"(8 i32 report[32].item; 136 i32 reportExt[32].item; 0 u8 alarmType
                        4 u32 channel; 1 u8 version)"},
        {{336}, 40, "4 u8 SplitMode; 5 u8 PreviewMode; 8 u8 ChnList[32]"},
        {{422}, 24, "4 i32 ErrorCode"},
        {{365}, 72, "4 u32 ipValid"},
        {{367}, 72, "4 i32 RetVal"},
        {{438}, 72, "4 u32 RetVal"},
        {{626}, 264, "4 i32 status"},
        {{301, 302, 303, 312, 323, 327, 329, 330, 333, 334, 412, 413, 421, 427, 999},
         504,
         "0 i32 RetVal; 4 t500 RetMsg"},
    };
    for (const auto& [types, size, rows] : forms) {
        const record_table table(size, rows);
        const wire signs(size, 0xFF);
        for (const uint16_t type : types) {
            expect_form(type, table, table.sample(2));
            expect_result(type, signs, compact(table.answer(signs)));
            if (type != 333) {
                EXPECT_EQ(send_result(last(kPlain), type, wire(0)), 0) << type;
            }
        }
    }
    for (const uint16_t type : std::vector<uint16_t>{366, 436, 723}) {
        EXPECT_EQ(send_result(last(kPlain), type, wire(0)), 0) << type;
    }
    EXPECT_EQ(send_result(last(kPlain), 420, nullptr, 236), 0);
    expect_result(333, wire(0), R"({"RetVal": 0, "RetMsg": ""})");
    expect_result(366, wire(1), "{}");
    expect_result(425, wire(0), R"({"TotalBandWidth": 0.0, "UsedBandWidth": 0.0})");
    expect_result(425, wire(17).u64(8, 1ULL << 63).u8(16, 5),
                  R"({"TotalBandWidth": 9223372036854775808.0, "UsedBandWidth": 5.0})");
}

TEST_F(RemoteTest, ConvertsAiResultsByType) {
    const char* parts[] = {
        "16 t8 CtrlAlgName; 24 u8 CtrlAlgEnable",
        "20 u32 modeParam[4/520].type; 16 u32 modeParam[4/520].isSet; 24 t512 "
        "modeParam[4/520].param",
        "16 i32 alg_num; 24 t8 statusParam[8].alg_list; 88 i32 statusParam[8].alg_status",
        "24 t8 paramAlgName; 32 t261120 algParam",
        "",
    };
    for (size_t type = 0; type < std::size(parts); ++type) {
        const record_table table(kAiSize, std::string("12 u8 subType; 8 i32 type;") + parts[type]);
        expect_form(436, table, table.sample(2).u32(8, type).u8(12, 0));
    }
    expect_result(436, wire(32, 'x').u32(8, 0).u8(12, 1), R"({"subType": 1, "type": 0})");
    expect_result(436, wire(1),
                  R"({"subType": 0, "type": 0, "CtrlAlgName": "", "CtrlAlgEnable": 0})");
}

TEST_F(RemoteTest, ListsHoldOnlyWhatTheDataDoes) {
    const record_table network(
        236, "0 t36 ssid; 36 t32 mac; 68 t128 security; 196 i32 rssi; 200 t36 pskValue");
    const wire first = network.sample(2).u32(196, -70), second = network.sample(3);
    expect_result(420, joined({first, second, wire(235)}),
                  R"({"COUNT": 2, "DATA": [)" + compact(network.answer(first)) + "," +
                      compact(network.answer(second)) + "]}");
    for (const size_t size : {0, 235}) expect_result(420, wire(size), R"({"COUNT": 0})");

    const wire sensors = joined({wire(300).u32(0, 300).raw(280, {1, 2, 3}),
                                 wire(300).u32(0, 7).raw(280, {4, 5, 200}), wire(282, 9)});
    const char* both =
        R"({"PirFlag": [1, 4], "SensitivityMode": [2, 5], "PIRTestEnable": [3, 200]})";
    expect_result(723, sensors, both);
    expect_result(723, cut(sensors, 583), both);
    expect_result(723, cut(sensors, 2), "{}");
    for (const int step : {0, -300, 1, 282}) expect_result(723, wire(sensors).u32(0, step), "{}");
    expect_result(723, wire(sensors).u32(0, 283), R"({"PirFlag": [1, 0, 9],
        "SensitivityMode": [2, 0, 9], "PIRTestEnable": [3, 0, 9]})");
}

TEST_F(RemoteTest, ResultsGoToTheLatestCallback) {
    start(303);
    const call first = last(kPlain);
    inbox later;
    EXPECT_EQ(start(312, "{", later), -3);
    EXPECT_EQ(start(312, nullptr, later), -3);
    send_result(first);
    EXPECT_EQ(results.take().size(), 1U);

    start(312, "{}", later);
    send_result(first);
    EXPECT_EQ(later.take().size(), 1U);

    EXPECT_EQ(qx_remote_test(device->handle, 312, "{}", nullptr, nullptr), 0);
    EXPECT_EQ(send_result(first), 1);
    EXPECT_THAT(results.take(), IsEmpty());
    EXPECT_THAT(later.take(), IsEmpty());
}

TEST_F(RemoteTest, CallbackAndUserValueChangeAsOnePair) {
    static int users[2];
    const RemoteTestJsonCallback callbacks[] = {
        [](uint32_t, const char*, void* user) { EXPECT_EQ(user, &users[0]); },
        [](uint32_t, const char*, void* user) { EXPECT_EQ(user, &users[1]); }};
    simulate();
    for (int i = 0; i < 500; ++i) {
        qx_remote_test(device->handle, 303, "{}", callbacks[i % 2], &users[i % 2]);
    }
    start(367);
    EXPECT_EQ(results.take_with("367 ").back(), "367 " + styled(R"({"RetVal": 0})"));
}

TEST_F(RemoteTest, DestructionWaitsForAResultAndNoneFollowsIt) {
    start(301);
    const call test = last(kStart);
    event entered, leave;
    std::atomic<bool> left = false;
    results.reaction = [&](const std::string& text) {
        if (!text.starts_with("301")) return;
        entered.set();
        leave.wait();
        left = true;
    };
    std::thread delivery([&] { send_result(test, 301); });
    entered.wait();

    std::thread destruction([&] {
        qx_destroy_device(device->handle);
        EXPECT_TRUE(left);
    });
    while (send_result(test) != 0) std::this_thread::yield();
    leave.set();
    delivery.join();
    destruction.join();
    device->handle = nullptr;
    results.take();

    // Nor does it reach a device that has taken the first one's place.
    device = &logged_in();
    start(303);
    EXPECT_EQ(send_result(test), 0);
    EXPECT_THAT(results.take(), IsEmpty());
}

TEST_F(RemoteTest, CallbackMayDestroyTheDeviceBeforeTheStartHasReturned) {
    results.reaction = [&](const std::string&) {
        qx_destroy_device(std::exchange(device->handle, nullptr));
    };
    on(kStart, [](call& made) {
        EXPECT_EQ(send<int32_t>(made, 32, 24, uint16_t{301}, static_cast<const void*>("x"), 1U), 1);
        EXPECT_EQ(send_result(made), 0);
        made.result = 1;
    });
    EXPECT_EQ(start(301), 0);
    EXPECT_EQ(results.take().size(), 1U);
}

}  // namespace
}  // namespace test
