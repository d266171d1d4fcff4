#pragma once

#include "qx_sdk_wrapper.h"

namespace qx {

// One HTTP request, made by QXNet.
session_handle http_client_start(const http_client_start_record& record);

}  // namespace qx
