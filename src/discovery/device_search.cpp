#include "discovery/device_search.h"

#include "common/barrier.h"
#include "common/calendar.h"
#include "common/device_words.h"
#include "common/gate.h"
#include "common/layout.h"
#include "common/log.h"
#include "common/result.h"
#include "common/secret.h"
#include "common/text.h"
#include "common/tickets.h"
#include "platform/qxnet_search.h"

namespace qx {
namespace {

constexpr uint8_t kOemWithPins = *code_of(oem_type_table, "K64");

constexpr uint32_t kStatic = 2;
constexpr word<uint32_t> network_mode_words[] = {{"dhcp", 0}, {"pppoe", 1}, {"static", kStatic}};

// Devices leave rubbish in the texts that they do not fill.
bool holds_text(byte_view field) {
    return is_alnum_char(load<char>(field));
}

constexpr field gated_text(size_t offset, size_t width, const char* key) {
    return formatted(offset, width, key, [](byte_view field) {
        return json::string_of(holds_text(field) ? until_zero(as_text(field)) : "");
    });
}

Json::Value network_mode(byte_view field) {
    return json::literal(word_of(network_mode_words, load<uint32_t>(field), "unknown"));
}

constexpr field device_fields[] = {
    gated_text(0, 16, "ip"),
    gated_text(16, 36, "host name"),
    gated_text(52, 16, "netmask"),
    gated_text(68, 16, "gateway"),
    gated_text(84, 16, "dns1"),
    gated_text(100, 16, "dns2"),
    u32(116, "media port"),
    u32(120, "web port"),
    formatted(124, 4, "network mode", network_mode),
    gated_text(128, 28, "device type"),
    u64(156, "device type ull"),
    gated_text(164, 36, "device version"),
    u32(200, "device id"),
    gated_text(204, 36, "device name"),
    gated_text(240, 36, "mac addr"),
    u32(276, "channel number"),
    u8(280, "version"),
    i8(281, "net interface"),
    gated_text(282, 38, "p2p id"),
    gated_text(320, 32, "manufacture"),
    u16(352, "rtsp port"),
    i8(354, "analogy channel number"),
    i8(364, "is first login"),
    u32(392, "sys_channel_num"),
};
constexpr size_t kSystemTimeOffset = 356;
constexpr field pin_fields[] = {
    u8(365, "input pin count"),
    u8(366, "output pin count"),
    i8(367, "support two way talk"),
};
constexpr field http_api_fields[] = {
    text(368, 16, "http_api_version"),
    u32(384, "https_port"),
    i8(388, "support_http_api_config_net"),
};
constexpr layout device_layout{kSearchedDeviceFixedSize, device_fields};
constexpr layout pin_layout{kSearchedDeviceFixedSize, pin_fields};
constexpr layout http_api_layout{kSearchedDeviceFixedSize, http_api_fields};

void add_system_time(Json::Value& device, const date_time_record& time) {
    constexpr size_t kLongest = 19;
    if (time.month >= 1 && time.month <= 12 && time.day >= 1 && time.day <= 31 && time.hour <= 23 &&
        time.minute <= 59 && time.second <= 59) {
        json::put(device, "system time", format_date_time(from_record(time)).substr(0, kLongest));
    }
}

std::string searched_device_json(const char* info, uint8_t oem_code) {
    const byte_view record = payload_of(info, kSearchedDeviceFixedSize);
    Json::Value device = device_layout.to_json(record);
    json::put(device, "serialnum", info + kSearchedDeviceFixedSize);
    add_system_time(device, load<date_time_record>(record, kSystemTimeOffset));
    if (oem_code == kOemWithPins) pin_layout.add_to(device, record);
    if (holds_text(http_api_layout["http_api_version"].within(record))) {
        http_api_layout.add_to(device, record);
    }
    return json::styled(device);
}

struct search_request {
    uint8_t oem_code;
    std::string start_ip;
    std::string stop_ip;
    uint16_t timeout_ms;
};

std::optional<search_request> read_search_request(const char* json) {
    const auto input = json::parse(json);
    if (!input) {
        log_error({}, "searh_device", qx_parse_json_error);
        return std::nullopt;
    }
    return search_request{code_of(oem_type_table, input["oem type"].text(), 0),
                          input["start ip"].text(), input["stop ip"].text(),
                          input["recv timeout millisecond"].low_bits<uint16_t>()};
}

}  // namespace

// Where the results of one search go. QXNet may still call for a search that was refused or
// stopped, so its user value is a ticket.
class device_search_context {
public:
    static std::shared_ptr<device_search_context> open(json_callback callback, void* user,
                                                       uint8_t oem_code) {
        auto context = std::make_shared<device_search_context>(callback, user, oem_code);
        context->ticket_ = searches::issue(context);
        return context;
    }

