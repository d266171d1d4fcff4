#include "param/pages/pages.h"

namespace qx {
namespace {

constexpr field address(size_t offset, const char* key) {
    return u8(offset, key).array(4).items();
}

// The log-in texts and switch addresses are read-only here because a set writes them only in
// groups, below.
constexpr field network_fields[] = {
    address(4, "IPAddr"),
    address(8, "NetMask"),
    address(12, "GateWay"),
    u32(16, "Port"),
    u32(20, "WebPort"),
    u8(24, "NetworkMode"),
    u8(25, "UseUPNP"),
    u16(26, "MobilePort"),
    address(28, "dns1"),
    address(32, "dns2"),
    text(36, 36, "PPPOEuser").read_only(),
    text(72, 36, "Password").read_only(),
    text(108, 36, "APN").read_only(),
    text(144, 36, "DialCode").read_only(),
    text(180, 36, "WirelessUser").read_only(),
    text(216, 36, "WirelessPwd").read_only(),
    u8(252, "EncodeFlag"),
    u8(254, "PPPoEState").read_only(),
    address(255, "PPPoEIPaddr").read_only(),
    u8(259, "BandWidth"),
    u16(262, "IpKBPort"),
    u8(265, "UseIPV6").read_only(),
    u8(266, "EnablePPPOE"),
    u8(267, "Enable3G"),
    u8(268, "EnableDHCP"),
    u8(269, "DownloadSpeed"),
    u8(270, "P2Pswitch").if_present(),
    u8(271, "Connect_Procotol"),
    u8(272, "WifiStation").read_only(),
    u8(273, "EnableWifi"),
    address(274, "WifiIPAdrr"),
    u8(278, "DnsType").if_present(),
    text(280, 36, "User3G").read_only(),
    text(316, 36, "Pwd3G").read_only(),
    u8(352, "switchIPAddr").array(4).read_only(),
    u8(356, "switchNetMask").array(4).read_only(),
    u8(360, "switchGateWay").array(4).read_only(),
    u16(364, "ClientAutoExtPort"),
    u16(366, "WebAutoExtPort"),
    u8(368, "TransmissionMode").array(16).read_only(),
    u8(384, "SwitchMode"),
    u8(385, "TOEFlag").if_present(),
    text(400, 16, "ExternIP").read_only(),
    u8(416, "ExternPortStatus").read_only(),
    u8(417, "ExternWebPortStatus").read_only(),
    u8(418, "ExternMobilePortStatus").read_only(),
    u8(419, "ExternRtspPortStatus").read_only(),
    u8(420, "ExternHttpsPortStatus").read_only(),
    u8(422, "useUPnPStrategy").read_only(),
    u8(423, "UPnPAutoSwitch"),
    u32(424, "ClientExtPort"),
    u32(428, "WebExtPort"),
    u32(432, "MobileExtPort"),
    u8(436, "UseUPNPsingle").array(16),
    u32(452, "HttpsIntPort"),
    u32(456, "HttpsExtPort"),
};
constexpr layout network_layout{460, network_fields};

constexpr field pppoe_texts[] = {network_layout["PPPOEuser"], network_layout["Password"]};
constexpr field wireless_texts[] = {network_layout["WirelessUser"], network_layout["WirelessPwd"]};
constexpr field mobile_texts[] = {network_layout["APN"], network_layout["DialCode"],
                                  network_layout["User3G"], network_layout["Pwd3G"]};
constexpr field switch_addresses[] = {network_layout["switchIPAddr"],
                                      network_layout["switchNetMask"],
                                      network_layout["switchGateWay"]};

constexpr field ipv6_fields[] = {
    i32(4, "prefixlen"),
    text(8, 40, "Local_ipv6_addr"),
    text(48, 40, "Global_ipv6_addr"),
    text(88, 40, "ipv6_dns_addr"),
};
constexpr layout ipv6_layout{136, ipv6_fields};

constexpr field rtsp_fields[] = {u32(4, "RtspPort"), u8(82, "IpEyeEnable"), u32(84, "RtspExtPort")};
constexpr layout rtsp_layout{88, rtsp_fields};

// The values of "NetworkMode", and of "curPage", the application's page that is being saved.
enum : uint64_t { kPppoeMode = 1, kMobileMode = 3, kWirelessMode = 4 };
enum : int32_t { kPppoePage = 1, kMobilePage = 2, kWirelessPage = 3 };

void apply_groups(json::view object, mutable_bytes record) {
    const auto apply = [&](std::span<const field> group) {
        for (const field& each : group) each.assign(object[each.key()], record);
    };
    const uint64_t mode = network_layout["NetworkMode"].get(record);
    const auto page = object["curPage"].within<int32_t>();
    if (mode == kPppoeMode || page == kPppoePage) {
        apply(pppoe_texts);
    } else if (mode == kMobileMode || page == kMobilePage) {
        apply(mobile_texts);
        apply(wireless_texts);
    } else if (mode == kWirelessMode || page == kWirelessPage) {
        apply(wireless_texts);
    }
    if (object["switchIPAddr"].is_array()) apply(switch_addresses);
}

// One of the page's three records.
struct net_record {
    net_record(uint32_t code, const layout& table)
        : form(single_record_form(code, table.size())), fields(table) {}

