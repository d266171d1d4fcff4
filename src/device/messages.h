// Device messages as the application's message_callback gets them.
#pragma once

#include "common/bytes.h"

namespace qx {

class device_connection;

// The messages that do more than become a document.
enum : uint16_t {
    kMsgPirAlarm = 187,
    kMsgVideoLoss = 189,
    kMsgChannelState = 190,
    kMsgMotionAlarm = 191,
    kMsgIoAlarm = 192,
    kMsgLensCovered = 207,
    kMsgRecordStatus = 212,
    kMsgDiskStatus = 213,
    kMsgLineAlarm = 215,
    kMsgObjectAlarm = 216,
    kMsgAreaAlarm = 218,
    kMsgSmartAlarm = 251,
    kMsgSoundAlarm = 272,
    kMsgAlarmText = 287,
    kMsgAllStatus = 610,
    kMsgChannelStatus = 611,
    kMsgJsonAbilities = 65500,
    kMsgJsonChannels = 65501,
    kMsgJsonAlarms = 65502,
    kMsgAlarmSwitchText = 65503,
};

void handle_device_message(device_connection& connection, uint16_t code, byte_view payload);

// kMsgJsonAbilities, kMsgJsonChannels and kMsgJsonAlarms, which the message callback never gets as
// they are: the first two only fill the tables, and the alarms yield summaries.
void handle_json_message(device_connection& connection, uint16_t code, std::string_view text);

}  // namespace qx
