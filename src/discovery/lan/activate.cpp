// Activation: gives new devices their first password.
#include "discovery/lan/device_list.h"

namespace qx::lan {
namespace {

using multicast::DecReply;

constexpr const char* activate_result_messages[] = {
    "success",
    "not support",
    "check error",
    "key error",
    "rule not met",
    "weak password dictionary",
    "device is activated",
    "save failed",
    "ipc rule not met",
    "no response",
};

struct activate_request_record : addressee {
    secret password;
    secret conn_ipc_pwd;
    multicast::ClientType client_type;
    bool sync_onvif;
    bool is_sync_pwd;

    static std::optional<activate_request_record> read(json::view entry) {
        const bool is_web = entry["client type"].within<int32_t>() != multicast::NVR_OR_SWITCH;
        return activate_request_record{
            addressee(entry),
            secret(entry["password"].text()),
            secret(entry["conn ipc pwd"].text()),
            is_web ? multicast::WEB : multicast::NVR_OR_SWITCH,
            entry["sync onvif"].boolean(),
            entry["is sync pwd"].boolean(),
        };
    }

    secret plaintext() const {
        multicast::DecRequest request;
        auto& body = *request.mutable_set_password();
        const at_exit forget([&] {
            wipe(*body.mutable_password());
            wipe(*body.mutable_conn_ipc_pwd());
        });
        body.mutable_password()->assign(password.text());
        body.mutable_conn_ipc_pwd()->assign(conn_ipc_pwd.text());
        body.set_client_type(client_type);
        body.set_sync_onvif(sync_onvif);
        body.set_is_sync_pwd(is_sync_pwd);
        return secret(request.SerializeAsString());
    }
};

using activate_list = device_list<activate_request_record>;

report run_activate_job(multicast_session& session, activate_list& devices) {
    devices.exchange(session, DecReply::kSetPassword, [](auto& device, const DecReply& reply) {
        device.result = reply.set_password().result();
    });
    return devices.results({activate_result_messages, "save failed"});
}

}  // namespace

std::unique_ptr<multi_job> start_multi_activate(const char* json, json_callback callback,
                                                void* user) {
    return activate_list::start(json, callback, user, run_activate_job);
}

}  // namespace qx::lan