    query_outcome query(const param_call& call, bool defaults, Json::Value& answer) {
        const query_outcome outcome = cache.query(call, form, {.defaults = defaults});
        if (has_answer(outcome)) fields.add_to(answer, cache.records().main);
        return outcome;
    }

    ParamSetResult set(const param_call& call, json::view object,
                       void (*apply_more)(json::view, mutable_bytes) = nullptr) {
        // A record that the device did not give is not sent, which fails a set that needs it.
        if (!cache.belongs_to(call)) {
            return fields.is_mentioned_in(object) ? ParamSetResult::failed : ParamSetResult::done;
        }
        param_records changed = cache.records();
        fields.apply(object, changed.main);
        if (apply_more) apply_more(object, changed.main);
        put_size_word(changed.main);
        return cache.commit(call, form.code, std::move(changed));
    }

    const param_form form;
    const layout fields;
    param_cache cache;
};

class NetBase final : public CParamBase {
public:
    std::string QueryAll(const param_call& call, bool defaults) override {
        Json::Value answer;
        const query_outcome outcome = query(call, defaults, answer);
        return has_answer(outcome) ? json::compact(answer) : refusal_word(outcome);
    }

    ParamSetResult SetAll(const param_call& call, const char* data) override {
        const auto object = object_data(data);
        if (!object) return ParamSetResult::failed;
        if (!asked_all_ || !network_.cache.belongs_to(call)) {
            Json::Value unused;
            const query_outcome outcome = query(call, false, unused);
            if (outcome != query_outcome::done) return refusal_result(outcome);
        }
        const bool with_ipv6 = network_layout["UseIPV6"].get(network_.cache.records().main) != 0 &&
                               object["IsSetWifi"].within<int32_t>() == 0;

        ParamSetResult worst = rtsp_.set(call, object.root());
        const auto go_on = [&](net_record& record, auto... more) {
            if (worst == ParamSetResult::no_right) return;
            const ParamSetResult result = record.set(call, object.root(), more...);
            if (result != ParamSetResult::done) worst = result;
        };
        go_on(network_, apply_groups);
        if (with_ipv6) go_on(ipv6_);
        return worst;
    }

private:
    // Only the network record is needed for an answer, and only it has defaults.
    query_outcome query(const param_call& call, bool defaults, Json::Value& answer) {
        asked_all_ = false;
        const query_outcome outcome = network_.query(call, defaults, answer);
        if (has_answer(outcome)) {
            ipv6_.query(call, false, answer);
            rtsp_.query(call, false, answer);
        }
        asked_all_ = true;
        return outcome;
    }

    net_record network_{511, network_layout};
    net_record ipv6_{600, ipv6_layout};
    net_record rtsp_{548, rtsp_layout};
    // False after a query that ran out of memory: the device may have the records it left out.
    bool asked_all_ = false;
};

}  // namespace

page_ptr make_net_base() {
    return std::make_unique<NetBase>();
}

}  // namespace qx
