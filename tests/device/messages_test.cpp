#include <iomanip>
#include <set>
#include <sstream>

#include "support/device_test.h"
#include "support/documents.h"
#include "support/record_table.h"

namespace test {
namespace {

// A payload as a test writes it down, with the offset of its "AlarmTime" if it has one.
struct payload_form {
    size_t size;
    std::string rows;
    std::optional<size_t> time;

    wire sample(uint32_t seed) const { return record_table(size, rows).sample(seed); }

    Json::Value document(const wire& record) const {
        Json::Value result = record_table(size, rows).answer(record);
        if (!time) return result;
        std::ostringstream text;
        text << std::setfill('0') << std::setw(4) << record.number_at(*time, 2);
        for (size_t i = 2; i < 7; ++i) {
            text << '-' << std::setw(2) << record.number_at(*time + i, 1);
        }
        result["AlarmTime"] = text.str();
        return result;
    }
};

const payload_form kManagement{616, R"(0 u32 Channel; 4 i32 Status; 20 u32 ProtocolType
    24 u32 Abilities; 560 u32 AbilitiesEx; 100 u32 AlarmType; 92 u32 IPCDevTypeFlag
    96 u8 MsgValidFlagIPCWeb;)",
                               8};
const payload_form kLongAlarm{616, kManagement.rows + "99 b0.1 bBoxEnable; 99 b1.1 bBoxDisplay", 8};
const payload_form kShortState{36, R"(0 u32 Channel; 4 i32 Status; 16 u32 ProtocolType
    20 u32 Abilities; 32 u32 AbilitiesEx; 28 u8 IPCDevTypeFlag;)",
                               8};
const payload_form kShortAlarm{36, kShortState.rows + "24 u32 AlarmType; 29 u8 MsgValidFlagIPCWeb",
                               8};

wire with_long_alarms(unsigned type, unsigned channels) {
    return device_info(type, channels).u8(247, 1 << 2);
}

texts message(const std::string& name, const Json::Value& document) {
    return {name + " " + styled(compact(document))};
}

// What the payload yields, without the summaries behind it.
texts converted(test_device& device, uint16_t code, const wire& payload) {
    device.send_message(code, payload);
    texts all = device.messages.take();
    if (all.size() > 1) all.resize(1);
    return all;
}

using Messages = device_test;

