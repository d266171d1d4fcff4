#pragma once

#include "device/device.h"

namespace qx {

// The days of a month that have recordings.
session_handle device_search_record_by_month(device& owner, const char* json, json_callback on_json,
                                             void* user);

// The recordings of one channel in a time range, which also fill that channel's record cache.
session_handle device_search_record_by_day(device& owner, const char* json, json_callback on_json,
                                           void* user);

}  // namespace qx
