#include "device/messages.h"

#include "device/connection.h"
#include "device/message_records.h"
#include "device/summaries.h"

namespace qx {
namespace {

struct message {
    device_connection& connection;
    device_facts facts;
    uint16_t code;
    byte_view payload;
};

template <const layout&... Layouts>
Json::Value fields_of(const message& m) {
    Json::Value document;
    (Layouts.add_to(document, m.payload), ...);
    return document;
}

enum class listing { all_channels, reported_channels };

// An array of {channel_key: the channel, value_key: value_of(channel)}.
template <class ValueOf>
Json::Value list_channels(const message& m, listing which, const char* channel_key,
                          const char* value_key, ValueOf value_of) {
    Json::Value list(Json::arrayValue);
    for (uint32_t channel = 0; channel < m.facts.channel_count; ++channel) {
        if (which == listing::all_channels || kReportedChannels.has(m.payload, channel)) {
            Json::Value entry = json::object_of(channel_key, channel);
            json::put(entry, value_key, static_cast<uint32_t>(value_of(channel)));
            list.append(std::move(entry));
        }
    }
    return list;
}

Json::Value switched_channels(const message& m) {
    return list_channels(m, listing::all_channels, "Channel", "Status",
                         [&](size_t channel) { return kChannelsOn.has(m.payload, channel); });
}

Json::Value power_states(const message& m) {
    return list_channels(m, listing::all_channels, "Channel", kPowerStates.key(),
                         [&](size_t channel) { return kPowerStates[channel].get(m.payload); });
}

Json::Value channel_modes(const message& m) {
    return json::object_of(
        "arrChMode", list_channels(m, listing::reported_channels, "Channel", kChannelMode.key(),
                                   [&](size_t) { return kChannelMode.get(m.payload); }));
}

Json::Value video_loss(const message& m) {
    m.connection.request_report(kMsgAllStatus);
    if (m.facts.type != kDeviceTypeHybrid) return {};
    return list_channels(m, listing::reported_channels, "ch", "state",
                         [&](size_t channel) { return kChannelsOn.has(m.payload, channel); });
}

Json::Value channel_state_report(const message& m) {
    if (m.facts.get_alarm_chns) return fields_of<alarm_report_layout, channel_state_layout>(m);
    if (m.facts.type != kDeviceTypeNvr) return {};
    return json::object_of("Data", fields_of<short_report_layout>(m));
}

Json::Value alarm_report(const message& m) {
    const bool hybrid = m.facts.type == kDeviceTypeHybrid;
    if (m.facts.type == kDeviceTypeNvr || (hybrid && m.code == kMsgSmartAlarm)) {
        return fields_of<alarm_report_layout, alarm_cause_layout>(m);
    }
    if (m.facts.type == kDeviceTypeDvr || (hybrid && m.code == kMsgSoundAlarm)) {
        return m.facts.get_alarm_chns
                   ? fields_of<alarm_report_layout, alarm_cause_layout, alarm_box_layout>(m)
                   : fields_of<short_report_layout, short_cause_layout>(m);
    }
    return {};
}

Json::Value dev_all_status_to_json(const message& m) {
    m.connection.state()->all_status_shows_faces =
        (kAllStatusFeatures.get(m.payload) & kFaceFeatures) != 0;
    Json::Value document = all_status_layout.to_json(m.payload);
    if (m.facts.type == kDeviceTypeHybrid) {
        for (const char* key : {"OldVer", "NewVer", "DevType"}) json::put(document, key, true);
        all_status_layout["FtpNewVersFlag"].renamed("VersFlag").add_to(document, m.payload);
    }
    return document;
}

Json::Value remote_ch_status_to_json(const message& m) {
    // Also when memory runs out: every later status would wait behind those that are queued.
    const at_exit release([&] { m.connection.release_status_queue(); });

    // A channel for which the payload has no record gets one of zeros.
    const self_sized_records delivered(m.payload);
    std::vector<channel_info_record> records(m.facts.channel_count);
    Json::Value document;
    for (size_t channel = 0; auto& record : records) {
        record = load<channel_info_record>(delivered[channel++]);
        document.append(channel_info_layout.to_json(record));
    }
    m.connection.state()->channel_info_array = std::move(records);
    return document;
}

struct message_row {
    uint16_t code;
    const char* name;
    Json::Value (*convert)(const message&);  // an empty document is not sent
};

constexpr const char* kSmartAlarmName = "MsgAlarmIntManage";

constexpr message_row device_message_names[] = {
    {113, "QXNetMsgLoginForbidIP", fields_of<login_refusal_layout>},
    {184, "MsgChargePower", switched_channels},
    {185, "MsgPowerChange", power_states},
    {kMsgPirAlarm, "MsgPirAlarm", alarm_report},
    {kMsgVideoLoss, "MsgVLossAlarm", video_loss},
    {kMsgChannelState, "MsgDevStatReport", channel_state_report},
    {kMsgMotionAlarm, "MsgMotionAlarm", alarm_report},
    {kMsgIoAlarm, "MsgIOAlarm", alarm_report},
    {203, "MsgFtpUpgradeAlarm", fields_of<ftp_upgrade_layout>},
    {kMsgLensCovered, "MsgVideoHideAlarm", fields_of<lens_covered_layout>},
    {kMsgRecordStatus, "MsgRecordStatusReport", fields_of<record_status_layout>},
    {kMsgDiskStatus, "MsgHddStatusReport", fields_of<disk_status_layout>},
    {kMsgLineAlarm, "MsgIntelIpcPeaAlarm", alarm_report},
    {kMsgObjectAlarm, "MsgIpcOSCAlarm", alarm_report},
    {kMsgAreaAlarm, "MsgIntelIpcPeaAreaAlarm", alarm_report},
    {kMsgSmartAlarm, kSmartAlarmName, alarm_report},
    {252, "MsgAlarmFishEyeIpcStat", fields_of<fisheye_state_layout>},
    {253, "MsgAlarmPTZIpcStat", fields_of<lens_state_layout>},
    {255, "MsgChNameChange", fields_of<channel_name_layout>},
    {256, "MsgDevNameChange", fields_of<device_name_layout>},
    {257, "MsgDevParamChangeReport", fields_of<param_change_layout>},
    {258, "MsgDevPreviewChangeReport", fields_of<preview_change_layout>},
    {259, "MsgDevChModeReport", channel_modes},
    {kMsgSoundAlarm, "MsgSoundAlarmReport", alarm_report},
    {274, "MsgAudioReport", switched_channels},
    {279, "MsgTalPCAlarmReport", fields_of<preview_rights_layout>},
    {285, "MsgPWDChange", alarm_report},
    {286, "MsgCustomReportInfo", fields_of<custom_report_layout>},
    {kMsgAllStatus, "MsgDevAllStatusReq", dev_all_status_to_json},
    {kMsgChannelStatus, "MsgRemoteCHStatusReq", remote_ch_status_to_json},
    {615, "MsgGetRemoteParam", fields_of<new_firmware_layout>},
};

void handle_record_message(device_connection& connection, uint16_t code, byte_view payload) {
    const auto* row = std::ranges::find(device_message_names, code, &message_row::code);
    if (row == std::end(device_message_names)) return;

    const device_facts facts = connection.facts();
    const Json::Value document = row->convert({connection, facts, code, payload});
    if (document.empty() || !connection.is_open()) return;

    // A network recorder's alarms all go by one name.
    const bool renamed = row->convert == alarm_report && facts.type == kDeviceTypeNvr;
    connection.send_message(renamed ? kSmartAlarmName : row->name, json::styled(document));
    report_alarm_status(connection, code, json::view(document));
    report_channel_status(connection, code, json::view(document));
    report_channel_status_ex(connection, code, json::view(document));
}

}  // namespace

void handle_device_message(device_connection& connection, uint16_t code, byte_view payload) {
    const std::string_view text = as_text(payload);
    switch (code) {
        case kMsgJsonAbilities:
        case kMsgJsonChannels:
        case kMsgJsonAlarms:
            handle_json_message(connection, code, text);
            break;
        case kMsgAlarmSwitchText:
            connection.send_message("QXSDKSwitchAlarmStatusEx", std::string(text));
            break;
        case kMsgAlarmText:
            if (!text.empty()) connection.send_message("MsgAlarmJsonInfo", std::string(text));
            break;
        default:
            handle_record_message(connection, code, payload);
    }
}

}  // namespace qx
