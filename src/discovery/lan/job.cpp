#include "discovery/lan/job.h"

namespace qx::lan {

multi_job::~multi_job() {
    session_.cancel();
    worker_.join();
}

std::chrono::milliseconds multi_job::timeout_of(json::view request) {
    constexpr uint32_t kLongest = 10000;
    constexpr uint32_t kDefault = 3000;
    const uint32_t timeout = request["timeout"].u32();
    return std::chrono::milliseconds(timeout >= 1 && timeout <= kLongest ? timeout : kDefault);
}

void multi_job::deliver(const report& texts, json_callback callback, void* user) noexcept {
    if (!callback) return;
    for (const std::string& text : texts) guarded([&] { callback(text.c_str(), user); });
    guarded([&] { callback(nullptr, user); });
}

qx_error_code stop_multi_job(multi_job* job) {
    if (!job || job->on_worker_thread()) return qx_failed;
    delete job;
    return qx_success;
}

}  // namespace qx::lan
