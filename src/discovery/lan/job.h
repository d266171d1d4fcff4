// A LAN discovery job: one operation, run to its end by a thread of its own.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/barrier.h"
#include "common/json.h"
#include "discovery/lan/multicast_session.h"
#include "qx_sdk_wrapper.h"

namespace qx::lan {

// The JSON texts for the application.
using report = std::vector<std::string>;

class multi_job {
public:
    // `body` takes the session and returns the report. Only "timeout" is read from the request.
    template <class Body>
    multi_job(json::view request, json_callback callback, void* user, Body body)
        : session_(timeout_of(request)),
          worker_([this, callback, user, body = std::move(body)]() mutable {
              // A temporary, so that the passwords in it are gone before the application is called.
              deliver(guarded<report>({}, [&] { return Body(std::move(body))(session_); }),
                      callback, user);
          }) {}

    // Cancels a running wait, and returns once the report has been delivered.
    ~multi_job();

    bool on_worker_thread() const noexcept {
        return worker_.get_id() == std::this_thread::get_id();
    }

private:
    static std::chrono::milliseconds timeout_of(json::view request);
    static void deliver(const report& texts, json_callback callback, void* user) noexcept;

    multicast_session session_;
    std::thread worker_;
};

// Null when the input does not parse.
std::unique_ptr<multi_job> start_multi_search(const char* json, json_callback callback, void* user);
std::unique_ptr<multi_job> start_multi_activate(const char* json, json_callback callback,
                                                void* user);
std::unique_ptr<multi_job> start_multi_update(const char* json, json_callback callback, void* user);

// Stops and frees the job. Refused from its own callback, where it would wait for itself.
qx_error_code stop_multi_job(multi_job* job);

}  // namespace qx::lan