TEST_F(Messages, PlainRecordsOfAnyLength) {
    const struct {
        uint16_t code;
        const char* name;
        payload_form form;
    } cases[] = {
        {113, "QXNetMsgLoginForbidIP", {528, R"(4 i32 times; 8 u16 Year; 10 u8 Month; 11 u8 Day
            12 u8 Hour; 13 u8 Minute; 14 u8 Second; 16 t32 mac; 48 t480 serialNumber)"}},
        {190,
         "MsgDevStatReport",
         {616, R"(0 u32 Channel; 4 i32 Status; 16 i8 RecState
            17 i8 CurRecType; 18 i8 Schedule; 19 i8 RecEnable; 20 u32 ProtocolType; 24 u32 Abilities
            92 u32 IPCDevTypeFlag; 97 u8 InputNum; 98 u8 OutputNum; 552 u8 chnMode; 552 u8 bChnMode
            560 u32 AbilitiesEx; 564 u8 u8WirelessIpcType)",
          8}},
        {203, "MsgFtpUpgradeAlarm", {4, "0 u8 pos; 1 u8 status"}},
        {207, "MsgVideoHideAlarm", {20, "0 u32 Channel; 4 u32 Status; 16 i8 RecState", 8}},
        {212,
         "MsgRecordStatusReport",
         {32, "0 u32 Type; 12 u32 ChannelNum; 16 u8 RecordStatus; 20 u32 AllChanRecState", 4}},
        {213, "MsgHddStatusReport", {44, "0 u8 HddStatus; 4 t32 HddSN", 36}},
        {252, "MsgAlarmFishEyeIpcStat", {16, "2 u8 curStreamNum"}},
        {253, "MsgAlarmPTZIpcStat", {56, R"(4 u32 ChannelMask; 8 u32 curZoomValue; 12 u32 zoomStep
            16 u32 curFocusValue; 20 u32 focusStep; 24 u8 autoFocusState)"}},
        {255, "MsgChNameChange", {264, "4 u32 chn; 8 t256 Name"}},
        {256, "MsgDevNameChange", {264, "8 t256 Name"}},
        {257, "MsgDevParamChangeReport", {140, "4 u32 chn; 8 u32 pageType"}},
        {258, "MsgDevPreviewChangeReport", {72, R"(4 u32 chn; 8 u8 FloodLightMode
            9 u8 FloodLightValue; 10 u8 AudioAlarmSwitch; 11 u8 FlashLight; 12 u8 LineOutVolume
            13 u8 FlashFrequency; 14 u8 isDualtalkWorking)"}},
        {279, "MsgTalPCAlarmReport", {312, R"(0 u32 alluser[7/40].PreviewChannel[8]
            32 u8 alluser[7/40].UserPreview; 280 u32 PreviewCovert[8])"}},
        {286,
         "MsgCustomReportInfo",
         {768, "0 i32 structsize; 4 i32 type; 8 i32 alarmSwitch; 12 t756 s8Reserve"}},
        {615, "MsgGetRemoteParam", {1056, R"(0 t8 OldVersion; 8 t8 NewVersion; 16 t16 model
            32 t512 message; 544 t32 OldVersionEX; 576 t32 NewVersionEX)"}},
    };
    test_device& cam = logged_in(with_long_alarms(0, 2));
    for (const auto& [code, name, form] : cases) {
        for (uint32_t seed = 0; seed < 8; ++seed) {
            const wire record = form.sample(seed);
            EXPECT_EQ(converted(cam, code, joined({record, wire(9, 'x')})),
                      message(name, form.document(record)));
        }
        for (const size_t length : {size_t{0}, size_t{1}, form.size / 2 + 1}) {
            const wire record = form.sample(0).fill(length, form.size - length);
            EXPECT_EQ(converted(cam, code, wire(bytes(record.data(), record.data() + length))),
                      message(name, form.document(record)));
        }
    }
}

TEST_F(Messages, AlarmsGoByDeviceType) {
    const std::pair<uint16_t, std::string> family[] = {
        {187, "MsgPirAlarm"},       {191, "MsgMotionAlarm"},
        {192, "MsgIOAlarm"},        {215, "MsgIntelIpcPeaAlarm"},
        {216, "MsgIpcOSCAlarm"},    {218, "MsgIntelIpcPeaAreaAlarm"},
        {251, "MsgAlarmIntManage"}, {272, "MsgSoundAlarmReport"},
        {285, "MsgPWDChange"}};
    for (const unsigned type : {0, 3, 4, 5, 6}) {
        for (const bool long_form : {false, true}) {
            test_device& device =
                logged_in(long_form ? with_long_alarms(type, 2) : device_info(type, 2));
            for (const auto& [code, name] : family) {
                const wire record = kLongAlarm.sample(code);
                texts expected;
                if (type == 3 || (type == 6 && code == 251)) {
                    expected = message("MsgAlarmIntManage", kManagement.document(record));
                } else if (type == 4 || (type == 6 && code == 272)) {
                    expected =
                        message(name, (long_form ? kLongAlarm : kShortAlarm).document(record));
                }
                EXPECT_EQ(converted(device, code, record), expected) << code << ", type " << type;
            }
        }
    }
}

TEST_F(Messages, OnlyANetworkRecorderHasAShortChannelState) {
    for (uint32_t seed = 0; seed < 4; ++seed) {
        const wire record = kShortState.sample(seed);
        Json::Value nested;
        nested["Data"] = kShortState.document(record);
        EXPECT_EQ(converted(logged_in(device_info(3, 2)), 190, record),
                  message("MsgDevStatReport", nested));
        EXPECT_THAT(converted(logged_in(device_info(6, 2)), 190, record), IsEmpty());
    }
}

TEST_F(Messages, ReportsAboutAllChannels) {
    // Channels 1, 2, 40 and 254 are reported; 2, 3, 41 and 254 are on.
    wire report = wire(616).u32(0, 6).u32(28, 1 << 8).u32(52, 3U << 30).u8(552, 201);
    report.u32(4, 12).u32(60, 1 << 9).u32(84, 1 << 30);
    Json::Value states;
    Json::Value power;
    for (int channel = 0; channel < 255; ++channel) {
        report.u8(104 + channel, 255 - channel);
        states[channel]["Channel"] = power[channel]["Channel"] = channel;
        states[channel]["Status"] = +std::set{2, 3, 41, 254}.contains(channel);
        power[channel]["PowerStat"] = 255 - channel;
    }
    test_device& hybrid = logged_in(device_info(6, 255));
    EXPECT_EQ(converted(hybrid, 184, report), message("MsgChargePower", states));
    EXPECT_EQ(converted(hybrid, 274, report), message("MsgAudioReport", states));
    EXPECT_EQ(converted(hybrid, 185, report), message("MsgPowerChange", power));
    EXPECT_EQ(converted(hybrid, 189, report),
              message("MsgVLossAlarm", parsed(R"([{"ch": 1, "state": 0}, {"ch": 2, "state": 1},
                  {"ch": 40, "state": 0}, {"ch": 254, "state": 1}])")));
    EXPECT_THAT(converted(hybrid, 189, wire(616)), IsEmpty());

    test_device& small = logged_in(device_info(0, 3));
    EXPECT_EQ(converted(small, 259, report), message("MsgDevChModeReport", parsed(R"({"arrChMode":
        [{"Channel": 1, "bChnMode": 201}, {"Channel": 2, "bChnMode": 201}]})")));
    EXPECT_EQ(converted(small, 259, wire(616)),
              message("MsgDevChModeReport", parsed(R"({"arrChMode": []})")));
    EXPECT_THAT(converted(logged_in(device_info(0, 0)), 184, report), IsEmpty());
}

TEST_F(Messages, AVideoLossAsksAnyDeviceForItsStatus) {
    test_device& nvr = logged_in(device_info(3, 4));
    EXPECT_THAT(converted(nvr, 189, wire(616).u32(0, 1)), IsEmpty());
    EXPECT_EQ(last("QXNetSimpleCmd").args[0], nvr.connection());
    EXPECT_TRUE(wire(24).u32(0, 890).u32(4, 610).matches(last("QXNetSimpleCmd").record));
}

TEST_F(Messages, TheAllStatusReport) {
    const payload_form form{2220, R"(8 u32 RecordEnable; 12 u32 RecordStatus; 16 u32 MotionEnable
        20 u32 MotionStatus; 24 u32 IOEnable; 28 u32 IOStatus; 32 u32 VLossStatus; 36 u8 HddStatus[8]
        300 u8 RecordAllStatus[32]; 332 u8 FtpNewVersFlag; 335 u8 zeroChSwitch; 336 u32 AudioStatus
        344 u32 IntelligentChnStatus; 348 u32 IntelligentChnStatusExt[6]; 372 u32 IntelligentStatus
        376 u32 CameraCoverSwitch; 380 u32 CameraCoverState; 384 u32 MotionStatusExt[8]
        416 u32 IOStatusExt[8]; 448 u8 RecordAllStatusExt[8/32][32]; 704 u32 PIRStatusExt[8]
        736 u32 SmokeStatusExt[8]; 768 u8 PageIntelligentChn[128]; 896 u8 InputNum[256]
        1152 u8 OutputNum[256]; 1408 u32 PirEnable; 1412 u32 PirStatus; 1416 u8 PowerStateChange[256]
        1672 u8 PowerChargeState[256]; 1928 u32 AudioStatusExt[8]; 1960 u8 PlaybackState
        1993 u8 PageIntelligentChnExt[128]; 2124 u32 AlarmSwitch)",
                            0};
    for (const unsigned type : {3, 4, 6}) {
        const wire record = form.sample(type);
        Json::Value expected = form.document(record);
        for (const char* key : {"PageIntelligentChn", "PageIntelligentChnExt"}) {
            while (expected[key].size() < 256) expected[key].append(0);
        }
        if (type == 6) {
            expected["OldVer"] = expected["NewVer"] = expected["DevType"] = true;
            expected["VersFlag"] = expected["FtpNewVersFlag"];
        }
        EXPECT_EQ(converted(logged_in(device_info(type, 2)), 610, record),
                  message("MsgDevAllStatusReq", expected));
    }
}

TEST_F(Messages, ChannelRecordsLieAsFarApartAsTheFirstSays) {
    const record_table table(312, R"(8 u32 DevTypeL; 12 u32 DevTypeH; 16 t20 CurChnName
        36 i8 CurChnState; 37 i8 RecState; 38 i8 CurRecType; 39 i8 MDState; 40 i8 IOState
        41 i8 VLossState; 42 i8 HddState; 43 i8 MDSchedule; 44 i8 AlarmSchedule; 45 u8 ChannelNum
        46 u8 IPCDevTypeFlag; 48 u32 ProtocolType; 52 u32 Abilities; 56 t128 chnName_EX
        184 i8 chnMode; 185 u8 u8WirelessIpcType; 192 u32 AbilitiesEx; 196 u32 AbilitiesArr[8])");
    test_device& nvr = logged_in(device_info(3, 9));
    for (const size_t stride : {312, 400, 56}) {
        // The last channel's record is missing.
        wire payload(8 * stride, 0xEE);
        Json::Value expected;
        for (uint32_t channel = 0; channel < 8; ++channel) {
            bytes record = table.sample(channel).content();
            record.resize(std::min<size_t>(stride, 312));
            payload.raw(channel * stride, record);
            expected.append(table.answer(wire(312).raw(0, record)));
        }
        expected.append(table.answer(wire(312)));
        EXPECT_EQ(converted(nvr, 611, payload.u32(0, stride)),
                  message("MsgRemoteCHStatusReq", expected));
    }

    Json::Value blank;
    while (blank.size() < 9) blank.append(table.answer(wire(312)));
    for (const wire& payload : {wire(0), wire(3000, 0xFF), wire(4).u32(0, INT32_MAX)}) {
        EXPECT_EQ(converted(nvr, 611, payload), message("MsgRemoteCHStatusReq", blank));
    }
}

TEST_F(Messages, ARecorderWithoutChannelsStillSucceeds) {
    test_device& nvr = new_device();
    start_login(nvr, device_info(3, 0));
    nvr.send_status(101);
    EXPECT_THAT(converted(nvr, 611, wire(312).u32(0, 312)), IsEmpty());
    EXPECT_THAT(nvr.statuses.take(), ElementsAre(status("success")));
}

TEST_F(Messages, TextsPassUnreadAndTheRawCallbackComesLast) {
    test_device& dvr = logged_in(device_info(4, 1));
    dvr.raw.reaction = [&](const std::string& text) { dvr.messages.add(text); };
    dvr.send_message(287, "not JSON at all", 8);
    dvr.send_message(65503, "{}{}", 2);
    for (const uint16_t code : std::vector<uint16_t>{205, 206, 275, 300, 65500}) {
        dvr.send_message(code, "{}");
    }
    dvr.send_message(287, nullptr, 5);
    dvr.send_message(65503, nullptr, 5);
    EXPECT_THAT(
        dvr.messages.take(),
        ElementsAre("MsgAlarmJsonInfo not JSON", "287 not JSON", "QXSDKSwitchAlarmStatusEx {}",
                    "65503 {}", "205 {}", "206 {}", "275 {}", "300 {}", "65500 {}", "287 <null>",
                    "QXSDKSwitchAlarmStatusEx ", "65503 <null>"));
}

TEST_F(Messages, NothingIsReadWithoutAMessageCallback) {
    test_device& nvr = logged_in(device_info(3, 1));
    auto param = nvr.login_param(R"({"disable auto send msg": true})");
    param.on_message = nullptr;
    ASSERT_EQ(qx_device_login_ex(&param), 0);
    nvr.start = last("QXNetConnectionStartV1");
    nvr.send_status(101);
    take_calls();
    nvr.send_message(611, wire(312).u32(0, 312).u32(52, 1));
    nvr.send_message(189, wire(616));
    EXPECT_EQ(nvr.raw.take().size(), 2U);
    EXPECT_FALSE(qx_has_ability(nvr.handle, R"({"term": "main stream"})"));
    EXPECT_THAT(take_calls(), IsEmpty());
}

// For the sanitizers: the messages whose content names channels, with bytes no device should send.
TEST_F(Messages, NoPayloadDoesHarm) {
    const uint16_t codes[] = {184, 185, 189, 190, 191, 207, 212, 213, 251, 259, 610, 611, 65502};
    const wire noise = record_table(700, "").sample(1);
    for (const unsigned type : {3, 4, 6}) {
        for (const unsigned channels : {0, 255}) {
            test_device& device = logged_in(with_long_alarms(type, channels).u32(416, 1 << 18));
            for (const uint16_t code : codes) {
                device.send_message(code, nullptr, 700);
                device.send_message(code, noise);
            }
            EXPECT_EQ(device.raw.take().size(), 2 * std::size(codes));
        }
    }
}

// A new user looks up in docs/messages.md whatever a device makes the library say: every message
// and summary name and every status word, of any device type.
TEST_F(Messages, EveryNameAndStatusWordIsInTheDocs) {
    const std::string page = document("messages.md");
    const wire noise = record_table(2220, "").sample(1);
    std::set<std::string> heard;
    for (const unsigned type : {3, 4, 6}) {
        test_device& device = logged_in(with_long_alarms(type, 4));
        // Devices number their messages from either end, and their statuses from 0.
        for (uint32_t code = 0; code < 2048; ++code) {
            device.send_message(static_cast<uint16_t>(code), noise);
            device.send_message(static_cast<uint16_t>(UINT16_MAX - code), noise);
        }
        for (uint32_t code = 0; code < 2048; ++code) device.send_status(code);
        for (const std::string& each : device.messages.take()) {
            heard.insert(each.substr(0, each.find(' ')));
        }
        for (const std::string& each : device.statuses.take()) {
            heard.insert(parsed(each)["status"].asString());
        }
    }
    EXPECT_THAT(heard, testing::IsSupersetOf({"MsgMotionAlarm", "MsgRemoteCHStatusReq",
                                              "device reboot", "p2p mode"}));
    std::vector<std::string> missing;
    std::ranges::copy_if(heard, std::back_inserter(missing), [&](const std::string& word) {
        return page.find('`' + word + '`') == std::string::npos;
    });
    EXPECT_THAT(missing, IsEmpty()) << "missing in docs/messages.md";
}

}  // namespace
}  // namespace test
