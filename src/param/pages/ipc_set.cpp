// A recorder's cameras: those bound to its channels, and those that it finds on its network.
#include <set>

#include "common/text.h"
#include "param/pages/pages.h"
#include "platform/qxnet_camera_search.h"

namespace qx {
namespace {

Json::Value dotted(byte_view address) {
    return format_ipv4_address(address);
}

constexpr field address(size_t offset, const char* key) {
    return u8(offset, key).array(4);
}

// An address as four members, one for each byte.
using octet_keys = std::array<const char*, 4>;
using octet_fields = std::array<field, 4>;

constexpr octet_fields octets(const field& bytes, const octet_keys& keys) {
    return {bytes[0].renamed(keys[0]), bytes[1].renamed(keys[1]), bytes[2].renamed(keys[2]),
            bytes[3].renamed(keys[3])};
}

constexpr octet_keys kNetmaskKeys{"Netmask_0", "Netmask_1", "Netmask_2", "Netmask_3"};
constexpr octet_keys kGatewayKeys{"GateWay_0", "GateWay_1", "GateWay_2", "GateWay_3"};
constexpr octet_keys kDns1Keys{"Dns1_0", "Dns1_1", "Dns1_2", "Dns1_3"};
constexpr octet_keys kDns2Keys{"Dns2_0", "Dns2_1", "Dns2_2", "Dns2_3"};

// A channel, as the list answers it.

constexpr size_t kChannelAddress = 8;
constexpr size_t kChannelNetmask = 284;

constexpr field channel_fields[] = {
    u8(kChannelAddress, "IP0"),
    u8(kChannelAddress + 1, "IP1"),
    u8(kChannelAddress + 2, "IP2"),
    u8(kChannelAddress + 3, "IP3"),
    u32(12, "Port"),
    text(16, 36, "UserName"),
    text(52, 36, "UserPW"),
    u8(88, "ChnNo"),
    u8(89, "Protocol"),
    u8(90, "Enable"),
    u8(91, "ChnMax"),
    u8(92, "IPChnStatus"),
    u8(93, "Version"),
    u8(94, "switchmode"),
    i32(96, "u64devType_Low"),
    i32(100, "u64devType_High"),
    text(104, 36, "macAddr"),
    text(140, 36, "IpcName"),
    text(176, 36, "DevType2"),
    text(212, 36, "Manufacturer"),
    text(248, 36, "SoftVersion"),
    formatted(kChannelNetmask, 4, "mask", dotted),
    text(288, 36, "DevAlias"),
    u8(324, "AliasPos"),
    text(328, 64, "sIPAddr"),
    address(392, "GateWay"),
    address(396, "dns1"),
    address(400, "dns2"),
    u32(404, "IEport"),
    text(410, 32, "P2pUID"),
    u8(442, "poeflag"),
    u8(444, "poePhyMode"),
    text(456, 64, "Ipv6Addr"),
};
constexpr layout channel_layout{768, channel_fields};
constexpr param_form channel_form{
    .code = 530, .record_size = channel_layout.size(), .has_defaults = false};

constexpr field kEnable = channel_layout["Enable"];
constexpr field kNetmask = address(kChannelNetmask, "mask");

// The same record, under the keys of the changes.

constexpr field connection_fields[] = {
    channel_layout["sIPAddr"].renamed("ip"),
    channel_layout["Port"].renamed("port"),
    channel_layout["Protocol"].renamed("protocol"),
    channel_layout["UserName"].renamed("username"),
    channel_layout["UserPW"].renamed("password"),
    channel_layout["Ipv6Addr"].if_present(),
    channel_layout["macAddr"].renamed("mac").if_present(),
    channel_layout["ChnMax"].renamed("chnmax").if_present(),
};

constexpr field bind_fields[] = {
    channel_layout["Manufacturer"].renamed("manufacturer").if_present(),
    channel_layout["SoftVersion"].renamed("softversion").if_present(),
    channel_layout["DevType2"].renamed("devtype").if_present(),
    channel_layout["IEport"].renamed("WebPort").if_present(),
    channel_layout["Version"].if_present(),
    kEnable.if_present(),
    u8(408, "switchflag").if_present(),
    u8(409, "portnum").if_present(),
    u8(448, "MulChannel").array(8).if_present(),
};
constexpr octet_fields bind_addresses[] = {
    octets(kNetmask, kNetmaskKeys),
    octets(channel_layout["GateWay"], kGatewayKeys),
    octets(channel_layout["dns1"], kDns1Keys),
    octets(channel_layout["dns2"], kDns2Keys),
};
constexpr field bind_type_halves[] = {
    channel_layout["u64devType_Low"].renamed("DevTypeULLlo"),
    channel_layout["u64devType_High"].renamed("DevTypeULLhi"),
};

constexpr field modify_fields[] = {
    channel_layout["DevAlias"].renamed("devalias"),
    channel_layout["AliasPos"].renamed("aliaspos"),
    channel_layout["poeflag"],
    channel_layout["poePhyMode"],
    channel_layout["ChnNo"].if_present(),
};
constexpr octet_fields modify_netmask =
    octets(kNetmask, {"netmask_0", "netmask_1", "netmask_2", "netmask_3"});

// A camera that the search found.

constexpr field found_fields[] = {
    formatted(4, 4, "IPAddr", dotted),
    address(8, "Netmask"),
    address(12, "GateWay"),
    address(16, "Dns1"),
    address(20, "Dns2"),
    u32(24, "port"),
    u32(28, "WebPort"),
    text(40, 36, "UserName"),
    text(76, 36, "UserPW"),
    u8(148, "Protocol"),
    u8(149, "chnmax"),
    u8(150, "Version"),
    u8(151, "switchmode"),
    text(152, 36, "MacAddr"),
    u8(188, "switchflag"),
    u8(189, "portnum"),
    i32(192, "DevTypeULLlo"),
    i32(196, "DevTypeULLhi"),
    text(200, 36, "hardware"),
    text(236, 36, "softversion"),
    text(272, 24, "devtype"),
    text(296, 40, "manufacturer"),
    u8(336, "MulChannel").array(8),
    text(344, 64, "Ipv6Addr"),
};
constexpr layout found_layout{408, found_fields};
constexpr octet_fields found_addresses[] = {
    octets(found_layout["Netmask"], kNetmaskKeys),
    octets(found_layout["GateWay"], kGatewayKeys),
    octets(found_layout["Dns1"], kDns1Keys),
    octets(found_layout["Dns2"], kDns2Keys),
};
constexpr field kFoundAddress = found_layout["IPAddr"];
constexpr field kFoundKind = text(32, 8, "kind");

// New network settings for a camera.

constexpr field network_fields[] = {
    u32(4, "ChannelMask"),       u32(8, "DevTypeULL_Low"),
    u32(12, "DevTypeULL_High"),  u32(16, "httpPort"),
    u32(20, "mediaPort"),        u32(24, "Protocol"),
    u8(28, "Version"),           u8(29, "netMode"),
    text(60, 64, "DevType"),     text(124, 64, "Manufacturer"),
    text(188, 64, "DevVersion"), address(252, "oldIPAddr"),
    address(316, "ipaddr"),      address(380, "submask"),
    address(444, "gateway"),     text(508, 64, "macaddr"),
    address(572, "dns1"),        address(636, "dns2"),
    text(700, 32, "UserName"),   text(732, 32, "Password"),
    text(764, 64, "Ipv6Addr"),
};
constexpr layout network_layout{832, network_fields};

constexpr uint32_t kSearchCode = 310;
constexpr uint32_t kReaddressCode = 848;

enum change_type : size_t { kBind, kModify, kDelete, kReaddress, kChangeTypes };

// A number below `count`, 0 when absent. Stricter than other keys, since a misread one would
// change the wrong camera.
std::optional<size_t> index_in(json::view entry, const char* key, size_t count) {
    const json::view value = entry[key];
    if (!entry.is_object() || (value.present() && !value.reads_as_number())) return std::nullopt;
    const auto index = value.within<int64_t>(0, static_cast<int64_t>(count) - 1);
    return index ? std::optional(static_cast<size_t>(*index)) : std::nullopt;
}

void apply(std::span<const field> fields, json::view entry, mutable_bytes record) {
    layout(channel_layout.size(), fields).apply(entry, record);
}

void apply_connection(json::view entry, size_t channel, mutable_bytes record) {
    apply(connection_fields, entry, record);
    put_size_word(record);
    put_channel_word(record, static_cast<uint32_t>(channel));
}

void bind_camera(json::view entry, size_t channel, mutable_bytes record) {
    const auto given = [&](const field& each) { return entry[each.key()].present(); };
    apply_connection(entry, channel, record);
    apply(bind_fields, entry, record);
    for (const octet_fields& group : bind_addresses) {
        if (given(group.front())) apply(group, entry, record);
    }
    if (std::ranges::all_of(bind_type_halves, given)) apply(bind_type_halves, entry, record);
    if (!given(kEnable)) kEnable.put(record, 1);
}

void modify_camera(json::view entry, size_t channel, mutable_bytes record) {
    apply_connection(entry, channel, record);
    apply(modify_fields, entry, record);
    apply(modify_netmask, entry, record);
}

void delete_camera(json::view, size_t, mutable_bytes record) {
    kEnable.put(record, 0);
}

// The list with some channels changed, and those channels alone, which are what is sent.
struct channel_changes {
    explicit channel_changes(param_records list) : all(std::move(list)) {}

