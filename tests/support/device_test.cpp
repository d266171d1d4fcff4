/*
 * Plays the device side of a login for tests: a fixture creates devices, answers the library's
 * request for device information, and delivers statuses and messages through the callbacks that
 * the library handed to QXNet. What the library then reports to the application is collected as
 * text in the device. A login must be started before anything is sent, since each send reads its
 * callback from the recorded start call.
 */
#include "support/device_test.h"

namespace test {
namespace {

// Offset of the user value in the parameters of a login's start. The sends below pair it with the
// offset of a callback.
constexpr size_t kUser = 48;

// The user value is the device's own address, given by login_param, so a device must stay where it
// is while callbacks can come.
test_device& device_at(void* user) {
    return *static_cast<test_device*>(user);
}

}  // namespace

wire device_info(unsigned type, unsigned channels) {
    // The type sits above the low byte: type 2 is written as 512.
    return wire(1232).u32(4, type << 8).u8(166, channels);
}

std::string status(const std::string& word) {
    return "{\n\t\"status\" : \"" + word + "\"\n}";
}

void test_device::send_status(uint32_t code, const void* payload) const {
    send(start, 120, kUser, code, payload);
}

void test_device::send_status_ex(uint32_t code, const char* device_info,
                                 const char* channel_info) const {
    send(start, 112, kUser, code, device_info, channel_info);
}

void test_device::send_message(uint16_t code, const void* data, uint32_t length) const {
    send(start, 64, kUser, code, data, length);
}

void test_device::send_message(uint16_t code, const wire& payload) const {
    send_message(code, payload.data(), payload.size());
}

void test_device::send_message(uint16_t code, std::string_view text) const {
    // The length is that of the text alone, with no terminating zero.
    send_message(code, wire(text.size()).text(0, text));
}

device_login_param test_device::login_param(const char* json) {
    return {handle,
            json,
            [](const char* text, void* user) { device_at(user).statuses.add(text); },
            [](const char* name, const char* text, void* user) {
                device_at(user).messages.add(std::string(name) + " " + text);
            },
            [](uint16_t code, const void* data, uint32_t length, void* user) {
                // The length bounds the copy, so zero bytes survive: code 251 with "ab" gives "251
                // ab".
                device_at(user).raw.add(
                    std::to_string(code) + " " +
                    (data ? std::string(static_cast<const char*>(data), length) : "<null>"));
            },
            this};
}

void device_test::TearDown() {
    // Done while the devices, which late callbacks would still write to, exist.
    for (test_device& device : devices_) EXPECT_EQ(qx_destroy_device(device.handle), 0);
    library_test::TearDown();
}

test_device& device_test::new_device() {
    test_device& device = devices_.emplace_back();
    device.handle = qx_create_device();
    return device;
}

void device_test::start_login(test_device& device, const wire& info, const char* json) {
    // Set before the login. The copy of the information outlives this function, as the answer may
    // be asked for later.
    on("QXNetGetDevInfo", [info](call& made) {
        ASSERT_EQ(made.args[2], info.size());
        std::memcpy(made.arg<void*>(1), info.data(), info.size());
        made.result = 1;
    });
    const device_login_param param = device.login_param(json);
    // A failure leaves only this function, with the device's start unset.
    ASSERT_EQ(qx_device_login_ex(&param), 0);
    device.start = last("QXNetConnectionStartV1");
}

test_device& device_test::logged_in(const wire& info, uint32_t status) {
    test_device& device = new_device();
    start_login(device, info,
                R"({"ip or id": "cam", "port": 9000, "password": "secret",
                    "disable auto send msg": true})");
    device.send_status(status);
    // Drops what the login itself caused, so that a test sees only what follows.
    device.statuses.take();
    device.messages.take();
    take_calls();
    take_log();
    return device;
}

void device_test::send_play_message(uint32_t code) {
    send_play_message(last("QXPlaySetCallbackMessageEx"), code);
}

void device_test::send_play_message(const call& wiring, uint32_t code) {
    // Arguments 0, 1 and 2 of the wiring are the handle, the callback and its user value.
    as_callback(*standin::QXPlayStandIn(), wiring.args[0],
                [&] { wiring.arg<void (*)(uint32_t, void*)>(1)(code, wiring.arg<void*>(2)); });
}

}  // namespace test
