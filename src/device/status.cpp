#include "device/status.h"

#include "common/layout.h"
#include "device/connection.h"
#include "device/login_rsp.h"
#include "device/messages.h"
#include "device/summaries.h"

namespace qx {
namespace {

constexpr uint16_t kAnalysisRequests[] = {612, 613};

enum class status_kind {
    plain,
    link,  // the link is gone, so the texts that are waiting are outdated
    mode,  // the same, and the payload is a connection_mode_record
    first_login,
};

struct status_row {
    uint32_t code;
    const char* word;
    status_kind kind = status_kind::plain;
    login_mode login = login_mode::none;  // for the three ways to be logged in

    bool is_login() const noexcept { return login != login_mode::none; }
};

constexpr status_row connection_status_words[] = {
    {0, "connecting", status_kind::link},
    {2, "close", status_kind::link},
    {3, "close", status_kind::link},
    {4, "close", status_kind::link},
    {.code = 101, .word = "success", .login = login_mode::binary},
    {102, "user logined"},
    {103, "user or password error"},
    {104, "user or password error"},
    {106, "user no right"},
    {107, "ip filter"},
    {108, "max user"},
    {110, "user disabled"},
    {111, "force change password"},
    {112, "force close brower"},
    {113, "forbidden ip"},
    {121, "p2p mode", status_kind::mode},
    {122, "relay mode", status_kind::mode},
    {127, "lan mode", status_kind::mode},
    {.code = 151, .word = "success", .login = login_mode::json_second},
    {.code = 152, .word = "success", .login = login_mode::json_first},
    {153, "login_failed_or_block"},
    {154, "first_login_flag", status_kind::first_login},
    {155, "illegal_param"},
    {156, "none mode", status_kind::mode},
    {157, "unknown mode", status_kind::mode},
    {158, "http api version error"},
    {159, "http have login"},
    {160, "disable media in auto mode"},
    {161, "http login 404"},
    {162, "black ip"},
    {163, "device reboot"},
};

constexpr field address_fields[] = {
    text(0, 64, "real_ip_or_id"), text(64, 32, "ip"),        i32(96, "port"),
    i32(520, "real_port"),        text(524, 24, "protocol"),
};
constexpr layout address_layout{sizeof(http_dev_info_record), address_fields};

constexpr field http_login_fields[] = {
    i8(100, "is_https"),
    i8(101, "password_enc"),
    i8(102, "support_recover_password"),
    i8(103, "use_recover_password"),
    text(104, 128, "token"),
    text(232, 256, "cookie"),
    u8(548, "activation_pwd"),
    u8(549, "syn_activation_pwd_enable"),
};
constexpr layout http_login_layout{sizeof(http_dev_info_record), http_login_fields};
constexpr field kUserName = text(488, 32, "username");

const status_row* row_of(uint32_t code) {
    for (const status_row& row : connection_status_words) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

std::optional<device_facts> fetch_login_rsp(device_connection& connection, login_mode mode) {
    {
        const auto state = connection.state();
        static_cast<device_reports&>(*state) = {};
        state->mode = mode;
    }
    login_rsp_record login_rsp{};
    if (QXNetGetDevInfo(connection.connection_handle(), login_rsp.data(), sizeof login_rsp) == 0) {
        return std::nullopt;
    }
    const device_facts facts = facts_of(login_rsp);
    const auto state = connection.state();
    state->alarms = alarm_state(facts.channel_count);
    state->login_rsp = login_rsp;
    state->facts = facts;
    return facts;
}

// Whether the statuses must wait for the channel information; never when `text_waits` is false,
// as when the status text has gone out already.
bool fetch_device_info(device_connection& connection, login_mode mode, bool text_waits) {
    const auto facts = fetch_login_rsp(connection, mode);
    if (!facts) return false;

    bool waits = false;
    if (mode == login_mode::binary && connection.sends_requests()) {
        if (facts->has_camera_channels()) {
            // Messages are not looked at without their callback, so nothing would end the wait.
            waits = text_waits && connection.has_message_callback();
            if (waits) connection.await_channels();
            connection.request_report(kMsgChannelStatus);
        }
        if (facts->has_camera_channels() || facts->type == kDeviceTypeDvr) {
            connection.request_report(kMsgAllStatus);
        }
        if (facts->intelligent_analysis) {
            for (const uint16_t code : kAnalysisRequests) connection.request_report(code);
        }
    }
    fetch_http_dev_info(connection);
    return waits;
}

bool reports_channels_online(device_connection& connection, login_mode mode) {
    return mode == login_mode::binary && connection.has_message_callback() &&
           !connection.facts().has_camera_channels();
}

void add_info(Json::Value& document, byte_view http_dev_info, const connection_status& status,
              bool over_http) {
    if (address_layout["ip"].get_text(http_dev_info).empty()) return;
    Json::Value info = address_layout.to_json(http_dev_info);
    if (over_http) {
        http_login_layout.add_to(info, http_dev_info);
        if (!kUserName.get_text(http_dev_info).empty()) kUserName.add_to(info, http_dev_info);
        if (status.device_info) json::put(info, "device_info", status.device_info);
        if (status.channel_info) json::put(info, "channel_info", status.channel_info);
    }
    json::put(document, "info", std::move(info));
}

Json::Value status_document(const status_row& row, const connection_status& status) {
    Json::Value document = json::object_of("status", json::literal(row.word));
    if (status.mode.vid != 0 || status.mode.pid != 0 || status.mode.gid != 0) {
        json::put(document, "vid", status.mode.vid);
        json::put(document, "pid", status.mode.pid);
        json::put(document, "gid", status.mode.gid);
    }
    if (status.http_body) json::put(document, "http_body", status.http_body);
    return document;
}

struct refreshed {
    bool facts = false;  // false when that waits for the login's handle
    bool waits_for_channels = false;
};

// What a login tells of the device, fetched before its status is reported.
refreshed refresh_facts(device_connection& connection, const status_row& row) {
    if (row.is_login()) {
        if (connection.defer_device_info(row.login)) {
            connection.state()->mode = row.login;
            return {};
        }
        return {.facts = true,
                .waits_for_channels = fetch_device_info(connection, row.login, true)};
    }
    if (row.kind == status_kind::first_login && !connection.defer_http_dev_info()) {
        fetch_http_dev_info(connection);
    }
    return {.facts = true};
}

void report_status(device_connection& connection, const status_row& row,
                   const connection_status& status, refreshed facts) {
    using status_timing = device_connection::status_timing;
    auto timing = status_timing::in_order;
    if (row.kind == status_kind::link || row.kind == status_kind::mode) {
        timing = status_timing::dropping;
    } else if (facts.waits_for_channels) {
        timing = status_timing::with_channels;
    }

    const bool binary_login = row.login == login_mode::binary;
    Json::Value document = status_document(row, status);
    if (row.is_login() || row.kind == status_kind::first_login) {
        add_info(document, connection.state()->http_dev_info, status, !binary_login);
    }
    const bool delivered = connection.send_status(json::styled(document), timing);

    if (delivered && status.channel_info) {
        const channel_states states = json_channel_states(*connection.state());
        send_channel_status_ex(connection, states);
    }
    if (facts.facts && reports_channels_online(connection, row.login)) {
        report_all_channels_online(connection);
    }
}

}  // namespace

connection_status connection_status::with_payload(uint32_t code, const void* payload) {
    connection_status status{code};
    const status_row* row = row_of(code);
    if (row && row->kind == status_kind::mode) {
        status.mode = load<connection_mode_record>(payload_of(payload, sizeof status.mode));
    } else if (row) {
        status.http_body = static_cast<const char*>(payload);
    }
    return status;
}

connection_status connection_status::with_info(uint32_t code, const char* device_info,
                                               const char* channel_info) {
    if (!row_of(code)) return {code};
    return {.code = code, .device_info = device_info, .channel_info = channel_info};
}

void handle_connection_status(device_connection& connection, const connection_status& status) {
    const status_row* row = row_of(status.code);
    if (!row) return;
    report_status(connection, *row, status, refresh_facts(connection, *row));
}

void follow_up_login(device_connection& connection, login_mode mode) {
    fetch_device_info(connection, mode, false);
    if (reports_channels_online(connection, mode)) report_all_channels_online(connection);
}

// QXNet fills copies: it may deliver messages meanwhile, which need the connection's lock.
void fetch_http_dev_info(device_connection& connection) {
    http_dev_info_record info = connection.state()->http_dev_info;
    QXNetGetHttpDevInfo(connection.connection_handle(), info.data(), sizeof info);
    connection.state()->http_dev_info = info;
}

}  // namespace qx
