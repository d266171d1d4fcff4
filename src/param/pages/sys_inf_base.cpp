/*
 * Shows a device's identity, versions, addresses and ports as one JSON object, and sets its name,
 * number and P2P switch. A query fills the basic record and, if the request asks for it, adds the
 * keys of an extended record. Each record has its own cache. The query also leaves flags behind
 * that decide what a later set may touch, so the two calls are not independent.
 */
#include <cstdio>

#include "common/text.h"
#include "param/pages/pages.h"

namespace qx {
namespace {

// With this provider the DDNS status is a number, not a text.
Json::Value is_vab_ddns(byte_view marker) {
    // The status bytes have two possible meanings, and this marker tells which one applies.
    return load<uint8_t>(marker) == 0xAA;
}

Json::Value padded_address(byte_view address) {
    const auto parts = load<byte_array<4>>(address);
    char text[16];
    std::snprintf(text, sizeof text, "%03d.%03d.%03d.%03d", parts[0], parts[1], parts[2], parts[3]);
    return text;
}

// A set writes only "DeviceName" and "DeviceID" of these, and "P2PSwitch" of the next.
constexpr field system_fields[] = {
    u32(0, "StructSize"),
    text(4, 36, "DeviceName").if_present(),
    u32(40, "DeviceID").if_present(),
    u8(44, "TvSystem"),
    text(45, 36, "DeviceType"),
    text(81, 36, "MacAddr"),
    text(117, 36, "SoftwareVer"),
    text(153, 36, "HardwareVer"),
    text(189, 36, "IEVer"),
    text(225, 19, "IpAddr"),
    u32(244, "MobilePort"),
    u32(248, "Port"),
    u32(252, "WebPort"),
    text(256, 35, "DdnsHostStatus"),
    u8(256, "DdnsHostStatusFirst"),
    formatted(291, 1, "IsVABDDNS", is_vab_ddns),
    text(292, 36, "HddStatus"),
    text(328, 12, "P2pKeyID"),
    text(340, 40, "P2pUID"),
    text(385, 16, "AgentVer"),
    text(401, 32, "DongleVer"),
    text(433, 17, "SerialNumber"),
    u8(450, "DdnsEnabled"),
    u8(451, "DhcpEnabled"),
    u8(452, "UpnpEnabled"),
    text(453, 16, "WifiIPAddr"),
    u8(469, "EnableWifi"),
    u8(470, "UseIPV6"),
    u8(471, "P2PSwitchFlag"),
    u8(472, "DrivesNumber"),
    text(473, 36, "DomainName"),
    text(509, 8, "AgentType"),
    text(517, 32, "SerialNumberEX"),
    text(549, 36, "WifiVer"),
    text(585, 16, "NetMask"),
    formatted(601, 4, "GateWay", padded_address),
    text(617, 43, "IPv6Addr"),
    u32(660, "ClientExtPort"),
    u32(664, "WebExtPort"),
    u32(668, "MobileExtPort"),
    text(676, 16, "UseUPNP"),
    u32(692, "HttpsIntPort"),
    u32(696, "HttpsExtPort"),
};
constexpr layout system_layout{700, system_fields};
constexpr param_form system_form = single_record_form(502, system_layout.size());

constexpr field extended_fields[] = {
    text(8, 32, "DeviceIDEx"), text(40, 16, "AFVersion"),  u8(56, "P2PSwitch"),
    text(57, 15, "c0Model"),   text(72, 64, "NVRVersion"), text(136, 64, "INTModelVersion"),
    u64(200, "u64SysFeature"),
};
constexpr layout extended_layout{208, extended_fields};
constexpr param_form extended_form = single_record_form(803, extended_layout.size());

// These are the same two fields as in system_layout, under a layout of their own, so that applying
// it cannot write any other part of the record.
constexpr field identity_fields[] = {system_layout["DeviceName"], system_layout["DeviceID"]};
constexpr layout identity_layout{system_layout.size(), identity_fields};
// Used alone for a set, so the other extended fields are not taken from the JSON.
constexpr field kP2pSwitch = extended_layout["P2PSwitch"];

Json::Value system_to_json(byte_view record) {
    Json::Value object = system_layout.to_json(record);
    // "DdnsHostStatus" and "DdnsHostStatusFirst" both start at byte 256. The general conversion
    // gives the first as text; when the marker is set, the byte is added again under the text's
    // key, so a byte of 3 is shown as the number 3.
    if (json::view(object)["IsVABDDNS"].boolean()) {
        system_layout["DdnsHostStatusFirst"].renamed("DdnsHostStatus").add_to(object, record);
    }
    return object;
}

// The application sees a malformed identifier, but the device does not get it back.
void clear_malformed_p2p_uid(mutable_bytes record) {
    constexpr field uid = system_layout["P2pUID"];
    const auto is_allowed = [](char c) { return c == '-' || is_alnum_char(c); };
    // A single character other than a letter, digit or hyphen clears the whole identifier, not
    // just that character. An empty one passes the test and stays empty.
    if (!std::ranges::all_of(uid.get_text(record), is_allowed)) uid.put_text(record, "");
}

class CSysInfBase final : public CParamBase {
public:
    // The device is asked before the request data is parsed. Bad data therefore ends in a failed
    // answer although the basic record has already been queried, and with_extended_ keeps its
    // value from an earlier query.
    std::string QueryWithData(const param_call& call, const std::string& data) override {
        const query_outcome outcome = system_.query(call, system_form);
        if (!has_answer(outcome)) return refusal_word(outcome);
        const auto options = json::parse_page_data(data.c_str());
        // Remembered for send_identity, which clears a malformed identifier only if this query got
        // past its data.
        p2p_uid_checked_ = static_cast<bool>(options);
        if (!options) return kAnswerFailed;

        Json::Value answer = system_to_json(system_.records().main);
        with_extended_ = options["bQuerySecondParam"].boolean();
        if (with_extended_) {
            // A missing extended record does not spoil the answer, which then has the basic keys
            // alone. The login is noted instead, so that a later set of the switch under it fails
            // without asking the device. A successful query resets the note to 0.
            const bool given = has_answer(extended_.query(call, extended_form));
            if (given) extended_layout.add_to(answer, extended_.records().main);
            login_without_extended_ = given ? 0 : call.login_id;
        }
        return json::compact(answer);
    }

