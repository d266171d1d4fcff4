#pragma once

#include "device/device.h"

namespace qx {

// One recording that a day search has cached.
session_handle device_start_download_by_file(device& owner, const device_start_record_v1& record);

// A time range of a channel, of the same types as a cached recording.
session_handle device_start_download_by_time(device& owner, const device_start_record_v1& record);

}  // namespace qx
