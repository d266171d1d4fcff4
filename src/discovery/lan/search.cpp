#include "discovery/lan/search.h"

#include <set>

#include "common/base64.h"
#include "common/text.h"
#include "common/words.h"

namespace qx::lan {
namespace {

using multicast::DeviceInfo;
using search_request = multicast::Multicast::SearchDeviceRequest;

// Any other code is sent as an empty id.
constexpr word<const char*> manufacturer_code_table[] = {
    {"K21", "116"},   {"K43", ""},     {"K36", "144"}, {"K58", "148"},
    {"K19", "221"},   {"M72", "199"},  {"K64", "313"}, {"K64-1", "313"},
    {"K64-2", "309"}, {"K36-1", "43"}, {"K27", "142"}, {"M35", "253"},
};

struct lan_device_record {
    const opened_reply* reply;
    std::string_view mac;
    std::string wired_ip;
    uint32_t rank;
};

search_request read_request(json::view input) {
    search_request request;
    request.set_must_understand(input["must understand"].boolean());
    request.set_delay(input["delay"].u32());
    // Protobuf leaks a new element when there is no memory for the list to grow.
    request.mutable_manufactures()->Reserve(static_cast<int>(input["manufactures"].size()));
    for (const json::view code : input["manufactures"]) {
        request.add_manufactures(code_of(manufacturer_code_table, code.text(), ""));
    }
    request.add_values_4(1);
    request.add_values_4(0);
    return request;
}

// Some devices pad the numbers of their address with zeros.
std::string normalised_ip(const std::string& text) {
    std::string_view rest = text;
    std::string normal;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (!rest.starts_with('.')) return text;
            rest.remove_prefix(1);
            normal += '.';
        }
        const auto number = take_integer(rest);
        if (!number) return text;
        normal += std::to_string(*number);
    }
    return normal;
}

// The address as a number; what is none comes last.
uint32_t rank_of(std::string_view ip) {
    const uint32_t address = parse_ipv4_address(ip).value_or(UINT32_MAX);
    uint32_t rank = 0;
    for (const uint8_t part : bytes_of(address)) rank = rank << 8 | part;
    return rank;
}

bool compare_ipv4(const lan_device_record& a, const lan_device_record& b) {
    return a.rank < b.rank;
}

// Longer first, then higher first.
bool compare_mac(const lan_device_record& a, const lan_device_record& b) {
    if (a.mac.size() != b.mac.size()) return a.mac.size() > b.mac.size();
    return std::ranges::lexicographical_compare(a.mac, b.mac,
                                                [](signed char x, signed char y) { return x > y; });
}

std::string describe(const lan_device_record& found) {
    const DeviceInfo& info = found.reply->content.search_device().info();
    Json::Value device;
    const auto put = [&](const char* key, const auto& value) { json::put(device, key, value); };

    put("dev id", base64_encode(as_bytes(found.reply->content.dev_id())));
    put("dev enc", base64_encode(as_bytes(found.reply->sender_key)));
    put("dev type", info.dev_type());
    put("software", info.software_version());
    put("dev name", info.dev_name());
    put("mac", info.mac());
    put("phy", info.phyname());
    put("manufacture", info.manufacture());
    put("p2pid", info.p2pid());
    put("channel num", info.channel_num());
    put("analog num", info.analog_num());
    put("category", static_cast<uint32_t>(info.category()));
    put("support sta", info.support_sta());
    put("support ap", info.support_ap());
    put("activated", info.activated());
    put("wired ip", found.wired_ip);
    put("wired mask", info.wired_mask());
    put("wired gateway", info.wired_gw());
    put("wired dns1", info.wired_dns1());
    put("wired dns2", info.wired_dns2());
    put("web port", info.web_port());
    put("wireless ip", info.wireless_ip());
    put("dhcp", json::literal(info.dhcp() ? "dhcp" : "static"));
    put("wired connect", info.wired_connect());
    put("enable wifi", info.enable_wifi());
    put("wifi connect", info.wifi_connect());
    put("ipv6", info.ip6_link_local());
    put("sys channel num", info.sys_channel_num());
    put("cloud id", info.cloud_id());
    put("is added", info.is_added());
    put("product code", info.product_code());
    put("serial number", info.sn());
    put("net card", info.net_card());
    put("cloud switch", info.cloud_switch());
    put("dev data", info.dev_data());
    put("media port", info.media_port());
    put("rtsp port", info.rtsp_port());
    return json::styled(device);
}

report run_search_job(multicast_session& session, search_request& request) {
    return report_search(session.exchange([&](multicast::Multicast& message, const key_pair&) {
        message.mutable_search_device_request()->Swap(&request);
    }));
}

}  // namespace

report report_search(const reply_list& replies) {
    // A device answers once for each local address that reached it.
    std::vector<lan_device_record> devices;
    std::set<std::pair<std::string_view, std::string>> seen;
    for (const opened_reply& reply : replies) {
        if (!reply.content.has_search_device()) continue;
        const DeviceInfo& info = reply.content.search_device().info();
        const std::string ip = normalised_ip(info.wired_ip());
        if (seen.emplace(info.mac(), ip).second) {
            devices.push_back({&reply, until_zero(info.mac()), ip, rank_of(ip)});
        }
    }
    std::stable_sort(devices.begin(), devices.end(), compare_mac);
    std::stable_sort(devices.begin(), devices.end(), compare_ipv4);

    report texts(devices.size());
    std::transform(devices.begin(), devices.end(), texts.begin(), describe);
    return texts;
}

std::unique_ptr<multi_job> start_multi_search(const char* json, json_callback callback,
                                              void* user) {
    const auto input = json::parse(json);
    if (!input) return nullptr;
    return std::make_unique<multi_job>(
        input.root(), callback, user,
        [request = read_request(input.root())](multicast_session& session) mutable {
            return run_search_job(session, request);
        });
}

}  // namespace qx::lan
