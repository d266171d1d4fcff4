#include "api/frame.h"
#include "common/device_words.h"
#include "common/result.h"
#include "common/text.h"
#include "platform/qxnet.h"

using namespace qx;

namespace {

// Two of the types are for logins only.
uint32_t utility_p2p_type(std::string_view word) {
    return word == "TOV" || word == "dorvanek v2" ? 0 : code_of(p2p_type_table, word, 0);
}

template <class Operation, class... Args>
int32_t pass_on(Operation operation, Args... args) noexcept {
    return exported([&] { return success_if(operation(args...) == 0); });
}

}  // namespace

int32_t qx_check_p2p_status(const char* json, json_callback on_json, void* user) {
    return exported([&] {
        const auto request = json::parse(json);
        if (!request) return qx_parse_json_error;
        const std::string id = request["p2p id"].text();
        const std::string type = request["p2p type"].text();
        // A time-out that no word holds is refused as 0 is.
        p2p_status_request record{.time_out = request["time out"].within<uint32_t>().value_or(0),
                                  .p2p_type = utility_p2p_type(type)};
        if (id.empty() || id.size() >= sizeof record.p2p_id || type.empty() ||
            record.time_out == 0 || !on_json) {
            return qx_invalid_argument;
        }
        fill_text(record.p2p_id, id);

        p2p_status_response response{.status = -1};
        if (QXNetCheckP2POnlineStatus(&record, &response) != 0) return qx_failed;
        on_json(json::styled(json::object_of("status", response.status)).c_str(), user);
        return success_if(response.status == 0);
    });
}

int32_t qx_init_p2p_resource_manual(const char* json) {
    return exported([&] {
        const auto request = json::parse(json);
        if (!request) return qx_parse_json_error;
        const std::string type = request["p2p type"].text();
        if (type.empty()) return qx_invalid_argument;
        return success_if(QXNetInitP2P(utility_p2p_type(type), 0) == 0);
    });
}

int32_t qx_register_p2p_process_callback(p2p_callback on_progress, void* user) {
    return pass_on(QXNetRegisterP2PProcessCallback, on_progress, user);
}

int32_t qx_enable_tutk_many_connection(int32_t enable) {
    return pass_on(QXNetEnableTutkManyConnection, enable);
}

int32_t qx_set_operator_plmn(const char* plmn) {
    return pass_on(QXNetSetOperatorPlmn, plmn);
}

int32_t qx_network_status_changed() {
    const network_status_record record{};
    return pass_on(QXNetNetworkStatusChanged, &record);
}

int32_t qx_destroy_p2p_resource_enter_background(int32_t in_background) {
    pass_on(QXNetP2PEnterBackgroundDestroy, in_background);
    return qx_success;
}
