#include "device/messages.h"

#include "device/channel_info.h"
#include "device/connection.h"

namespace qx {
namespace {

// Each record begins with its own size, which is also their distance.
Json::Value store_channel_info(device_connection& connection, byte_view payload) {
    const size_t stride = std::max(load<int32_t>(payload), 0);
    Json::Value document;
    const auto state = connection.state();
    state->channel_info_array.resize(state->facts.channel_count);
    for (size_t channel = 0; auto& record : state->channel_info_array) {
        record = load<channel_info_record>(slice(payload, channel++ * stride, stride));
        document.append(channel_info_layout.to_json(record));
    }
    return document;
}

}  // namespace

void handle_device_message(device_connection& connection, uint16_t code, byte_view payload) {
    if (code != kChannelStatusRequest) return;
    const Json::Value document = store_channel_info(connection, payload);
    connection.release_status_queue();
    if (!document.empty()) connection.send_message("MsgRemoteCHStatusReq", json::styled(document));
}

}  // namespace qx
