#include "discovery/lan/job.h"

namespace qx::lan {

multi_job::~multi_job() {
    session_.cancel();
    worker_.join();
}

std::chrono::milliseconds multi_job::timeout_of(json::view request) {
    constexpr int32_t kLongest = 10000;
    constexpr int32_t kDefault = 3000;
    return std::chrono::milliseconds(request["timeout"].within(1, kLongest).value_or(kDefault));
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
