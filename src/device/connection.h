#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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
    // Its family is that of its device's sessions.
    device_connection(json::view login, const device_login_param& param, device_connection& earlier,
                      std::shared_ptr<teardowns> family);

    qx_error_code connection_login(json::view login);
    void connection_logout() noexcept;
    // Starts no further callback. For a logout, and for one that leaves the rest to one under way.
    void fall_silent() noexcept { entrance().shut(); }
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

    // The device answers with the message of the same code. Asked for before the login has its
    // handle, it is sent once the handle is known.
    void request_report(uint16_t code);

    // Whether a successful login's fetch of the device information, or the second fetch of the
    // HTTP information, waits for the handle. If so the login makes it once the handle is known.
    bool defer_device_info(login_mode mode);
    bool defer_http_dev_info();

    // Before the request for the channel information, which may be answered before the status
    // text that waits for it is queued.
    void await_channels();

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

private:
    friend class session_set;

    // What waits for the handle, one of each kind.
    struct follow_ups {
        std::optional<login_mode> device_info;
        bool http_dev_info = false;
        std::vector<uint16_t> reports;
    };

    enum class channels : uint8_t { unasked, awaited, arrived };

    void on_connection_status(uint32_t status, const void* payload);
    void on_connection_status_ex(uint32_t status, const char* device_info,
                                 const char* channel_info);
    void on_connection_message(uint16_t code, const void* data, uint32_t length);

    void accept_status(const connection_status& status);
    // Runs what waited for the handle.
    void run_follow_ups();
    // Whether the handle is known; if not, `add` notes what waits for it.
    template <class Add>
    bool defer(Add add);

    const std::shared_ptr<teardowns> family_;
    const uint64_t id_ = 0;
    const std::string display_name_;
    const uint32_t port_ = 0;
    const bool sends_requests_ = false;
    const status_callback on_status_ = nullptr;
    const message_callback on_message_ = nullptr;
    const raw_message_callback on_raw_message_ = nullptr;
    void* const user_ = nullptr;

    synchronized<connection_state> state_;
    std::mutex follow_up_lock_;  // guards this block
    bool has_handle_ = false;
    follow_ups waiting_;
    // Guarded by the gate's turn.
    std::deque<std::string> status_queue_;
    channels channels_ = channels::unasked;
    bool queue_overflowed_ = false;
    net_handle handle_;

    // Its place among the logins that a logout is ending; guarded by the device's session set.
    bool listed_ = false;
    std::shared_ptr<device_connection> next_to_end_;
};

}  // namespace qx
