#pragma once

#include "qx_sdk_wrapper.h"

namespace qx {

// A local port that leads to a device, without a login.
session_handle p2p_tunnel_start(const char* json, json_callback on_json, void* user);

}  // namespace qx
