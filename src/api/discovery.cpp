#include "api/frame.h"
#include "discovery/lan/job.h"

using namespace qx;

namespace {

template <class Start>
multi_job_handle start_job(Start start, const char* json, json_callback callback,
                           void* user) noexcept {
    return guarded<multi_job_handle>(nullptr, [&] {
        return reinterpret_cast<multi_job_handle>(start(json, callback, user).release());
    });
}

int32_t stop_job(multi_job_handle job) noexcept {
    return exported([&] { return lan::stop_multi_job(reinterpret_cast<lan::multi_job*>(job)); });
}

}  // namespace

multi_job_handle qx_start_multi_search(const char* json, json_callback callback, void* user) {
    return start_job(lan::start_multi_search, json, callback, user);
}

multi_job_handle qx_start_multi_activate(const char* json, json_callback callback, void* user) {
    return start_job(lan::start_multi_activate, json, callback, user);
}

multi_job_handle qx_start_multi_update(const char* json, json_callback callback, void* user) {
    return start_job(lan::start_multi_update, json, callback, user);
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
