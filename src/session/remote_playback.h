#pragma once

#include "device/device.h"

namespace qx {

// A recording of one channel, streamed from the device into a window.
session_handle device_start_remote_playback(device& owner,
                                            const remote_playback_start_record& record);

}  // namespace qx
