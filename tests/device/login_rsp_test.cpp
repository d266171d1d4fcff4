#include <set>

#include "support/device_test.h"
#include "support/record_table.h"

namespace test {
namespace {

const std::string kRows = R"(
    0 u32 LowType; 4 u32 HighType; 8 t36 DevVer; 44 t36 DeviceName; 80 t36 MacAddr
    116 u32 DeviceID; 120 u32 UserSetRight; 124 u32 PreviewChannel; 128 u32 PlayBackChannel
    132 u32 BackupChannel; 136 u32 PtzControlChannel; 140 u8 UserPreview; 141 u8 UserPlayBack
    142 u8 UserBackup; 143 u8 UserPtzControl; 160 u32 UserKey; 164 u16 TotalFPS; 166 u8 ChannelNum
    167 u8 VideoFormat; 168 u8 AlarmInNum; 169 u8 AlarmOutNum; 170 u8 AIAnalyzeCap
    171 u8 AIAnalyzeChannels; 172 u8 SerialNum; 173 u8 ISAdmin; 174 u8 AudioNum
    175 u8 ResolutioFrameFix; 176 u8 PreviewOff; 177 u8 VideoCoverNum; 178 u8 SupportSpot
    179 u8 SubStreamMin; 180 u8 SubStreamMax; 181 u8 PlatformSupport; 182 u16 ChnInfoSize
    184 u8 SubStreamRestrict; 185 u8 DualtalkShowTag; 186 u8 RouterShowTag; 187 u8 LANShowTag
    188 u32 PlatFormShowTag; 192 t24 ProductName; 216 u32 PlatFormSwitch
    220 u8 VideoActivateSwitch; 221 u8 MotionMode; 222 u8 ResolutionMode; 223 u8 HidePhonePage
    224 u8 UpgradeType; 225 u8 ElecLockFlag; 226 u16 TotalFPS_960; 228 b0.1 WifiStatus
    228 b1.1 RtspPageEnable; 228 b2.1 FtpPageFlag; 228 b3.1 c32PasswordFlag
    228 b4.1 KestoDevStatusFlag; 228 b5.1 FileSystemFlag; 228 b6.1 BrimleP2pUidFlag
    228 b7.1 EmailFlagSwitch; 229 b0.1 EmailScheduleFlag; 229 b1.1 PtzHiddenFlag
    229 b2.1 c3GFlagSwitch; 229 b3.1 c3GFlag; 229 b4.1 RecordTypeFlag; 229 b5.1 SystemIDCtrl
    229 b6.1 FtpPcSendFlag; 229 b7.1 CloudStorageFlag; 230 b0.1 AutoMaintenance
    230 b1.4 CloudSGSerSwitch; 230 b5.1 ShieldColorSetFlag; 230 b6.1 IntelligentAnalysis
    230 b7.1 RemoteUpgradeMode; 231 b0.4 CloudeSGType; 231 b4.1 CloudeStorageMode; 231 b5.1 VBRFlag
    231 b6.1 RemoteFtpUpgradeSupport; 231 b7.1 MainStreamMutex; 232 b0.1 NewAapterZNParamFlag
    232 b1.1 PtzSupported; 232 b2.2 PasswordSwitch; 232 b4.2 NvrFlag; 232 b6.1 MaintainUserEnabled
    233 u8 MaxPOENum; 234 u8 UiType; 235 u8 ChipNum; 236 u32 ProtocolType; 240 b5.1 showVersionFlag
    240 b7.1 pppoeFlag; 244 b0.4 hybirdDVRFlag; 244 b5.1 customProtolFlag; 245 u8 AnalogChNum
    247 b1.1 ZeroChFlag; 247 b2.1 GetAlarmChns; 247 b3.1 CoaxialFlag; 247 b4.4 eSATAEnabled
    248 t35 p2pId; 283 u8 PushType; 286 u8 RemoteSearchLogFlag; 287 b1.1 HkDomeFlag
    287 b4.1 NewEmailTest; 287 b5.1 UserNameFlag; 288 u32 PreviewChannel_EX[8]
    320 u32 PlayBackChannel_EX[8]; 352 u32 BackupChannel_EX[8]; 384 u32 PtzControlChannel_Ex[8]
    416 u32 PageControl; 420 u8 FishEye.isFishEye; 421 u8 FishEye.isSupportHard_dec
    422 u8 FishEye.curShowMode; 423 u8 FishEye.curStreamNum; 424 u8 FishEye.fishEyeflag
    430 u8 PreviewNum; 431 u8 DefualtStream; 432 u32 PageControl2
    436 u32 autoFocus.mixZoomPosition; 440 u32 autoFocus.maxZoomPosition
    444 u32 autoFocus.mixFocusPosition; 448 u32 autoFocus.maxFocusPosition
    452 u8 autoFocus.PTZVersion; 460 b0.1 WizardFlag; 461 u8 PirAreaMode; 462 u8 TalkMode
    464 u32 ControlBit; 500 u32 ControlBit2; 508 u32 ClientAutoLogoutTime
    512 u8 MaxCloudVideoUploadNum; 513 u8 UserId; 516 u32 PreviewCovert[8]; 548 u32 PushInfoType
    552 u32 ControlBitArray[8]; 584 u32 SupportEncAbility; 588 t36 DeviceType; 624 t96 SerialNumber
    720 u8 MaxCloudPictureUploadNum; 721 u8 MaxFtpVideoUploadNum; 722 u8 MaxFtpPictureUploadNum
    724 u32 sys_channel_num; 728 u32 SupportedModifIpcNetmode; 736 t128 DeviceName2
    864 u32 mobileRemoteSettingProtocol; 868 u32 SupportRecordTypes
)";

class LoginResponse : public device_test {
protected:
    std::string response_to(const wire& info) {
        std::string text(8192, '?');
        EXPECT_EQ(qx_get_login_rsp(logged_in(info).handle, text.data(), 8192), 0);
        return text.c_str();
    }
};

TEST_F(LoginResponse, HasEveryField) {
    const record_table table(
        1232,
        kRows + "872 u32 https_port; 876 t16 http_api_version; 892 u8 support_http_api_config_net");
    // Enough samples to tell each one-bit field from its neighbours.
    for (uint32_t seed = 0; seed < 16; ++seed) {
        const wire info = table.sample(seed).u8(234, 200 + seed);
        EXPECT_EQ(response_to(info), styled(compact(table.answer(info)))) << seed;
    }
}

TEST_F(LoginResponse, HidesRubbishAndTheNewestInterfaceType) {
    const record_table table(1232, kRows);
    for (const int first : {0, +' ', +'-', 0xC3}) {
        const wire info = table.sample(2).u8(234, 52).u8(248, first).text(876, "x1").u8(876, first);
        Json::Value expected = table.answer(info);
        expected["p2pId"] = "";
        expected["UiType"] = 50;
        expected["UI52Type"] = true;
        EXPECT_EQ(response_to(info), styled(compact(expected))) << first;
    }
}

TEST_F(LoginResponse, TheLongestFitsThePromisedBuffer) {
    // Every number is at its widest, and every character of a text takes six.
    EXPECT_NE(response_to(wire(1232, 0xFF)
                              .fill(8, 108, 1)
                              .fill(192, 24, 1)
                              .fill(248, 35, 1)
                              .fill(588, 132, 1)
                              .fill(736, 128, 1)
                              .fill(876, 16, 1)
                              .text(248, "a")
                              .text(876, "a")
                              .u8(234, 52)),
              "");
}

TEST_F(LoginResponse, IsWrittenWholeOrNotAtAll) {
    const std::string whole = response_to(device_info(0, 4));
    const auto length = static_cast<int32_t>(whole.size());
    const device_handle cam = logged_in(device_info(0, 4)).handle;
    std::string buffer(whole.size() + 2, '?');
    EXPECT_EQ(qx_get_login_rsp(cam, buffer.data(), length), -6);
    EXPECT_EQ(qx_get_login_rsp(cam, buffer.data(), -1), -6);
    EXPECT_EQ(qx_get_login_rsp(cam, nullptr, length + 1), -6);
    EXPECT_EQ(buffer, std::string(whole.size() + 2, '?'));
    EXPECT_EQ(qx_get_login_rsp(cam, buffer.data(), length + 1), 0);
    EXPECT_EQ(buffer, whole + '\0' + '?');
}

TEST_F(LoginResponse, GivesTheDevicesFacts) {
    const auto facts = [](device_handle device) {
        return std::vector{qx_get_device_type(device), qx_get_channel_number(device),
                           qx_get_analogy_channel_number(device)};
    };
    EXPECT_THAT(facts(nullptr), ElementsAre(-1, -1, -1));
    EXPECT_THAT(facts(new_device().handle), ElementsAre(0, 0, 0));
    EXPECT_THAT(facts(logged_in(wire(1232).u32(4, 0xFFFFFCFF).u8(166, 255).u8(245, 130)).handle),
                ElementsAre(12, 255, 130));
}

using terms = std::set<std::string>;

const terms kStreams = {"main stream", "sub stream", "mobile stream"};

terms operator+(terms all, const terms& more) {
    all.insert(more.begin(), more.end());
    return all;
}

terms granted(bool (*has)(device_handle, const char*), const terms& asked,
              const test_device& device, int64_t channel) {
    terms found;
    for (const std::string& term : asked) {
        const std::string json =
            R"({"term": ")" + term + R"(", "channel": )" + std::to_string(channel) + "}";
        if (has(device.handle, json.c_str())) found.insert(term);
    }
    return found;
}

terms abilities(const test_device& device, int64_t channel = 0) {
    static const terms all = kStreams + terms{"ptz",
                                              "talk to device",
                                              "talk to device analogue audio",
                                              "talk to channel half duplex",
                                              "talk to channel full duplex",
                                              "fisheye",
                                              "reverse playback",
                                              "human face alarm",
                                              "human face param",
                                              "dropbox",
                                              "new ptz",
                                              "device wireless",
                                              "channel wireless",
                                              "json hdd",
                                              "new record search",
                                              "new record download",
                                              "PTZ",
                                              ""};
    return granted(qx_has_ability, all, device, channel);
}

using Ability = device_test;

TEST_F(Ability, ComesFromTheLoginResponseByDeviceType) {
    const auto info = [] { return device_info(0, 1); };
    const terms half = {"talk to channel half duplex"};
    const terms full = {"talk to channel full duplex"};
    const struct {
        wire info;
        terms of_all;     // what the record adds for every type,
        terms of_dvr;     // for type 4 alone,
        terms of_others;  // and for every type but 4
        std::string lost_by_dvr;
    } cases[] = {
        {info()},
        {info().u32(432, 1 << 6), {}, {}, {}, "mobile stream"},
        {info().u8(229, 1 << 1), {}, {}, {}, "ptz"},
        {info().u8(185, 2), {"talk to device"}},
        {info().u8(185, 1).u8(462, 4), {"talk to device", "talk to device analogue audio"}},
        {info().u8(462, 4)},
        {info().u8(462, 1), {}, half},
        {info().u8(462, 2), {}, full},
        {info().u8(462, 3), {}, half + full},
        {info().u8(462, 7)},
        {info().u8(420, 2), {}, {"fisheye"}},
        {info().u8(452, 2), {}, {"new ptz"}},
        {info().u32(500, 1 << 1), {"reverse playback"}},
        {info().u32(500, 1 << 3), {"device wireless"}},
        {info().u32(500, 1 << 7), {"new record search"}},
        {info().u32(500, 1 << 8), {"new record download"}},
        {info().u32(552, 1 << 6), {}, {}, {"human face alarm"}},
        {info().u32(552, 1 << 7), {}, {}, {"human face param"}},
        {info().u32(552, 1 << 24), {}, {}, {"json hdd"}},
        {info().u32(576, 1), {}, {}, {"dropbox"}},
    };
    for (const auto& c : cases) {
        for (const unsigned type : {0, 3, 4, 5, 6}) {
            terms expected = c.of_all + (type == 4 ? c.of_dvr + terms{"ptz"} : c.of_others);
            if (type != 3 && type != 6) expected = expected + kStreams;
            if (type == 4) expected.erase(c.lost_by_dvr);
            EXPECT_EQ(abilities(logged_in(wire(c.info).u8(5, type))), expected)
                << "case " << &c - cases << ", type " << type;
        }
    }
    EXPECT_EQ(abilities(new_device()), kStreams);
    EXPECT_THAT(abilities(logged_in(), 256), IsEmpty());
    EXPECT_THAT(abilities(logged_in(), 4294967296), IsEmpty()) << "channel 0 by its low bits";
}

TEST_F(Ability, OfARecordersChannelComesFromItsChannelRecord) {
    const std::map<unsigned, std::string> bits = {{0, "main stream"},
                                                  {1, "sub stream"},
                                                  {2, "mobile stream"},
                                                  {10, "ptz"},
                                                  {19, "fisheye"},
                                                  {25, "channel wireless"},
                                                  {28, "talk to channel half duplex"},
                                                  {29, "talk to channel full duplex"}};
    std::vector<wire> channels;
    for (unsigned bit = 0; bit < 32; ++bit) {
        channels.push_back(wire(312).u32(0, 312).u32(52, 1U << bit));
    }
    channels.push_back(wire(312, 0xFF));  // one more than the device has
    for (const unsigned type : {0, 3, 4, 6}) {
        test_device& device = logged_in(device_info(type, 32));
        const terms before = abilities(device);
        device.send_message(611, joined(channels));
        for (unsigned channel = 0; channel <= 32; ++channel) {
            const bool counts = type == 3 || type == 6 ? bits.contains(channel) : channel == 25;
            EXPECT_EQ(abilities(device, channel),
                      counts ? before + terms{bits.at(channel)} : before)
                << "type " << type << ", channel " << channel;
        }
        qx_device_logout(device.handle);
        EXPECT_EQ(abilities(device, 25), before);
    }
}

TEST_F(Ability, ADvrTellsOfFacesInItsLastAllStatusReport) {
    test_device& dvr = logged_in(device_info(4, 1));
    test_device& nvr = logged_in(device_info(3, 1));
    const std::pair<uint32_t, bool> cases[] = {{0x80, true}, {~0x180U, false}, {0x100, true}};
    for (const auto& [word, faces] : cases) {
        for (const auto* device : {&dvr, &nvr}) {
            device->send_message(610, wire(2220).u32(340, word));
        }
        EXPECT_EQ(abilities(dvr).contains("human face alarm"), faces) << word;
        EXPECT_THAT(abilities(nvr), IsEmpty());
    }
    dvr.send_status(101);
    EXPECT_FALSE(abilities(dvr).contains("human face alarm"));
}

TEST_F(Ability, OfAJsonDeviceComesFromItsCapabilityMessage) {
    const std::pair<std::string, terms> cases[] = {
        {R"({"talkback": "TalkHalf"})", {"talk to device"}},
        {R"({"talkback": "TalkFull"})", {"talk to device"}},
        {R"({"talkback": "talkfull"})", {}},
        {R"({"support_playback_new_rec_detail": true})", {"new record search"}},
        {R"({"support_playback_new_rec_file_download": 1})", {"new record download"}},
        {R"({"support_ai_pic_report": true})", {"human face alarm"}},
        {R"({"device_preview_AI_item": 0})", {"human face alarm"}},
        {R"({"device_preview_AI_item": ""})", {"human face alarm"}},
        {R"({"device_preview_AI_item": {}})", {}},
        {R"({"device_preview_AI_item": ["face"]})", {"human face alarm"}},
        {R"({"device_preview_AI_item": [], "support_ai_pic_report": false})", {}},
    };
    for (const uint32_t login : {151, 152}) {
        for (const auto& [data, expected] : cases) {
            // Its login response, which grants everything, does not count.
            test_device& device = logged_in(wire(1232, 0xFF).u8(462, 4), login);
            device.send_message(65500, R"({"data": )" + data + "}");
            device.send_message(65500, "{ broken");
            EXPECT_EQ(abilities(device), expected) << data;

            device.send_message(65500, "{}");
            EXPECT_EQ(abilities(device), expected.contains("talk to device") ? expected : terms{});
            EXPECT_THAT(device.messages.take(), IsEmpty());
        }
    }
}

TEST_F(Ability, OfAJsonDevicesChannelComesFromItsChannelList) {
    const std::pair<const char*, const char*> words[] = {
        {"Mainstream", "main stream"},
        {"Substream", "sub stream"},
        {"Mobilestream", "mobile stream"},
        {"TalkHalf", "talk to channel half duplex"},
        {"TalkFull", "talk to channel full duplex"},
        {"Ptz", "ptz"},
        {"NewPtz", "new ptz"},
        {"Fisheye", "fisheye"}};
    Json::Value list;
    for (Json::ArrayIndex channel = 0; channel < 300; ++channel) {
        Json::Value& item = list["data"]["channel_param"]["items"][channel];
        item["channel"] = "CH" + std::to_string(channel);
        item["ability"].append("ptz");
        item["ability"].append(words[channel % 8].first);
    }
    test_device& device = logged_in(device_info(3, 16), 152);
    device.send_message(65501, compact(list));
    for (unsigned channel = 0; channel < 256; ++channel) {
        EXPECT_THAT(abilities(device, channel), ElementsAre(words[channel % 8].second)) << channel;
    }
    EXPECT_THAT(abilities(device, 256), IsEmpty());

    device.send_message(65502, R"({"data": {"alarm_list": [{"channel_alarm": [
        {"channel": "CH1", "camera_connect_status": {"ability": ["Fisheye"]}}]}]}})");
    EXPECT_THAT(abilities(device, 1), ElementsAre("fisheye", "sub stream"));
    EXPECT_THAT(device.messages.take(), IsEmpty());

    device.send_status(152);
    EXPECT_THAT(abilities(device, 1), IsEmpty());
    start_login(device, device_info(0, 1));
    EXPECT_THAT(abilities(device), IsEmpty()) << "the mode lasts until a login succeeds";
    device.send_status(101);
    EXPECT_EQ(abilities(device), kStreams);
}

