#pragma once

#include "device/device.h"

namespace qx {

// Two-way audio with a device or one of its channels.
session_handle device_start_talk(device& owner, const device_start_record_v1& record);

}  // namespace qx
