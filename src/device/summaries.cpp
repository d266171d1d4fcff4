#include "device/summaries.h"

#include "device/connection.h"

namespace qx {
namespace {

// One state per channel, copied under the connection's lock and reported outside it.
using channel_states = std::vector<int32_t>;

template <class Online>
void send_online_list(device_connection& connection, const char* name,
                      const channel_states& states) {
    if (states.empty()) return;
    Json::Value list;
    for (const int32_t state : states) {
        list.append(json::object_of("online", static_cast<Online>(state)));
    }
    connection.send_message(name, json::styled(list));
}

void send_channel_status(device_connection& connection, const channel_states& states) {
    send_online_list<bool>(connection, "QXSDKChannelStatus", states);
}

void send_channel_status_ex(device_connection& connection, const channel_states& states) {
    std::string digits;
    for (const int32_t state : states) digits += std::to_string(state);
    wrapper_log("[%s] ===channel_status:{%s}\n", connection.display_name().c_str(), digits.c_str());
    send_online_list<int32_t>(connection, "QXSDKChannelStatusEx", states);
}

}  // namespace

void report_json_channel_status(device_connection& connection) {
    channel_states states;
    {
        const auto state = connection.state();
        for (size_t channel = 0; channel < state->facts.channel_count; ++channel) {
            states.push_back(state->json_channel_table[channel].online);
        }
    }
    send_channel_status_ex(connection, states);
}

void report_all_channels_online(device_connection& connection) {
    channel_states states;
    {
        const auto state = connection.state();
        states.assign(state->facts.channel_count, 1);
        std::copy(states.begin(), states.end(), state->channel_online_table.begin());
        std::copy(states.begin(), states.end(), state->channel_state_table.begin());
    }
    send_channel_status(connection, states);
    send_channel_status_ex(connection, states);
}

}  // namespace qx
