#pragma once

#include "session/base_instance.h"

namespace qx {

// A session that is one handle of QXNet and a log line at either end.
class net_session : public base_instance {
public:
    void stop() noexcept override;

protected:
    using stopper = std::function<void(uint64_t&)>;

    net_session(const char* name, device* owner, json_callback on_json, void* user, stopper stop)
        : base_instance(name, owner, on_json, user), handle_(entrance(), std::move(stop)) {}

    // For the operations that take the address of the handle and nothing else.
    net_session(const char* name, device* owner, json_callback on_json, void* user,
                int32_t (*stop)(uint64_t*))
        : net_session(name, owner, on_json, user, [stop](uint64_t& handle) { stop(&handle); }) {}

    // Runs QXNet's start. Its line and the stop's bear the tag and the operation, whose texts must
    // live as long as the session; the operation is the session's name unless one is given.
    template <class Start>
    qx_error_code open(const log_tag& tag, Start start, const char* operation = nullptr) {
        tag_ = tag;
        operation_ = operation ? operation : name();
        const bool started = run_with(handle_, start);
        log_step("start", started);
        return started ? qx_success : qx_failed;
    }

    uint64_t handle() const noexcept { return handle_.get(); }

private:
    void log_step(const char* step, bool succeeded) const noexcept;

    log_tag tag_;
    const char* operation_ = "";
    net_handle handle_;
};

// A `relay` for the callbacks whose one argument is a record with the user value in it.
template <auto Method, class Record>
void record_relay(const Record* record) noexcept {
    if (record) relay<Method>(record, record->user);
}

}  // namespace qx