    // Sets up to two records, the identity first. A refusal for lack of rights ends the set at
    // once, but after another failure the switch is still tried. A failure of the switch takes
    // precedence in the result; otherwise the result of the identity counts. If the JSON mentions
    // neither, nothing is sent and the set counts as done.
    ParamSetResult SetAll(const param_call& call, const char* data) override {
        const auto object = object_data(data);
        if (!object) return ParamSetResult::failed;

        ParamSetResult identity = ParamSetResult::done;
        if (identity_layout.is_mentioned_in(object.root())) {
            // The name and number are only a small part of the record, so the rest must be at hand
            // before they can be changed.
            const query_outcome outcome = system_.acquire(call, system_form);
            if (outcome != query_outcome::done) return refusal_result(outcome);
            identity = send_identity(call, object.root());
            if (identity == ParamSetResult::no_right) return identity;
        }
        const ParamSetResult p2p = set_p2p_switch(call, object.root());
        return p2p == ParamSetResult::done ? identity : p2p;
    }

private:
    ParamSetResult send_identity(const param_call& call, json::view object) {
        // A copy, so that the cache is not altered before the commit.
        param_records changed = system_.records();
        identity_layout.apply(object, changed.main);
        // A query whose data did not parse stopped before it checked the identifier.
        if (p2p_uid_checked_) clear_malformed_p2p_uid(changed.main);
        return system_.commit(call, system_form.code, std::move(changed));
    }

    ParamSetResult set_p2p_switch(const param_call& call, json::view object) {
        // Without the key, or if the last parsed query did not ask for the extended record, there
        // is nothing to do, and that is no error.
        if (!with_extended_ || !object[kP2pSwitch.key()].present()) return ParamSetResult::done;
        if (call.login_id == login_without_extended_) return ParamSetResult::failed;
        return extended_.update(call, extended_form, std::nullopt, [&](param_records& records) {
            kP2pSwitch.apply(object, records.main);
            return true;
        });
    }

    param_cache system_;
    param_cache extended_;
    // Not every device has the extended record, so a set touches it only if the last query asked.
    bool with_extended_ = false;
    // The login whose last extended query had no answer, or 0 if there is none.
    uint64_t login_without_extended_ = 0;
    bool p2p_uid_checked_ = true;
};

}  // namespace

page_ptr make_sys_inf_base() {
    return std::make_unique<CSysInfBase>();
}

}  // namespace qx
