#include "device/connection.h"

#include "common/device_words.h"
#include "common/result.h"
#include "common/text.h"
#include "device/messages.h"
#include "device/status.h"
#include "platform/qxnet_connection.h"

namespace qx {
namespace {

constexpr uint32_t kReportCommandClass = 890;

// Far more than a login's statuses while it waits for its channels.
constexpr size_t kMaxWaitingStatuses = 64;

constexpr uint8_t kProtocolMedia = 1;
constexpr uint8_t kProtocolHttp = 2;
constexpr uint8_t kProtocolHttps = 4;
constexpr uint8_t kAnyProtocol = kProtocolMedia | kProtocolHttp | kProtocolHttps;

std::atomic<uint64_t> last_login_id{0};

void stop_connection(uint64_t& handle) {
    QXNetConnectionStop(&handle);
}

uint8_t protocol_mask(std::string words) {
    // Each word found is struck out, so that "https" does not also count as "http".
    constexpr word<uint8_t> protocols[] = {
        {"media", kProtocolMedia}, {"https", kProtocolHttps}, {"http", kProtocolHttp}};
    uint8_t mask = 0;
    for (const auto& [text, flag] : protocols) {
        const size_t at = words.find(text);
        if (at == std::string::npos) continue;
        words[at] = '0';
        mask |= flag;
    }
    return mask;
}

bool is_automatic(const std::string& protocol_words) {
    return protocol_words.find("auto") != std::string::npos;
}

void choose_protocols(json::view login, connection_start_param& param) {
    const bool real = login.has("real_protocol");
    param.protocol_mask = requested_protocols(login, real ? "real_protocol" : "protocol");
    param.real_protocol = real && !is_automatic(login["real_protocol"].text());
}

}  // namespace

uint32_t requested_port(json::view request, uint32_t otherwise) {
    for (const char* key : {"port", "media port"}) {
        // A number that no port is reads as absent.
        const auto port = request[key].within<uint32_t>();
        if (request[key].reads_as_number() && port) return *port;
    }
    return otherwise;
}

uint8_t requested_protocols(json::view request, std::string_view words_key) {
    if (request.has(words_key)) {
        const std::string words = request[words_key].text();
        return is_automatic(words) ? kAnyProtocol : protocol_mask(words);
    }
    const json::view check = request["enable_http_check"];
    if (!check.reads_as_number()) return 0;
    return check.boolean() ? kAnyProtocol : kProtocolMedia;
}

device_connection::device_connection() : handle_(entrance(), stop_connection) {}

device_connection::device_connection(json::view login, const device_login_param& param,
                                     device_connection& earlier, std::shared_ptr<teardowns> family)
    : callback_target(family.get()),
      family_(std::move(family)),
      id_(++last_login_id),
      display_name_(login["ip or id"].text()),
      port_(requested_port(login, earlier.port_)),
      sends_requests_(!login["disable auto send msg"].boolean()),
      on_status_(param.on_status),
      on_message_(param.on_message),
      on_raw_message_(param.on_raw_message),
      user_(param.user),
      handle_(entrance(), stop_connection) {
    const login_mode mode = earlier.state()->mode;
    state()->mode = mode;
}

qx_error_code device_connection::connection_login(json::view login) {
    const std::string user_name = login["user"].text();
    const std::string password = login["password"].text();
    const std::string ddns_server = login["ddns id server addr"].text();
    const std::string terminal = login["remote_terminal_info"].text();
    const std::string register_uid = login["register_uid"].text();
    const std::string event_check = login["event_check_ext_data"].text();
    state()->password = password;

    connection_start_param param{
        .ip_or_id = display_name_.c_str(),
        .port = port_,
        .user_name = user_name.c_str(),
        .password = password.c_str(),
        .user = user_value(),
        .fixed1 = 1,
        .on_message = relay<&device_connection::on_connection_message>,
        .fixed2 = 1,
        .p2p_type = code_of(p2p_type_table, login["p2p type"].text(), 0),
        .ddns_id_server = null_if_empty(ddns_server),
        .oem_type = code_of(oem_type_table, login["oem type"].text(), 0),
        .on_status_ex = relay<&device_connection::on_connection_status_ex>,
        .on_status = relay<&device_connection::on_connection_status>,
        .remote_terminal_info = terminal.empty() ? "windows" : terminal.c_str(),
        .check_http_api_version = login["enable_http_api_version_check"].boolean(),
        .disable_media_in_auto_mode = login["disable_media_in_auto_mode"].boolean(),
        .check_new_cgi = login["enable_new_cgi_check"].boolean(),
        .register_uid = null_if_empty(register_uid),
        .event_check_ext_data = null_if_empty(event_check),
    };
    choose_protocols(login, param);

    // Statuses and messages may come before the start returns: they go out at once, and only the
    // library's own requests, which need the handle, wait for it.
    const bool accepted = handle_.adopt(starting([&] { return QXNetConnectionStartV1(&param); }));
    if (!accepted) connection_logout();
    log_result(tag(), "connection login", accepted);
    if (accepted) run_follow_ups();
    return success_if(accepted);
}

template <class Add>
bool device_connection::defer(Add add) {
    const std::lock_guard lock(follow_up_lock_);
    if (!has_handle_) add(waiting_);
    return !has_handle_;
}

bool device_connection::defer_device_info(login_mode mode) {
    return defer([&](follow_ups& waiting) { waiting.device_info = mode; });
}

bool device_connection::defer_http_dev_info() {
    return defer([](follow_ups& waiting) { waiting.http_dev_info = true; });
}

void device_connection::run_follow_ups() {
    follow_ups due;
    {
        const std::lock_guard lock(follow_up_lock_);
        has_handle_ = true;
        due = std::exchange(waiting_, {});
    }
    // What they report reaches the application from this thread, which a logout on another must
    // wait for as for a callback.
    const gate::pass inside(entrance());
    if (!inside) return;
    if (due.device_info) follow_up_login(*this, *due.device_info);
    for (const uint16_t code : due.reports) request_report(code);
    if (due.http_dev_info) fetch_http_dev_info(*this);
}

void device_connection::connection_logout() noexcept {
    fall_silent();
    entrance().close([&] {
        const bool was_connected = handle_.release();
        {
            const auto locked = state();
            locked->channel_info_array = std::vector<channel_info_record>();
            locked->password.assign(locked->password.size(), '\0').clear();
        }
        if (was_connected) log_result(tag(), "connection logout", true);
    });
}

void device_connection::request_report(uint16_t code) {
    const bool deferred = defer([&](follow_ups& waiting) {
        if (std::ranges::find(waiting.reports, code) == waiting.reports.end()) {
            waiting.reports.push_back(code);
        }
    });
    const simple_cmd_record request{.command_class = kReportCommandClass, .command_code = code};
    if (const uint64_t handle = connection_handle(); handle && !deferred) {
        QXNetSimpleCmd(handle, &request);
    }
}

void device_connection::await_channels() {
    const gate::turn turn(entrance());
    channels_ = channels::awaited;
}

void device_connection::send_message(const char* name, const std::string& text) const {
    if (is_open() && on_message_) on_message_(name, text.c_str(), user_);
}

bool device_connection::send_status(std::string text, status_timing timing) {
    const gate::turn turn(entrance());
    if (!is_open()) return false;
    if (timing == status_timing::dropping) {
        status_queue_.clear();
        queue_overflowed_ = false;
    }
    // The channels may have come while the text was made.
    const bool waits = timing == status_timing::with_channels && channels_ != channels::arrived;
    if (waits || !status_queue_.empty()) {
        // A device that reports on and on but never sends its channels must not fill the memory.
        // The first text is the login's outcome, and the latest tell how it stands now.
        if (status_queue_.size() == kMaxWaitingStatuses) {
            status_queue_.erase(status_queue_.begin() + 1);
            if (!std::exchange(queue_overflowed_, true)) {
                wrapper_log("[%s] ===status_queue_full:keeps the first and the latest %zu\n",
                            display_name_.c_str(), kMaxWaitingStatuses - 1);
            }
        }
        status_queue_.push_back(std::move(text));
        return false;
    }
    on_status_(text.c_str(), user_);
    return true;
}

void device_connection::release_status_queue() {
    const gate::turn turn(entrance());
    channels_ = channels::arrived;
    queue_overflowed_ = false;
    while (is_open() && !status_queue_.empty()) {
        const std::string text = std::move(status_queue_.front());
        status_queue_.pop_front();
        on_status_(text.c_str(), user_);
    }
}

void device_connection::on_connection_status(uint32_t status, const void* payload) {
    accept_status(connection_status::with_payload(status, payload));
}

void device_connection::on_connection_status_ex(uint32_t status, const char* device_info,
                                                const char* channel_info) {
    accept_status(connection_status::with_info(status, device_info, channel_info));
}

void device_connection::accept_status(const connection_status& status) {
    if (on_status_) handle_connection_status(*this, status);
}

void device_connection::on_connection_message(uint16_t code, const void* data, uint32_t length) {
    // A message that cannot be converted still reaches the raw callback.
    if (on_message_) guarded([&] { handle_device_message(*this, code, payload_of(data, length)); });
    if (is_open() && on_raw_message_) on_raw_message_(code, data, length, user_);
}

}  // namespace qx
