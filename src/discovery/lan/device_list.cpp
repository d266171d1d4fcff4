#include "discovery/lan/device_list.h"

namespace qx::lan {

bool add_pack_request(multicast::Multicast::Request& request, const key_pair& key,
                      const addressee& device, const secret& plaintext) {
    auto blob = key.seal(as_bytes(multicast_base64_decode(device.key)), plaintext.bytes());
    if (!blob) return false;
    auto& pack = *request.add_pack_requests();
    pack.set_dev_id(multicast_base64_decode(device.id));
    pack.set_enc_request(std::move(*blob));
    return true;
}

std::string multi_result_json(const addressee& device, const result_messages& messages) {
    const char* word = "no response";
    if (device.result) {
        const auto value = static_cast<uint32_t>(*device.result);
        word = value < messages.by_value.size() ? messages.by_value[value] : messages.otherwise;
    }
    Json::Value result = json::object_of("dev id", device.id);
    json::put(result, "result", json::literal(word));
    return json::styled(result);
}

void report_parse_error(json_callback callback, void* user) {
    if (callback) callback(R"({"msg":"parse json error"})", user);
}

}  // namespace qx::lan
