#pragma once

#include "device/device.h"

namespace qx {

// The live stream of one channel in a window.
session_handle device_start_preview(device& owner, const preview_start_record& record);

}  // namespace qx
