// Update: changes the names and network settings of devices. The first round fetches each device's
// challenge, the second answers it.
#include "discovery/lan/device_list.h"

namespace qx::lan {
namespace {

using multicast::DecReply;
using multicast::DeviceInfo;
using update_info = multicast::DecRequest::UpdateInfo;

constexpr const char* update_result_messages[] = {
    "success", "not support", "check error", "need auth", "update failed", "no response",
};

// An empty text and a zero ask for no change. Devices get the field numbers in this order.
update_info read_wanted_values(json::view wanted) {
    update_info update;
    DeviceInfo& info = *update.mutable_info();
    const auto text = [&](const char* key, int number, std::string* field) {
        *field = wanted[key].text();
        if (!field->empty()) update.add_changed_fields(number);
    };
    // A port that no field holds asks for no change, as 0 does.
    const auto port = [&](const char* key, int number) {
        const uint32_t value = wanted[key].within<uint32_t>().value_or(0);
        if (value != 0) update.add_changed_fields(number);
        return value;
    };

    std::string mode;
    text("dev name", DeviceInfo::kDevNameFieldNumber, info.mutable_dev_name());
    text("dev type", DeviceInfo::kDevTypeFieldNumber, info.mutable_dev_type());
    text("ipv6", DeviceInfo::kIp6LinkLocalFieldNumber, info.mutable_ip6_link_local());
    text("dhcp", DeviceInfo::kDhcpFieldNumber, &mode);
    info.set_dhcp(mode == "dhcp");
    text("manufacture", DeviceInfo::kManufactureFieldNumber, info.mutable_manufacture());
    info.set_media_port(port("media port", DeviceInfo::kMediaPortFieldNumber));
    info.set_web_port(port("web port", DeviceInfo::kWebPortFieldNumber));
    text("wired dns1", DeviceInfo::kWiredDns1FieldNumber, info.mutable_wired_dns1());
    text("wired dns2", DeviceInfo::kWiredDns2FieldNumber, info.mutable_wired_dns2());
    text("wired gateway", DeviceInfo::kWiredGwFieldNumber, info.mutable_wired_gw());
    text("wired ip", DeviceInfo::kWiredIpFieldNumber, info.mutable_wired_ip());
    text("wired mask", DeviceInfo::kWiredMaskFieldNumber, info.mutable_wired_mask());
    text("wireless ip", DeviceInfo::kWirelessIpFieldNumber, info.mutable_wireless_ip());
    text("net card", DeviceInfo::kNetCardFieldNumber, info.mutable_net_card());
    if (!info.net_card().empty()) {
        info.set_cloud_switch(wanted["cloud switch"].boolean());
        update.add_changed_fields(DeviceInfo::kCloudSwitchFieldNumber);
    }
    return update;
}

struct update_request_record : addressee {
    secret password;
    update_info update;  // all but the digest

    static std::optional<update_request_record> read(json::view entry) {
        const auto wanted = json::parse(entry["info"].text());
        if (!wanted) return std::nullopt;
        update_info update = read_wanted_values(wanted.root());
        update.set_username(entry["username"].text());
        return update_request_record{addressee(entry), secret(entry["password"].text()),
                                     std::move(update)};
    }

    secret plaintext() const {
        multicast::DecRequest request;
        update_info& body = *request.mutable_update_info() = update;
        const at_exit forget([&] { wipe(*body.mutable_digest()); });
        body.mutable_digest()->assign(update_digest(password, update.challenge()).text());
        return secret(request.SerializeAsString());
    }
};

using update_list = device_list<update_request_record>;

report run_update_job(multicast_session& session, update_list& devices) {
    devices.exchange(session, DecReply::kUpdateInfo, [](auto& device, const DecReply& reply) {
        device.update.set_challenge(reply.update_info().challenge());
    });
    devices.exchange(session, DecReply::kUpdateInfo, [](auto& device, const DecReply& reply) {
        device.result = reply.update_info().result();
    });
    return devices.results({update_result_messages, "update failed"});
}

}  // namespace

std::unique_ptr<multi_job> start_multi_update(const char* json, json_callback callback,
                                              void* user) {
    return update_list::start(json, callback, user, run_update_job);
}

}  // namespace qx::lan
