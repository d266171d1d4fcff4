// The skeleton of every session: construct, start, enter the sets, deliver while running, stop.
//
// A kind gives a `start` that returns a qx_error_code, and `stop`. Its callbacks are `relay`s, and
// its controls are reached through with_session, so both are inside the session's gate and `stop`
// meets neither, unless the application stops the session from one of its own callbacks.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/gate.h"
#include "common/log.h"
#include "device/device.h"
#include "session/port_handle.h"

namespace qx {

class base_instance : public callback_target {
public:
    virtual ~base_instance() = default;

    // The session behind a handle; null once it has ended.
    static std::shared_ptr<base_instance> find(session_handle handle);

    // Runs the kind's start and hands the session to the application, or ends it and gives null.
    template <class Kind, class... Args>
    friend session_handle start_session(const std::shared_ptr<Kind>& session, Args&&... args);

    // A stop export or a logout. A session that a group holds only falls silent and leaves its
    // device; one without a device is refused.
    qx_error_code stop_for_application() noexcept;

    // Starts no further delivery. Does not wait for one that has begun.
    void fall_silent() noexcept { set_running(false); }

    // Stops the session for good. On a thread of the application it returns when the session has
    // stopped, whichever thread did it; in a callback at once, and the last callback of the session
    // to return stops it.
    void end() noexcept;

    // Gives the session to a synchronous playback, which alone may end it from then on. False when
    // it is ending or another group has it.
    bool join_group(const base_instance& group) noexcept;
    bool may_join(const base_instance& group) const noexcept;
    void detach_from_device() noexcept;

    const char* name() const noexcept { return name_; }
    device* owner() const noexcept { return owner_.get(); }
    // For whoever is inside the gate; false when the session has no play port.
    port_handle::use use_port() noexcept { return port_handle::use(port_); }

    // The controls. A session of the wrong kind fails them.
    virtual qx_error_code switch_stream_type(const char* /*json*/) { return qx_failed; }
    virtual qx_error_code seek_by_time(const char* /*time*/) { return qx_failed; }
    virtual qx_error_code set_play_mode(const char* /*json*/) { return qx_failed; }
    virtual qx_error_code seek_by_key_frame_index(uint32_t /*index*/) { return qx_failed; }
    virtual qx_error_code input_local_playback_time(uint64_t /*time*/) { return qx_failed; }
    virtual qx_error_code request_more_frame() { return qx_failed; }
    virtual qx_error_code talk_send_record_data(const void* /*data*/, uint32_t /*length*/) {
        return qx_failed;
    }
    virtual qx_error_code sync_add_session(const std::shared_ptr<base_instance>& /*member*/) {
        return qx_failed;
    }
    virtual qx_error_code sync_del_session(base_instance& /*member*/) { return qx_failed; }
    virtual qx_error_code delete_playback_thumbnails(const char* /*json*/) { return qx_failed; }
    virtual qx_error_code send_human_face_param(const char* /*json*/, int32_t /*length*/) {
        return qx_failed;
    }

    // What a group asks of a member, from inside the member's gate.
    virtual bool is_playback() const noexcept { return false; }
    virtual qx_error_code start_net_stream() { return qx_failed; }
    virtual void stop_net_stream() noexcept {}
    // Stops playing for good, though the session lives on until the group ends it.
    virtual void halt() noexcept {}

    // Releases what the session holds and logs it; also what a failed start left behind.
    virtual void stop() noexcept = 0;
    // On a thread of the application, once the stop is over, until the sessions that it ended are
    // over too, though a callback that ran the stop left them to their last callbacks.
    virtual void await_ended_parts() noexcept {}

protected:
    // `owner` is null for a session without a device; `on_json` may be null.
    base_instance(const char* name, device* owner, json_callback on_json, void* user);

    // The login that the session was started on. Only for a session with a device.
    device_connection& connection() const noexcept { return *connection_; }
    uint64_t connection_handle() const noexcept { return connection_handle_; }

    // The device's name in log lines, or ":" without a device.
    log_tag tag() const noexcept { return connection_ ? connection_->tag() : log_tag{}; }
    log_tag tag(uint32_t channel) const noexcept { return {tag().name, channel}; }
    // The name of the session's own lines: its device's, with its channel if it has one.
    virtual log_tag own_tag() const noexcept { return tag(); }

    // Nothing is delivered unless the session runs.
    bool running() const noexcept { return running_ && is_open(); }
    // Returns whether it ran before.
    bool set_running(bool running) noexcept { return running_.exchange(running); }

    // Runs a start call of QXNet, whose first answers may come before it has returned.
    template <class Start>
    bool run_with(net_handle& handle, Start start) {
        set_running(true);
        const bool accepted = handle.adopt(starting(start));
        if (!accepted) set_running(false);
        return accepted;
    }

    // For the session's own code, which knows that the port stays; 0 when it has none.
    uint64_t play_port() const noexcept { return port_.get(); }

    // Destroys a withdrawn port unless it is still in use; then a later call or the stop does.
    void release_withdrawn_port(port_handle::operation stop) noexcept {
        if (port_.abandoned()) port_.release(stop);
    }

    void* user() const noexcept { return user_; }
    bool delivers() const noexcept { return on_json_ && running(); }

    // A text for the application's json_callback; null ends a list.
    void deliver(const char* text) const;
    void deliver(const Json::Value& document) const;

    // The same for the sessions whose texts come from several threads and go out one at a time. A
    // text that comes while another thread is delivering one is left to that thread, which sends
    // it once its callback has returned: the thread that brought it must not wait, since that
    // callback may be waiting inside QXNet for this very thread. Those left are kept up to
    // kMaxWaitingTexts, the latest.
    void deliver_in_turn(const char* text);
    void deliver_in_turn(const Json::Value& document);
    static constexpr size_t kMaxWaitingTexts = 64;

    port_handle port_;

private:
    session_handle publish();
    // Ends a session whose start failed, unless a logout from its own callback has taken it.
    static void end_failed_start(const std::shared_ptr<base_instance>& session) noexcept;

    const char* const name_;
    const std::shared_ptr<device> owner_;
    const uint64_t logout_epoch_;
    const std::shared_ptr<device_connection> connection_;
    const uint64_t connection_handle_;
    const json_callback on_json_;
    void* const user_;
    std::atomic<bool> running_{false};
    // Who ends the session: null until that is settled, then its group or the session itself.
    std::atomic<const base_instance*> ended_by_{nullptr};

    void log_dropped_texts() const noexcept;

    struct text_turn {
        std::mutex lock;
        std::thread::id holder;  // none while nobody delivers
        std::deque<std::string> waiting;
        bool overflowed = false;
    };
    text_turn turn_;
};

template <class Kind, class... Args>
session_handle start_session(const std::shared_ptr<Kind>& session, Args&&... args) {
    session_handle handle = nullptr;
    const at_exit clean_up([&] {
        if (!handle) base_instance::end_failed_start(session);
    });
    if (session->start(std::forward<Args>(args)...) == qx_success) {
        handle = static_cast<base_instance&>(*session).publish();
    }
    return handle;
}

// {"status": word}
inline Json::Value status_json(const char* word) {
    return json::object_of("status", json::literal(word));
}

// Frees what is kept of the sessions that have ended.
void forget_ended_sessions() noexcept;

}  // namespace qx
