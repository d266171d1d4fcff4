#pragma once

#include "qx_sdk_wrapper.h"

namespace qx {

// Has QXPlay convert one local file into another.
session_handle convert_file_start(const char* json, json_callback on_json, void* user);

}  // namespace qx
