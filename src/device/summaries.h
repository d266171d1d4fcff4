// The summaries of a whole device that the application gets beside its messages.
#pragma once

namespace qx {

class device_connection;

// "QXSDKChannelStatusEx" from what a device that reports in JSON has said of its channels.
void report_json_channel_status(device_connection& connection);

// Both channel summaries for a device whose channels are its own and so cannot be offline.
void report_all_channels_online(device_connection& connection);

}  // namespace qx
