#include "api/frame.h"
#include "discovery/device_search.h"
#include "discovery/lan/job.h"

using namespace qx;

namespace {

// What `start` makes is the application's until its stop.
template <class Handle, class Start>
Handle hand_out(Start start, const char* json, json_callback callback, void* user) noexcept {
    return guarded<Handle>(
        nullptr, [&] { return reinterpret_cast<Handle>(start(json, callback, user).release()); });
}

int32_t stop_job(multi_job_handle job) noexcept {
    return exported([&] { return lan::stop_multi_job(reinterpret_cast<lan::multi_job*>(job)); });
}

}  // namespace

int32_t qx_search_device(const char* json, json_callback callback, void* user) {
    return exported([&] { return search_device(json, callback, user); });
}

device_search_handle qx_start_search_device(const char* json, json_callback callback, void* user) {
    return hand_out<device_search_handle>(continuous_search::start_device_search, json, callback,
                                          user);
}

int32_t qx_stop_search_device(device_search_handle search) {
    delete reinterpret_cast<continuous_search*>(search);
    return qx_success;
}

int32_t qx_modify_device(const char* json) {
    return exported([&] { return modify_device(json); });
}

multi_job_handle qx_start_multi_search(const char* json, json_callback callback, void* user) {
    return hand_out<multi_job_handle>(lan::start_multi_search, json, callback, user);
}

multi_job_handle qx_start_multi_activate(const char* json, json_callback callback, void* user) {
    return hand_out<multi_job_handle>(lan::start_multi_activate, json, callback, user);
}

multi_job_handle qx_start_multi_update(const char* json, json_callback callback, void* user) {
    return hand_out<multi_job_handle>(lan::start_multi_update, json, callback, user);
}

int32_t qx_stop_multi_search(multi_job_handle job) {
    return stop_job(job);
}

int32_t qx_stop_multi_activate(multi_job_handle job) {
    return stop_job(job);
}

int32_t qx_stop_multi_update(multi_job_handle job) {
    return stop_job(job);
}
