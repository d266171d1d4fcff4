#include "discovery/lan/job.h"

namespace qx::lan {

multi_job::~multi_job() {
    session_.cancel();
    worker_.join();
}

std::chrono::milliseconds multi_job::timeout_of(json::view request) {
    constexpr uint64_t kLongest = 10000;
    constexpr uint64_t kDefault = 3000;
    // Whole, so that a number past 32 bits is out of range too, not its low bits.
    const uint64_t timeout = request["timeout"].u64();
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
