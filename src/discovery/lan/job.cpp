#include "discovery/lan/job.h"

namespace qx::lan {

multi_job::~multi_job() {
    session_.cancel();
    worker_.join();
}

std::chrono::milliseconds multi_job::timeout_of(json::view request) {
    constexpr int64_t kLongest = 10000;
    constexpr int64_t kDefault = 3000;
    // Whole, so that a number past 32 bits, or a real one past 64, is out of range too, not its
    // low bits.
    const int64_t timeout = request["timeout"].whole();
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