    // False if the entry names no channel.
    bool add(json::view entry, const char* channel_key,
             void (*change)(json::view, size_t, mutable_bytes)) {
        const auto channel = index_in(entry, channel_key, all.list.size());
        if (!channel) return false;
        change(entry, *channel, all.list[*channel]);
        changed.list.append(all.list[*channel]);
        return true;
    }

    param_records all;
    param_records changed{{}, record_list(channel_layout.size())};
};

bool BindCameras(json::view entries, channel_changes& changes) {
    if (entries.size() > changes.all.list.size()) return false;
    for (const json::view entry : entries) {
        if (!changes.add(entry, "boundchannel", bind_camera)) return false;
    }
    return true;
}

bool ModifyCamera(json::view entry, channel_changes& changes) {
    return changes.add(entry, "boundchannel", modify_camera);
}

bool DeleteCameras(json::view entries, channel_changes& changes) {
    for (size_t i = 0; i < std::min(entries.size(), changes.all.list.size()); ++i) {
        if (!changes.add(entries[i], "deleteindex", delete_camera)) return false;
    }
    return true;
}

ParamSetResult ReaddressCamera(const param_call& call, json::view settings) {
    if (!settings.is_object()) return ParamSetResult::failed;
    param_records records{{}, record_list(network_layout.size())};
    const mutable_bytes record = records.list.append();
    put_size_word(record);
    network_layout.apply(settings, record);
    return send_records(call, kReaddressCode, records);
}

struct camera_search {
    bool run(const param_call& call) {
        const TemporaryParamRequest request{
            .code = kSearchCode,
            .condition = &call.facts.user_key,
            .condition_size = sizeof call.facts.user_key,
            .record_size = found_layout.size(),
            .on_record = direct_relay<&camera_search::on_record>,
            .user = this,
        };
        const int32_t result = QXNetQueryTemporaryParam(call.connection_handle, &request);
        if (result == kParamFailed || found.size() != delivered) return false;
        // A recorder that has found nothing may send one record without an address.
        if (found.size() == 1 && kFoundAddress.within(found[0]).front() == 0) found = record_list();
        return true;
    }

