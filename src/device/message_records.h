// The payloads of device messages.
#pragma once

#include <cstdio>

#include "common/layout.h"
#include "device/channel_info.h"
#include "platform/wire.h"

namespace qx {

constexpr field alarm_time(size_t offset) {
    return formatted(offset, 7, "AlarmTime", [](byte_view bytes) {
        const auto time = load<date_time_record>(bytes);
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d-%02d-%02d", time.year, time.month,
                      time.day, time.hour, time.minute, time.second);
        return Json::Value(text);
    });
}

// ---- The alarm report, of which each message shows its own choice of fields.

inline constexpr size_t kAlarmReportSize = 616;

inline constexpr field alarm_report_fields[] = {
    u32(0, "Channel"),       i32(4, "Status"),     alarm_time(8),
    u32(20, "ProtocolType"), u32(24, "Abilities"), u32(92, "IPCDevTypeFlag"),
    u32(560, "AbilitiesEx"),
};
inline constexpr layout alarm_report_layout{kAlarmReportSize, alarm_report_fields};

inline constexpr field alarm_cause_fields[] = {u8(96, "MsgValidFlagIPCWeb"), u32(100, "AlarmType")};
inline constexpr layout alarm_cause_layout{kAlarmReportSize, alarm_cause_fields};

inline constexpr field alarm_box_fields[] = {bits(99, 0, 1, "bBoxEnable"),
                                             bits(99, 1, 1, "bBoxDisplay")};
inline constexpr layout alarm_box_layout{kAlarmReportSize, alarm_box_fields};

inline constexpr field kChannelMode = u8(552, "bChnMode");

inline constexpr field channel_state_fields[] = {
    i8(16, "RecState"),
    i8(17, "CurRecType"),
    i8(18, "Schedule"),
    i8(19, "RecEnable"),
    u8(97, "InputNum"),
    u8(98, "OutputNum"),
    kChannelMode,
    kChannelMode.renamed("chnMode"),
    u8(564, "u8WirelessIpcType"),
};
inline constexpr layout channel_state_layout{kAlarmReportSize, channel_state_fields};

// A report about all channels reads "Channel" and "Status" as masks.
inline constexpr channel_mask kReportedChannels{alarm_report_layout["Channel"],
                                                u32(28, "reported").array(8)};
inline constexpr channel_mask kChannelsOn{alarm_report_layout["Status"], u32(60, "on").array(8)};
inline constexpr field kPowerStates = u8(104, "PowerStat").array(kMaxChannels);

// ---- Its short form, from a device without "GetAlarmChns".

inline constexpr size_t kShortReportSize = 36;

inline constexpr field short_report_fields[] = {
    u32(0, "Channel"),    i32(4, "Status"),         alarm_time(8),          u32(16, "ProtocolType"),
    u32(20, "Abilities"), u8(28, "IPCDevTypeFlag"), u32(32, "AbilitiesEx"),
};
inline constexpr layout short_report_layout{kShortReportSize, short_report_fields};

inline constexpr field short_cause_fields[] = {u32(24, "AlarmType"), u8(29, "MsgValidFlagIPCWeb")};
inline constexpr layout short_cause_layout{kShortReportSize, short_cause_fields};

// ---- The all-status report.

// The record has room for 128 channels; applications expect an element for every channel number.
constexpr field padded_channel_bytes(size_t offset, const char* key) {
    return formatted(offset, 128, key,
                     [](byte_view bytes) { return u8(0, "").array(kMaxChannels).to_json(bytes); });
}

inline constexpr field all_status_fields[] = {
    alarm_time(0),
    u32(8, "RecordEnable"),
    u32(12, "RecordStatus"),
    u32(16, "MotionEnable"),
    u32(20, "MotionStatus"),
    u32(24, "IOEnable"),
    u32(28, "IOStatus"),
    u32(32, "VLossStatus"),
    u8(36, "HddStatus").array(8),
    u8(300, "RecordAllStatus").array(32),
    u8(332, "FtpNewVersFlag"),
    u8(335, "zeroChSwitch"),
    u32(336, "AudioStatus"),
    u32(344, "IntelligentChnStatus"),
    u32(348, "IntelligentChnStatusExt").array(6),
    u32(372, "IntelligentStatus"),
    u32(376, "CameraCoverSwitch"),
    u32(380, "CameraCoverState"),
    u32(384, "MotionStatusExt").array(8),
    u32(416, "IOStatusExt").array(8),
    u8(448, "RecordAllStatusExt").array(32).array(8),
    u32(704, "PIRStatusExt").array(8),
    u32(736, "SmokeStatusExt").array(8),
    padded_channel_bytes(768, "PageIntelligentChn"),
    u8(896, "InputNum").array(256),
    u8(1152, "OutputNum").array(256),
    u32(1408, "PirEnable"),
    u32(1412, "PirStatus"),
    u8(1416, "PowerStateChange").array(256),
    u8(1672, "PowerChargeState").array(256),
    u32(1928, "AudioStatusExt").array(8),
    u8(1960, "PlaybackState"),
    padded_channel_bytes(1993, "PageIntelligentChnExt"),
    u32(2124, "AlarmSwitch"),
};
inline constexpr layout all_status_layout{2220, all_status_fields};

