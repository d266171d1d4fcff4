// The fixture of the tests that need a device.
#pragma once

#include <list>

#include "support/library_test.h"

namespace test {

// A login response with nothing but the device's type and channel count.
wire device_info(unsigned type, unsigned channels);

// A device of the library, with the test on QXNet's side of it.
struct test_device {
    device_handle handle = nullptr;
    call start;      // its QXNetConnectionStartV1
    inbox statuses;  // as delivered
    inbox messages;  // the name, a blank and the text
    inbox raw;       // the code, a blank and the bytes

    uint64_t connection() const { return start.handle; }
    void send_status(uint32_t code, const void* payload = nullptr) const;
    void send_status_ex(uint32_t code, const char* device_info, const char* channel_info) const;
    void send_message(uint16_t code, const void* data, uint32_t length) const;
    void send_message(uint16_t code, const wire& payload) const;
    void send_message(uint16_t code, std::string_view text) const;

    // Its three callbacks, for a login that the test makes itself.
    device_login_param login_param(const char* json);
};

class device_test : public library_test {
protected:
    void TearDown() override;

    // A device that has not logged in. The fixture destroys it unless its handle is set to null.
    test_device& new_device();

    // Starts a login, after which QXNet answers `info` for the device. No status has come yet.
    void start_login(test_device& device, const wire& info,
                     const char* json = R"({"ip or id": "cam", "port": 9000})");

    // A device "cam" that is logged in by `status`, with the calls, log and inboxes cleared.
    test_device& logged_in(const wire& info = device_info(0, 4), uint32_t status = 101);

    // Sends a message of QXPlay to the port that was wired last.
    void send_play_message(uint32_t code);
    static void send_play_message(const call& wiring, uint32_t code);

private:
    std::list<test_device> devices_;
};

// {"status": word} as callbacks get it.
std::string status(const std::string& word);

}  // namespace test
