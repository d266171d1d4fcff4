#include "device/login_rsp.h"

#include <utility>

#include "common/layout.h"
#include "common/text.h"
#include "common/words.h"
#include "device/channel_info.h"
#include "device/connection.h"

namespace qx {
namespace {

// Devices leave rubbish in the text fields that they do not use.
bool is_identifier(std::string_view text) {
    return !text.empty() && is_alnum_char(text.front());
}

Json::Value identifier(byte_view field) {
    const std::string_view text = until_zero(as_text(field));
    return json::string_of(is_identifier(text) ? text : "");
}

constexpr field fisheye_fields[] = {
    u8(0, "isFishEye"),    u8(1, "isSupportHard_dec"), u8(2, "curShowMode"),
    u8(3, "curStreamNum"), u8(4, "fishEyeflag"),
};

constexpr field auto_focus_fields[] = {
    u32(0, "mixZoomPosition"),   u32(4, "maxZoomPosition"), u32(8, "mixFocusPosition"),
    u32(12, "maxFocusPosition"), u8(16, "PTZVersion"),
};

constexpr field login_rsp_fields[] = {
    u32(0, "LowType"),
    u32(4, "HighType"),
    text(8, 36, "DevVer"),
    text(44, 36, "DeviceName"),
    text(80, 36, "MacAddr"),
    u32(116, "DeviceID"),
    u32(120, "UserSetRight"),
    u32(124, "PreviewChannel"),
    u32(128, "PlayBackChannel"),
    u32(132, "BackupChannel"),
    u32(136, "PtzControlChannel"),
    u8(140, "UserPreview"),
    u8(141, "UserPlayBack"),
    u8(142, "UserBackup"),
    u8(143, "UserPtzControl"),
    u32(160, "UserKey"),
    u16(164, "TotalFPS"),
    u8(166, "ChannelNum"),
    u8(167, "VideoFormat"),
    u8(168, "AlarmInNum"),
    u8(169, "AlarmOutNum"),
    u8(170, "AIAnalyzeCap"),
    u8(171, "AIAnalyzeChannels"),
    u8(172, "SerialNum"),
    u8(173, "ISAdmin"),
    u8(174, "AudioNum"),
    u8(175, "ResolutioFrameFix"),
    u8(176, "PreviewOff"),
    u8(177, "VideoCoverNum"),
    u8(178, "SupportSpot"),
    u8(179, "SubStreamMin"),
    u8(180, "SubStreamMax"),
    u8(181, "PlatformSupport"),
    u16(182, "ChnInfoSize"),
    u8(184, "SubStreamRestrict"),
    u8(185, "DualtalkShowTag"),
    u8(186, "RouterShowTag"),
    u8(187, "LANShowTag"),
    u32(188, "PlatFormShowTag"),
    text(192, 24, "ProductName"),
    u32(216, "PlatFormSwitch"),
    u8(220, "VideoActivateSwitch"),
    u8(221, "MotionMode"),
    u8(222, "ResolutionMode"),
    u8(223, "HidePhonePage"),
    u8(224, "UpgradeType"),
    u8(225, "ElecLockFlag"),
    u16(226, "TotalFPS_960"),
    bits(228, 0, 1, "WifiStatus"),
    bits(228, 1, 1, "RtspPageEnable"),
    bits(228, 2, 1, "FtpPageFlag"),
    bits(228, 3, 1, "c32PasswordFlag"),
    bits(228, 4, 1, "KestoDevStatusFlag"),
    bits(228, 5, 1, "FileSystemFlag"),
    bits(228, 6, 1, "BrimleP2pUidFlag"),
    bits(228, 7, 1, "EmailFlagSwitch"),
    bits(229, 0, 1, "EmailScheduleFlag"),
    bits(229, 1, 1, "PtzHiddenFlag"),
    bits(229, 2, 1, "c3GFlagSwitch"),
    bits(229, 3, 1, "c3GFlag"),
    bits(229, 4, 1, "RecordTypeFlag"),
    bits(229, 5, 1, "SystemIDCtrl"),
    bits(229, 6, 1, "FtpPcSendFlag"),
    bits(229, 7, 1, "CloudStorageFlag"),
    bits(230, 0, 1, "AutoMaintenance"),
    bits(230, 1, 4, "CloudSGSerSwitch"),
    bits(230, 5, 1, "ShieldColorSetFlag"),
    bits(230, 6, 1, "IntelligentAnalysis"),
    bits(230, 7, 1, "RemoteUpgradeMode"),
    bits(231, 0, 4, "CloudeSGType"),
    bits(231, 4, 1, "CloudeStorageMode"),
    bits(231, 5, 1, "VBRFlag"),
    bits(231, 6, 1, "RemoteFtpUpgradeSupport"),
    bits(231, 7, 1, "MainStreamMutex"),
    bits(232, 0, 1, "NewAapterZNParamFlag"),
    bits(232, 1, 1, "PtzSupported"),
    bits(232, 2, 2, "PasswordSwitch"),
    bits(232, 4, 2, "NvrFlag"),
    bits(232, 6, 1, "MaintainUserEnabled"),
    u8(233, "MaxPOENum"),
    u8(234, "UiType"),
    u8(235, "ChipNum"),
    u32(236, "ProtocolType"),
    bits(240, 5, 1, "showVersionFlag"),
    bits(240, 7, 1, "pppoeFlag"),
    bits(244, 0, 4, "hybirdDVRFlag"),
    bits(244, 5, 1, "customProtolFlag"),
    u8(245, "AnalogChNum"),
    bits(247, 1, 1, "ZeroChFlag"),
    bits(247, 2, 1, "GetAlarmChns"),
    bits(247, 3, 1, "CoaxialFlag"),
    bits(247, 4, 4, "eSATAEnabled"),
    formatted(248, 35, "p2pId", identifier),
    u8(283, "PushType"),
    u8(286, "RemoteSearchLogFlag"),
    bits(287, 1, 1, "HkDomeFlag"),
    bits(287, 4, 1, "NewEmailTest"),
    bits(287, 5, 1, "UserNameFlag"),
    u32(288, "PreviewChannel_EX").array(8),
    u32(320, "PlayBackChannel_EX").array(8),
    u32(352, "BackupChannel_EX").array(8),
    u32(384, "PtzControlChannel_Ex").array(8),
    u32(416, "PageControl"),
    object(420, "FishEye", fisheye_fields),
    u8(430, "PreviewNum"),
    u8(431, "DefualtStream"),
    u32(432, "PageControl2"),
    object(436, "autoFocus", auto_focus_fields),
    bits(460, 0, 1, "WizardFlag"),
    u8(461, "PirAreaMode"),
    u8(462, "TalkMode"),
    u32(464, "ControlBit"),
    u32(500, "ControlBit2"),
    u32(508, "ClientAutoLogoutTime"),
    u8(512, "MaxCloudVideoUploadNum"),
    u8(513, "UserId"),
    u32(516, "PreviewCovert").array(8),
    u32(548, "PushInfoType"),
    u32(552, "ControlBitArray").array(8),
    u32(584, "SupportEncAbility"),
    text(588, 36, "DeviceType"),
    text(624, 96, "SerialNumber"),
    u8(720, "MaxCloudPictureUploadNum"),
    u8(721, "MaxFtpVideoUploadNum"),
    u8(722, "MaxFtpPictureUploadNum"),
    u32(724, "sys_channel_num"),
    u32(728, "SupportedModifIpcNetmode"),
    text(736, 128, "DeviceName2"),
    u32(864, "mobileRemoteSettingProtocol"),
    u32(868, "SupportRecordTypes"),
};
constexpr layout login_rsp_layout{sizeof(login_rsp_record), login_rsp_fields};

constexpr field http_api_fields[] = {
    u32(872, "https_port"),
    text(876, 16, "http_api_version"),
    u8(892, "support_http_api_config_net"),
};
constexpr layout http_api_layout{sizeof(login_rsp_record), http_api_fields};

constexpr field kControlBit2 = login_rsp_layout["ControlBit2"];
constexpr size_t kReverseBit = 1;
constexpr field kCapabilities = login_rsp_layout["ControlBitArray"];
constexpr field kPlaybackSpeedLevel = u8(282, "speed level");

// What the ability terms are asked of: one channel of a device.
class subject {
public:
    subject(const connection_state& state, size_t channel)
        : state_(state), channel_(channel), info_(state.channel_info(channel)) {}

