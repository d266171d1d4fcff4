#pragma once

#include "device/device.h"

namespace qx {

// Lists a channel's recordings in a time range and fetches a picture of each.
session_handle remote_playback_thumbnails_start(device& owner, const char* json,
                                                json_callback on_json, void* user);

// Fetches pictures of recordings that a day search has cached.
session_handle remote_playback_thumbnails_start_index(device& owner, const char* json,
                                                      json_callback on_json, void* user);

}  // namespace qx
