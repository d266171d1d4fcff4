#include "api/frame.h"
#include "param/registry.h"

using namespace qx;

int32_t qx_query_param(device_handle handle, const char* json, char* buffer, uint32_t size) {
    return with_device(handle, [&](device& d) { return query_param(d, json, buffer, size); });
}

int32_t qx_set_param(device_handle handle, const char* json, const char* data) {
    return with_device(handle, [&](device& d) { return set_param(d, json, data); });
}
