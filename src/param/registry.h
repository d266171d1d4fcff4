// The parameter pages by message number, and the choice of operation by request type.
#pragma once

#include "device/device.h"

namespace qx {

qx_error_code query_param(device& served, const char* json, char* buffer, uint32_t size);
qx_error_code set_param(device& served, const char* json, const char* data);

// Deletes the pages with their caches; the next call makes them anew.
void ReleaseParamPageRegistry() noexcept;

}  // namespace qx
