#pragma once

#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "common/gate.h"
#include "common/json.h"
#include "common/log.h"
#include "common/synchronized.h"
#include "device/connection_state.h"

namespace qx {

struct connection_status;

// What logins and tunnels read alike: the port, and the mask of the protocols to try.
uint32_t requested_port(json::view request, uint32_t otherwise);
uint8_t requested_protocols(json::view request, std::string_view words_key);

// One login of a device. Every login makes a new one, so its name and callbacks never change, and
// a callback of an earlier login cannot touch a later one. After the logout it still answers what
// the device had said.
class device_connection final : public callback_target {
public:
    // That of a device that has not logged in yet.
    device_connection();
    device_connection(json::view login, const device_login_param& param,
                      device_connection& earlier);

    qx_error_code connection_login(json::view login);
    void connection_logout() noexcept;
    // Starts no further callback, and drops the events that wait behind held ones. For a logout,
    // and for one that leaves the rest to one under way.
    void fall_silent() noexcept;
    // Once a logout or a failed login has ended it.
    bool has_ended() const noexcept { return entrance().is_closed(); }

    // 0 when not connected.
    uint64_t connection_handle() const noexcept { return handle_.get(); }
    // Unlike the handle or an address, never given to another login. 0 when not connected.
    uint64_t login_id() const noexcept { return handle_ ? id_ : 0; }

    const std::string& display_name() const noexcept { return display_name_; }
    log_tag tag() const noexcept { return {display_name_.c_str()}; }
    uint32_t port() const noexcept { return port_; }
    bool sends_requests() const noexcept { return sends_requests_; }

    // The application is never called while this lock is held.
    synchronized<connection_state>::access state() { return state_.lock(); }
    device_facts facts() { return state()->facts; }

    // The device answers with the message of the same code.
    void request_report(uint16_t code) const;

    bool has_message_callback() const noexcept { return on_message_ != nullptr; }
    void send_message(const char* name, const std::string& text) const;

    enum class status_timing {
        in_order,       // behind the texts that are waiting, if any
        dropping,       // at once; the texts that are waiting are outdated
        with_channels,  // once the channel information has come
    };
    // Whether the text was delivered rather than queued.
    bool send_status(std::string text, status_timing timing);
    void release_status_queue();

    // While one exists, statuses and messages are put aside. The last to go delivers what was put
    // aside by then, in order; events that come meanwhile wait for that, then go out themselves.
    class [[nodiscard]] event_hold {
    public:
        explicit event_hold(device_connection& connection);
        ~event_hold();
        event_hold(const event_hold&) = delete;
        event_hold& operator=(const event_hold&) = delete;

    private:
        device_connection& connection_;
    };

private:
    friend class session_set;

    struct held_events {
        int holds = 0;
        std::list<std::function<void()>> events;  // put aside while held
        std::list<std::function<void()>> ready;   // let go, for the deliverer
        std::thread::id deliverer;                // of `ready`, while it delivers
    };

    void on_connection_status(uint32_t status, const void* payload);
    void on_connection_status_ex(uint32_t status, const char* device_info,
                                 const char* channel_info);
    void on_connection_message(uint16_t code, const void* data, uint32_t length);

    void accept_status(connection_status status);
    void route_message(uint16_t code, const void* data, uint32_t length);
    // Whether the event was put aside, or dropped, rather than left to the caller to handle.
    template <class MakeEvent>
    bool put_aside(MakeEvent make_event);
    void let_go() noexcept;

    const uint64_t id_ = 0;
    const std::string display_name_;
    const uint32_t port_ = 0;
    const bool sends_requests_ = false;
    const status_callback on_status_ = nullptr;
    const message_callback on_message_ = nullptr;
    const raw_message_callback on_raw_message_ = nullptr;
    void* const user_ = nullptr;

    synchronized<connection_state> state_;
    std::mutex held_lock_;  // the application is never called while it is held
    std::condition_variable held_delivered_;
    held_events held_;
    std::list<std::string> status_queue_;  // guarded by the gate's turn
    net_handle handle_;

    // Its place among the logins that a logout is ending; guarded by the device's session set.
    bool listed_ = false;
    std::shared_ptr<device_connection> next_to_end_;
};

}  // namespace qx
