// The fixture of the tests that need playbacks.
#pragma once

#include "support/device_test.h"

namespace test {

// A playback, with the test on QXNet's and QXPlay's side of it.
struct test_playback {
    session_handle handle;
    call wiring;  // its QXPlaySetCallbackMessageEx

    uint64_t port() const { return wiring.args.at(0); }

    // For a test that is already inside a callback of the port.
    void call_message(uint32_t code) const {
        wiring.arg<void (*)(uint32_t, void*)>(1)(code, wiring.arg<void*>(2));
    }
};

class playback_test : public device_test {
protected:
    // Offsets of the request for a recorded stream.
    static constexpr size_t kData = 24, kStatus = 32, kUser = 40, kText = 72;

    static constexpr const char* kNoon = "2024-05-01 12:00:00";

    test_playback start_remote(const test_device& device, const char* json) {
        const remote_playback_start_record record{device.handle, json, nullptr, inbox::receive,
                                                  &reports};
        return playback_of(qx_start_remote_playback(&record));
    }

    test_playback start_local(const char* json) {
        answer("QXPlayNewOpenPlayFileListExV1", 0);
        const local_playback_start_record record{json, nullptr, inbox::receive, &reports};
        return playback_of(qx_start_local_playback(&record));
    }

    test_playback playback_of(session_handle handle) {
        return {handle, handle ? last("QXPlaySetCallbackMessageEx") : call()};
    }

    static int32_t set_mode(session_handle session, const std::string& word) {
        return qx_set_play_mode(session, (R"({"operation type": ")" + word + "\"}").c_str());
    }

    static std::string status_of(uint32_t channel, const std::string& word) {
        return styled(R"({"channel": )" + std::to_string(channel) + R"(, "status": ")" + word +
                      "\"}");
    }

    inbox reports;
};

}  // namespace test