    device_search_context(json_callback callback, void* user, uint8_t oem_code)
        : callback_(callback), user_(user), oem_code_(oem_code) {}

    // The start of any of the three requests.
    template <class Record>
    Record request(uint16_t timeout_ms) const {
        return {.on_result = on_search_device_result,
                .user = ticket_,
                .oem_code = oem_code_,
                .timeout_ms = timeout_ms};
    }

    // Returns when no other thread is in the application's callback.
    void close() noexcept {
        gate_.close([&] { searches::revoke(ticket_); });
    }

private:
    using searches = tickets<device_search_context>;

    static int32_t on_search_device_result(const char* info, void* ticket) noexcept {
        ticket_relay<&device_search_context::report>(info, ticket);
        return 1;
    }

    void report(const char* info) {
        const gate::pass pass(gate_);
        if (!pass) return;
        if (!info) searches::revoke(ticket_);
        if (!callback_) return;
        callback_(info ? searched_device_json(info, oem_code_).c_str() : nullptr, user_);
    }

    const json_callback callback_;
    void* const user_;
    const uint8_t oem_code_;
    void* ticket_ = nullptr;
    gate gate_;
};

qx_error_code search_device(const char* json, json_callback callback, void* user) {
    const auto search = read_search_request(json);
    if (!search) return qx_parse_json_error;
    const auto context = device_search_context::open(callback, user, search->oem_code);

    if (search->start_ip.empty() || search->stop_ip.empty()) {
        const auto record = context->request<search_dev_record>(search->timeout_ms);
        QXNetSearchDev(&record);
        log_result({}, "searh_device normal", true);
    } else {
        auto record = context->request<search_dev_p2p_record>(search->timeout_ms);
        fill_text(record.start_ip, search->start_ip);
        fill_text(record.stop_ip, search->stop_ip);
        QXNetSearchDevPoint2Point(&record);
        log_result({}, "searh_device udp_point_to_point", true);
    }
    return qx_success;
}

std::unique_ptr<continuous_search> continuous_search::start_device_search(const char* json,
                                                                          json_callback callback,
                                                                          void* user) {
    const auto search = read_search_request(json);
    if (!search) return nullptr;
    auto started = std::make_unique<continuous_search>();
    started->context_ = device_search_context::open(callback, user, search->oem_code);

    auto record = started->context_->request<start_search_record>(search->timeout_ms);
    record.start_ip = null_if_empty(search->start_ip);
    record.stop_ip = null_if_empty(search->stop_ip);
    started->handle_ = QXNetStartSearchDevice(&record);
    if (started->handle_ == 0) return nullptr;
    return started;
}

// The context closes last, so that an end of the list that comes inside the stop is passed on.
continuous_search::~continuous_search() {
    if (handle_ != 0) QXNetStopSearchDevice(&handle_);
    if (context_) context_->close();
}

qx_error_code modify_device(const char* json) {
    constexpr const char* kOperation = "modify_device";
    const auto input = json::parse(json);
    if (!input) return log_error({}, kOperation, qx_parse_json_error);

    // Cut at a zero byte, as every text of the record is.
    const auto address_text = [&](const char* key) {
        std::string text = input[key].text();
        text.resize(until_zero(text).size());
        return text;
    };
    const auto address = [&](const char* key) { return parse_ipv4_address(address_text(key)); };
    const uint32_t mode = code_of(network_mode_words, input["network mode"].text(), 0);

    // Sent as 0.0.0.0, a mistyped address would take the device off the network.
    for (const char* key : {"change ip", "netmask", "gateway"}) {
        if (mode == kStatic && !address_text(key).empty() && !address(key)) {
            log_result({}, kOperation, false);
            return qx_invalid_argument;
        }
    }

    new_dev_info_record record{
        .original_ip = address("original ip").value_or(0),
        .change_ip = address("change ip").value_or(0),
        .netmask = address("netmask").value_or(0),
        .gateway = address("gateway").value_or(0),
        .dns1 = address("dns1").value_or(0),
        .dns2 = address("dns2").value_or(0),
        .device_type = input["device type ull"].u64(),
        .media_port = input["media port"].low_bits<uint32_t>(),
        .web_port = input["web port"].low_bits<uint32_t>(),
        .network_mode = static_cast<uint8_t>(mode),
        .point_to_point = input["point to point"].boolean(),
    };
    // The password goes to QXNet and no further: no copy of ours outlives the call.
    const at_exit forget([&] { wipe(record.password); });
    fill_text(record.user, input["user"].text());
    fill_text(record.password, secret(input["password"].text()).text());
    fill_text(record.mac, input["mac addr"].text());

    const bool taken = QXNetSetNewDevInfoEx(&record) != 0;
    log_result({}, kOperation, taken);
    return success_if(taken);
}

}  // namespace qx