    void on_record(const void* record) {
        ++delivered;
        found.append(payload_of(record, found_layout.size()));
    }

    record_list found{found_layout.size()};
    size_t delivered = 0;  // more than were found when there was no memory for one
};

Json::Value found_to_json(byte_view camera) {
    Json::Value element = found_layout.to_json(camera);
    for (const octet_fields& group : found_addresses) {
        for (const field& octet : group) octet.add_to(element, camera);
    }
    return element;
}

class IPCSet final : public list_page {
public:
    IPCSet() : list_page(channel_form, channel_layout) {}

    std::string QueryAll(const param_call& call, bool) override {
        const query_outcome outcome = query(call);
        return outcome == query_outcome::done ? ListToJson(call) : refusal_word(outcome);
    }

    std::string QueryCached(const param_call& call) override {
        if (!cache_.belongs_to(call)) return json::compact(Json::arrayValue);
        note_bound_cameras();
        return ListToJson(call);
    }

    std::string QueryTemporary(const param_call& call) override {
        camera_search search;
        if (!search.run(call)) return kAnswerFailed;

        Json::Value list(Json::arrayValue);
        for (size_t i = 0; i < search.found.size(); ++i) {
            const byte_view camera = search.found[i];
            const endpoint at{load<uint32_t>(kFoundAddress.within(camera)),
                              found_layout["port"].get(camera)};
            if (cache_.belongs_to(call) && bound_cameras_.contains(at)) continue;
            if (!kFoundKind.get_text(camera).starts_with("NVR")) list.append(found_to_json(camera));
        }
        return json::compact(list);
    }

    ParamSetResult SetAll(const param_call& call, const char* data) override {
        const auto request = object_data(data);
        const json::view subject = request["data"];
        switch (index_in(request.root(), "type", kChangeTypes).value_or(kChangeTypes)) {
            case kBind:
                return change_channels(call, subject, BindCameras);
            case kModify:
                return change_channels(call, subject, ModifyCamera);
            case kDelete:
                return change_channels(call, subject, DeleteCameras);
            case kReaddress:
                return ReaddressCamera(call, subject);
            default:
                return ParamSetResult::failed;
        }
    }

private:
    using endpoint = std::pair<uint32_t, uint64_t>;  // address and port

    query_outcome query(const param_call& call) {
        const query_outcome outcome = cache_.query(call, channel_form);
        note_bound_cameras();
        return outcome;
    }

    void note_bound_cameras() {
        bound_cameras_.clear();
        for (size_t i = 0; i < records().list.size(); ++i) {
            const byte_view channel = records().list[i];
            if (kEnable.get(channel) == 0) continue;
            bound_cameras_.emplace(load<uint32_t>(channel, kChannelAddress),
                                   channel_layout["Port"].get(channel));
        }
    }

    ParamSetResult change_channels(const param_call& call, json::view subject,
                                   bool (*operation)(json::view, channel_changes&)) {
        const query_outcome outcome = cache_.belongs_to(call) ? query_outcome::done : query(call);
        if (outcome != query_outcome::done) return refusal_result(outcome);

        channel_changes changes(records());
        if (!operation(subject, changes) || changes.changed.list.empty()) {
            return ParamSetResult::failed;
        }
        return cache_.commit(call, channel_form.code, std::move(changes.all), &changes.changed);
    }

    // Those of the cache as it was last listed, which the search leaves out.
    std::set<endpoint> bound_cameras_;
};

}  // namespace

page_ptr make_ipc_set() {
    return std::make_unique<IPCSet>();
}

}  // namespace qx