// No part of the document. Either bit says that the device reports faces.
inline constexpr field kAllStatusFeatures = u32(340, "features");
inline constexpr uint32_t kFaceFeatures = 1 << 7 | 1 << 8;

// ---- Records of one message each.

inline constexpr field login_refusal_fields[] = {
    i32(4, "times"),  u16(8, "Year"),      u8(10, "Month"),
    u8(11, "Day"),    u8(12, "Hour"),      u8(13, "Minute"),
    u8(14, "Second"), text(16, 32, "mac"), text(48, 480, "serialNumber"),
};
inline constexpr layout login_refusal_layout{528, login_refusal_fields};

inline constexpr field ftp_upgrade_fields[] = {u8(0, "pos"), u8(1, "status")};
inline constexpr layout ftp_upgrade_layout{4, ftp_upgrade_fields};

inline constexpr field lens_covered_fields[] = {u32(0, "Channel"), u32(4, "Status"), alarm_time(8),
                                                i8(16, "RecState")};
inline constexpr layout lens_covered_layout{20, lens_covered_fields};

inline constexpr field record_status_fields[] = {
    u32(0, "Type"),
    alarm_time(4),
    u32(12, "ChannelNum"),
    u8(16, "RecordStatus"),
    u32(20, "AllChanRecState"),
};
inline constexpr layout record_status_layout{32, record_status_fields};

inline constexpr field disk_status_fields[] = {u8(0, "HddStatus"), text(4, 32, "HddSN"),
                                               alarm_time(36)};
inline constexpr layout disk_status_layout{44, disk_status_fields};

inline constexpr field fisheye_state_fields[] = {u8(2, "curStreamNum")};
inline constexpr layout fisheye_state_layout{16, fisheye_state_fields};

inline constexpr field lens_state_fields[] = {
    u32(4, "ChannelMask"),    u32(8, "curZoomValue"), u32(12, "zoomStep"),
    u32(16, "curFocusValue"), u32(20, "focusStep"),   u8(24, "autoFocusState"),
};
inline constexpr layout lens_state_layout{56, lens_state_fields};

inline constexpr field channel_name_fields[] = {u32(4, "chn"), text(8, 256, "Name")};
inline constexpr layout channel_name_layout{264, channel_name_fields};

inline constexpr field device_name_fields[] = {text(8, 256, "Name")};
inline constexpr layout device_name_layout{264, device_name_fields};

inline constexpr field param_change_fields[] = {u32(4, "chn"), u32(8, "pageType")};
inline constexpr layout param_change_layout{140, param_change_fields};

inline constexpr field preview_change_fields[] = {
    u32(4, "chn"),
    u8(8, "FloodLightMode"),
    u8(9, "FloodLightValue"),
    u8(10, "AudioAlarmSwitch"),
    u8(11, "FlashLight"),
    u8(12, "LineOutVolume"),
    u8(13, "FlashFrequency"),
    u8(14, "isDualtalkWorking"),
};
inline constexpr layout preview_change_layout{72, preview_change_fields};

inline constexpr field user_preview_fields[] = {u32(0, "PreviewChannel").array(8),
                                                u8(32, "UserPreview")};
inline constexpr field preview_rights_fields[] = {
    object(0, "alluser", user_preview_fields).array(7, 40),
    u32(280, "PreviewCovert").array(8),
};
inline constexpr layout preview_rights_layout{312, preview_rights_fields};

inline constexpr field custom_report_fields[] = {i32(0, "structsize"), i32(4, "type"),
                                                 i32(8, "alarmSwitch"), text(12, 756, "s8Reserve")};
inline constexpr layout custom_report_layout{768, custom_report_fields};

inline constexpr field new_firmware_fields[] = {
    text(0, 8, "OldVersion"), text(8, 8, "NewVersion"),      text(16, 16, "model"),
    text(32, 512, "message"), text(544, 32, "OldVersionEX"), text(576, 32, "NewVersionEX"),
};
inline constexpr layout new_firmware_layout{1056, new_firmware_fields};

}  // namespace qx
