// The summaries of a whole device that the application gets beside its messages. Each is taken
// from the tables under the connection's lock and sent outside it.
#pragma once

#include "common/json.h"
#include "device/connection_state.h"

namespace qx {

class device_connection;

// Each brings its table up to date with a message's document, and reports it if it was touched.
void report_alarm_status(device_connection& connection, uint16_t code, json::view document);
void report_channel_status(device_connection& connection, uint16_t code, json::view document);
void report_channel_status_ex(device_connection& connection, uint16_t code, json::view document);

// Both channel summaries for a device whose channels are its own and so cannot be offline.
void report_all_channels_online(device_connection& connection);

using channel_states = std::vector<channel_state>;

// What a device that reports in JSON has said of its channels.
channel_states json_channel_states(const connection_state& state);
void send_channel_status_ex(device_connection& connection, const channel_states& states);

// Per channel, the kinds that have changed since the last call, or null.
Json::Value take_alarm_changes(connection_state& state);
// Both alarm summaries. `extended` has the members that the second holds beside the changes.
void send_alarm_status(device_connection& connection, Json::Value changes,
                       Json::Value extended = {});

}  // namespace qx