using Authority = device_test;

TEST_F(Authority, IsOneBitPerTermAndChannel) {
    const struct {
        const char* term;
        size_t first, further;
    } rows[] = {{"preview", 124, 288},
                {"remote playback", 128, 320},
                {"download", 132, 352},
                {"ptz", 136, 384}};
    const terms all = {"preview", "remote playback", "download", "ptz", "Preview"};
    for (const uint32_t login : {101, 151}) {
        for (const auto& row : rows) {
            wire info = device_info(3, 4).u32(row.first, 0x80000020).u32(row.further, 0x101);
            info.u32(row.further + 4, 1).u32(row.further + 24, 1U << 31).u32(row.further + 28, 1);
            const test_device& device = logged_in(info, login);
            const std::set<int> allowed = {5, 31, 32, 40, 64, 255};
            for (int channel = -1; channel <= 256; ++channel) {
                EXPECT_EQ(granted(qx_has_authority, all, device, channel),
                          allowed.contains(channel) ? terms{row.term} : terms{})
                    << channel;
            }
            EXPECT_THAT(granted(qx_has_authority, all, device, 4294967301), IsEmpty())
                << "channel 5 by its low bits";
        }
    }
}

TEST_F(Authority, LikeAnAbilityNeedsADeviceAndAQuestion) {
    const device_handle dvr = logged_in(device_info(4, 1).u32(136, 1)).handle;
    for (const auto has : {qx_has_authority, qx_has_ability}) {
        EXPECT_TRUE(has(dvr, R"({"term": "ptz"})"));
        EXPECT_FALSE(has(nullptr, R"({"term": "ptz"})"));
        for (const char* json : {R"({"term": "ptz")", R"({"term": ["ptz"]})", "[]"}) {
            EXPECT_FALSE(has(dvr, json)) << json;
        }
        EXPECT_FALSE(has(dvr, nullptr));
    }
    EXPECT_THAT(take_log(), IsEmpty());
}

}  // namespace
}  // namespace test
