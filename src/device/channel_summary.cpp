#include "device/channel_info.h"
#include "device/connection.h"
#include "device/messages.h"
#include "device/summaries.h"

namespace qx {
namespace {

// Of the states that a recorder gives a camera, these three mean that it is connected.
constexpr int32_t kCameraConnected = 2;

constexpr bool is_connected(int32_t camera_state) {
    return camera_state == kCameraConnected || camera_state == 3 || camera_state == 6;
}

template <class T>
std::vector<T> in_use(const connection_state& state, const per_channel<T>& table) {
    return std::vector<T>(table.begin(), table.begin() + state.facts.channel_count);
}

template <class Online, class States>
void send_online_list(device_connection& connection, const char* name, const States& states) {
    if (states.empty()) return;
    Json::Value list;
    for (const auto state : states) {
        list.append(json::object_of("online", static_cast<Online>(state)));
    }
    connection.send_message(name, json::styled(list));
}

void send_channel_status(device_connection& connection, const std::vector<bool>& online) {
    send_online_list<bool>(connection, "QXSDKChannelStatus", online);
}

channel_state channel_online_state(const connection_state& state, size_t channel,
                                   int32_t camera_state) {
    if (state.facts.type == 0 || state.facts.type == kDeviceTypeDvr) {
        return state.channel_state_table[channel];
    }
    const bool analog = channel < state.facts.analog_channel_count;
    if (!is_connected(camera_state) || (analog && state.channel_vloss_table[channel])) {
        return channel_state::offline;
    }
    const uint64_t abilities = channel_info_layout["Abilities"].get(state.channel_info(channel));
    if (!bit(abilities, kWirelessAbility)) return channel_state::online;
    return camera_state == kCameraConnected ? channel_state::offline : channel_state::asleep;
}

// The three rules of channel_state_table. Each says whether it has touched the table.

bool note_channel_status(connection_state& state, json::view channels) {
    if (!state.facts.has_camera_channels()) return false;
    for (size_t channel = 0; const json::view info : channels) {
        state.channel_vloss_table[channel] = info["VLossState"].boolean();
        state.channel_state_table[channel] =
            channel_online_state(state, channel, info["CurChnState"].low_bits<int32_t>());
        ++channel;
    }
    return true;
}

bool note_channel_state(connection_state& state, json::view document) {
    const json::view report = document.has("Data") ? document["Data"] : document;
    const uint32_t channel = report["Channel"].low_bits<uint32_t>();
    const int32_t camera_state = report["Status"].low_bits<int32_t>();
    if (channel >= kMaxChannels || camera_state == -1) return false;
    state.channel_state_table[channel] = channel_online_state(state, channel, camera_state);
    return true;
}

bool note_video_loss(connection_state& state, json::view losses) {
    bool touched = false;
    for (const json::view loss : losses) {
        const uint8_t channel = loss["ch"].low_bits<uint8_t>();
        const bool lost = loss["state"].boolean();
        state.channel_vloss_table[channel] = lost;
        if (channel < state.facts.analog_channel_count) {
            state.channel_state_table[channel] = online_if(!lost);
            touched = true;
        }
    }
    return touched;
}

}  // namespace

void report_channel_status(device_connection& connection, uint16_t code, json::view document) {
    if (code != kMsgChannelStatus && code != kMsgVideoLoss) return;
    std::vector<bool> online;
    {
        const auto state = connection.state();
        auto& table = state->channel_online_table;
        for (size_t channel = 0; const json::view entry : document) {
            if (code == kMsgVideoLoss) {
                table[entry["ch"].low_bits<uint8_t>()] = !entry["state"].boolean();
            } else {
                table[channel++] = entry["CurChnState"].low_bits<int32_t>() == kCameraConnected &&
                                   entry["VLossState"].low_bits<int32_t>() != 1;
            }
        }
        online = in_use(*state, table);
    }
    send_channel_status(connection, online);
}

void report_channel_status_ex(device_connection& connection, uint16_t code, json::view document) {
    const auto note = code == kMsgChannelStatus  ? note_channel_status
                      : code == kMsgChannelState ? note_channel_state
                      : code == kMsgVideoLoss    ? note_video_loss
                                                 : nullptr;
    if (!note) return;
    channel_states states;
    {
        const auto state = connection.state();
        if (!note(*state, document)) return;
        states = in_use(*state, state->channel_state_table);
    }
    send_channel_status_ex(connection, states);
}

void report_all_channels_online(device_connection& connection) {
    size_t count = 0;
    {
        const auto state = connection.state();
        count = state->facts.channel_count;
        std::fill_n(state->channel_online_table.begin(), count, true);
        std::fill_n(state->channel_state_table.begin(), count, channel_state::online);
    }
    send_channel_status(connection, std::vector<bool>(count, true));
    send_channel_status_ex(connection, channel_states(count, channel_state::online));
}

channel_states json_channel_states(const connection_state& state) {
    channel_states states(state.facts.channel_count);
    for (size_t channel = 0; channel < states.size(); ++channel) {
        states[channel] = state.json_channel_table[channel].online;
    }
    return states;
}

void send_channel_status_ex(device_connection& connection, const channel_states& states) {
    std::string digits;
    for (const channel_state state : states) digits += std::to_string(static_cast<int>(state));
    wrapper_log("[%s] ===channel_status:{%s}\n", connection.display_name().c_str(), digits.c_str());
    send_online_list<int32_t>(connection, "QXSDKChannelStatusEx", states);
}

}  // namespace qx