    const json_ability_table& device() const { return state_.json_abilities; }
    const json_ability_table::channel& channel() const { return device().channels[channel_]; }

    uint64_t get(const field& of_login_rsp) const { return of_login_rsp.get(state_.login_rsp); }
    uint64_t talk_mode() const { return get(login_rsp_layout["TalkMode"]); }
    bool talks() const { return get(login_rsp_layout["DualtalkShowTag"]) != 0; }
    bool control_bit(size_t n) const { return bit(get(kControlBit2), n); }
    bool channel_bit(size_t n) const { return bit(channel_info_layout["Abilities"].get(info_), n); }
    bool is_dvr() const { return state_.facts.type == kDeviceTypeDvr; }
    bool capability(size_t n) const { return !is_dvr() && bit(get(kCapabilities[n / 32]), n % 32); }
    bool reports_faces() const { return is_dvr() ? state_.all_status_shows_faces : capability(6); }

    // For the abilities that a recorder of cameras gives channel by channel.
    bool by_type(size_t ability_bit, bool of_dvr, bool of_others) const {
        if (state_.facts.has_camera_channels()) return channel_bit(ability_bit);
        return is_dvr() ? of_dvr : of_others;
    }

private:
    const connection_state& state_;
    size_t channel_;
    channel_info_record info_;
};

struct ability {
    bool (*by_json)(const subject&);
    bool (*by_login_rsp)(const subject&);
};

constexpr bool never(const subject&) {
    return false;
}

constexpr field kPageControl2 = login_rsp_layout["PageControl2"];
constexpr field kPtzHidden = login_rsp_layout["PtzHiddenFlag"];
constexpr field kIsFishEye = login_rsp_layout["FishEye"].member("isFishEye");
constexpr field kPtzVersion = login_rsp_layout["autoFocus"].member("PTZVersion");

// clang-format off
constexpr word<ability> ability_terms[] = {
    {"main stream",
     {[](const subject& s) { return s.channel().main_stream; },
      [](const subject& s) { return s.by_type(0, true, true); }}},
    {"sub stream",
     {[](const subject& s) { return s.channel().sub_stream; },
      [](const subject& s) { return s.by_type(1, true, true); }}},
    {"mobile stream",
     {[](const subject& s) { return s.channel().mobile_stream; },
      [](const subject& s) { return s.by_type(2, !bit(s.get(kPageControl2), 6), true); }}},
    {"ptz",
     {[](const subject& s) { return s.channel().ptz; },
      [](const subject& s) { return s.by_type(10, s.get(kPtzHidden) == 0, false); }}},
    {"talk to device",
     {[](const subject& s) { return s.device().talk_half || s.device().talk_full; },
      [](const subject& s) { return s.talks(); }}},
    {"talk to device analogue audio",
     {never, [](const subject& s) { return s.talks() && s.talk_mode() == 4; }}},
    {"talk to channel half duplex",
     {[](const subject& s) { return s.channel().talk_half; },
      [](const subject& s) { return s.by_type(28, s.talk_mode() == 1 || s.talk_mode() == 3, false); }}},
    {"talk to channel full duplex",
     {[](const subject& s) { return s.channel().talk_full; },
      [](const subject& s) { return s.by_type(29, s.talk_mode() == 2 || s.talk_mode() == 3, false); }}},
    {"fisheye",
     {[](const subject& s) { return s.channel().fisheye; },
      [](const subject& s) { return s.by_type(19, s.get(kIsFishEye) != 0, false); }}},
    {"reverse playback", {never, [](const subject& s) { return s.control_bit(kReverseBit); }}},
    {"human face alarm",
     {[](const subject& s) { return s.device().ai_picture_report; },
      [](const subject& s) { return s.reports_faces(); }}},
    {"human face param", {never, [](const subject& s) { return s.capability(7); }}},
    {"dropbox", {never, [](const subject& s) { return s.capability(192); }}},
    {"new ptz",
     {[](const subject& s) { return s.channel().new_ptz; },
      [](const subject& s) { return s.is_dvr() && s.get(kPtzVersion) != 0; }}},
    {"device wireless", {never, [](const subject& s) { return s.control_bit(3); }}},
    {"channel wireless", {never, [](const subject& s) { return s.channel_bit(kWirelessAbility); }}},
    {"json hdd", {never, [](const subject& s) { return s.capability(24); }}},
    {"new record search",
     {[](const subject& s) { return s.device().new_record_detail; },
      [](const subject& s) { return s.control_bit(7); }}},
    {"new record download",
     {[](const subject& s) { return s.device().new_record_download; },
      [](const subject& s) { return s.control_bit(8); }}},
};
// clang-format on

constexpr word<channel_mask> channel_authority[] = {
    {"preview", {login_rsp_layout["PreviewChannel"], login_rsp_layout["PreviewChannel_EX"]}},
    {"remote playback",
     {login_rsp_layout["PlayBackChannel"], login_rsp_layout["PlayBackChannel_EX"]}},
    {"download", {login_rsp_layout["BackupChannel"], login_rsp_layout["BackupChannel_EX"]}},
    {"ptz", {login_rsp_layout["PtzControlChannel"], login_rsp_layout["PtzControlChannel_Ex"]}},
};

}  // namespace

device_facts facts_of(const login_rsp_record& login_rsp) {
    const auto byte = [&](const field& each) { return static_cast<uint8_t>(each.get(login_rsp)); };
    const auto word = [&](const field& each) { return static_cast<uint32_t>(each.get(login_rsp)); };
    return {
        .type = static_cast<uint8_t>(word(login_rsp_layout["HighType"]) >> 8 & 15),
        .channel_count = byte(login_rsp_layout["ChannelNum"]),
        .analog_channel_count = byte(login_rsp_layout["AnalogChNum"]),
        .alarm_out_count = byte(login_rsp_layout["AlarmOutNum"]),
        .video_format = byte(login_rsp_layout["VideoFormat"]),
        .playback_speed_level = byte(kPlaybackSpeedLevel),
        .intelligent_analysis = byte(login_rsp_layout["IntelligentAnalysis"]) != 0,
        .get_alarm_chns = byte(login_rsp_layout["GetAlarmChns"]) != 0,
        .reverse_playback = bit(word(kControlBit2), kReverseBit),
        .page_control = word(login_rsp_layout["PageControl"]),
        .user_key = word(login_rsp_layout["UserKey"]),
    };
}

std::string login_rsp_to_json(device_connection& connection) {
    const login_rsp_record login_rsp = connection.state()->login_rsp;
    Json::Value document = login_rsp_layout.to_json(login_rsp);
    // Applications that do not know this user interface treat it as its forerunner.
    if (login_rsp_layout["UiType"].get(login_rsp) == 52) {
        json::put(document, "UiType", 50);
        json::put(document, "UI52Type", true);
    }
    if (is_identifier(http_api_layout["http_api_version"].get_text(login_rsp))) {
        http_api_layout.add_to(document, login_rsp);
    }
    return json::styled(document);
}

bool device_has_ability(device_connection& connection, std::string_view term, uint8_t channel) {
    const auto rule = code_of(ability_terms, term);
    if (!rule) return false;
    const auto state = connection.state();
    const subject asked(*state, channel);
    return (state->reports_in_json() ? rule->by_json : rule->by_login_rsp)(asked);
}

bool device_has_authority(device_connection& connection, std::string_view term, uint8_t channel) {
    const auto bits = code_of(channel_authority, term);
    return bits && bits->has(connection.state()->login_rsp, channel);
}

}  // namespace qx
