#pragma once

#include "device/device.h"

namespace qx {

// Sends a firmware file to the device, or through it to some of its cameras.
session_handle device_start_upgrade(device& owner, const char* json, upgrade_callback on_status,
                                    void* user);

}  // namespace qx
