/*
 * Stands in for the far side of the library on the calling thread. The constructor catches the
 * connection request that a login makes, keeps its callbacks and then plays the device's part:
 * status first, then channel and status messages. `send_message` goes on using those kept
 * callbacks, so login must come before it. Text that reaches `receive` is stored only while
 * `results_of` runs its work.
 */
#include "rig.h"

#include <json/writer.h>

#include <optional>
#include <random>
#include <stdexcept>
#include <utility>

namespace bench {
namespace {

constexpr uint32_t kLoggedIn = 101;
constexpr uint16_t kAllStatus = 610;
constexpr uint16_t kChannelStatus = 611;

std::optional<std::vector<std::string>> kept_results;

byte_buffer device_info(uint8_t channels) {
    byte_buffer info(1232);
    // On a little-endian machine 3 << 8 is stored as the bytes 0, 3, 0, 0, so byte 5 holds the 3.
    put<uint32_t>(info, 4, 3 << 8);  // a network recorder
    put(info, 166, channels);
    put(info, 169, recorder::kAlarmOutputs);
    return info;
}

byte_buffer channel_status(uint8_t channels) {
    constexpr uint32_t kSize = 312;
    byte_buffer records(kSize * channels);
    // Two channels give 624 bytes, with records at 0 and 312. Each begins with its own size.
    for (size_t at = 0; at < records.size(); at += kSize) {
        put(records, at, kSize);
        put<uint8_t>(records, at + 36, 2);  // online
    }
    return records;
}

}  // namespace

void require(bool holds, const char* what) {
    if (!holds) throw std::runtime_error(what);
}

byte_buffer noise(size_t size) {
    byte_buffer bytes(size);
    // A default-constructed engine has a fixed seed, which is what makes the bytes repeat.
    std::ranges::generate(bytes, std::mt19937());
    return bytes;
}

std::string styled(const Json::Value& document) {
    static const Json::StreamWriterBuilder builder;
    return Json::writeString(builder, document);
}

void receive(std::string_view result) {
    if (kept_results) kept_results->emplace_back(result);
}

std::vector<std::string> results_of(const std::function<void()>& work) {
    kept_results.emplace();
    work();
    return *std::exchange(kept_results, std::nullopt);
}

standin::call call_during(const char* operation, const std::function<void()>& work) {
    standin::call found;
    standin::QXNetStandIn()->observe([&](const standin::call& made) {
        // A later match overwrites an earlier one, so the last call wins.
        if (made.name == operation) found = made;
    });
    work();
    // The observer refers to the local `found`, so it has to go before this returns.
    standin::QXNetStandIn()->observe(nullptr);
    require(found.name == operation, "the library did not make the call that was expected");
    return found;
}

recorder::recorder(uint8_t channels) {
    const standin::call login = call_during("QXNetConnectionStartV1", [&] {
        qx_device_login(
            handle_, R"({"ip or id": "192.0.2.1", "port": 9000, "user": "admin", "password": "x"})",
            [](const char* json, void*) { receive(json); },
            [](const char*, const char* json, void*) { receive(json); }, nullptr);
    });
    connection_ = login.handle;
    start_ = login.field<qx::connection_start_param>(0);

    // Must be in place before the status below is reported, so that a request for the device's
    // facts during login is answered with `channels`.
    standin::QXNetStandIn()->observe([&](standin::call& made) {
        if (made.name != "QXNetGetDevInfo") return;
        std::ranges::copy(device_info(channels), made.arg<uint8_t*>(1));
        made.result = 1;
    });
    start_.on_status(kLoggedIn, nullptr, start_.user);
    standin::QXNetStandIn()->observe(nullptr);
    send_message(kChannelStatus, channel_status(channels));
    send_message(kAllStatus, byte_buffer(2220));
    require(qx_get_channel_number(handle_) == channels, "the recorder did not log in");
}

void recorder::send_message(uint16_t code, byte_view payload) const {
    start_.on_message(code, payload.data(), static_cast<uint32_t>(payload.size()), start_.user);
}

}  // namespace bench
