// Finding and re-addressing devices through QXNet.
#pragma once

#include <memory>

#include "qx_sdk_wrapper.h"

namespace qx {

class device_search_context;

// A search that runs until it is destroyed.
class continuous_search {
public:
    // Null when the text does not parse or QXNet refuses.
    static std::unique_ptr<continuous_search> start_device_search(const char* json,
                                                                  json_callback callback,
                                                                  void* user);

    continuous_search() = default;
    ~continuous_search();
    continuous_search(const continuous_search&) = delete;
    continuous_search& operator=(const continuous_search&) = delete;

private:
    uint64_t handle_ = 0;
    std::shared_ptr<device_search_context> context_;
};

qx_error_code search_device(const char* json, json_callback callback, void* user);
qx_error_code modify_device(const char* json);

}  // namespace qx
