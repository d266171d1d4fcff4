#include "session/p2p_tunnel.h"

#include "common/device_words.h"
#include "common/text.h"
#include "platform/qxnet_jobs.h"
#include "session/net_session.h"

namespace qx {
namespace {

constexpr uint32_t kTunnelOpen = 101;

constexpr word<uint32_t> tunnel_status_words[] = {
    {"connecting", 0}, {"close", 2}, {"close", 3}, {"close", 4}, {"success", kTunnelOpen},
};

Json::Value tunnel_info(const p2p_tunnel_status_record& status) {
    Json::Value info(Json::objectValue);
    const auto add_if_given = [&](const char* key, auto value) {
        if (value) json::put(info, key, value);
    };
    add_if_given("real_ip_or_id", status.real_ip_or_id);
    add_if_given("real_port", status.real_port);
    add_if_given("protocol", status.protocol);
    add_if_given("ip", status.local_address);
    add_if_given("port", status.local_port);
    return info;
}

class p2p_tunnel final : public net_session {
public:
    p2p_tunnel(json_callback on_json, void* user)
        : net_session("p2p_tunnel", nullptr, on_json, user, QXNetStopP2PTunnel) {}

    qx_error_code start(const char* json) {
        const auto request = json::parse(json);
        if (!request) return log_error({""}, "p2p_tunnel start", qx_parse_json_error);

        address_ = request["ip or id"].text();
        const std::string ddns_server = request["ddns id server addr"].text();
        const p2p_tunnel_start_record record{
            .ip_or_id = address_.c_str(),
            .port = requested_port(request.root(), 0),
            .p2p_type = code_of(p2p_type_table, request["p2p type"].text(), 0),
            .ddns_id_server = null_if_empty(ddns_server),
            .on_status = record_relay<&p2p_tunnel::on_tunnel_status>,
            .user = user_value(),
            .oem_type = code_of(oem_type_table, request["oem type"].text(), 0),
            .protocol_mask = requested_protocols(request.root(), "protocol"),
            .check_http_api_version = request["enable_http_api_version_check"].boolean(),
        };
        return open({address_.c_str()}, [&] { return QXNetStartP2PTunnel(&record); });
    }

private:
    void on_tunnel_status(const p2p_tunnel_status_record* record) {
        Json::Value status = status_json(word_of(tunnel_status_words, record->status, ""));
        if (record->status == kTunnelOpen) json::put(status, "info", tunnel_info(*record));
        deliver(status);
    }

    std::string address_;
};

}  // namespace

session_handle p2p_tunnel_start(const char* json, json_callback on_json, void* user) {
    return start_session(std::make_shared<p2p_tunnel>(on_json, user), json);
}

}  // namespace qx
