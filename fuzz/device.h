// The library, started afresh for one input, with a device that says whatever the input does. All
// of it happens on the caller's thread, so an input always takes the same course.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/qxnet_connection.h"
#include "qx_sdk_wrapper.h"
#include "qx_standin_control.h"
#include "steps.h"

namespace fuzz {

class device {
public:
    // Begins as a logged-in network recorder of two channels.
    device();
    // Nothing may be left open, or have been used after its release.
    ~device();

    device_handle handle() const { return handle_; }

    // Runs the input with three more verbs:
    //   #login STATUS TYPE CHANNELS pattern      logs in again; the pattern fills the other facts
    //   #channels pattern                        the channels' information
    //   #answer RESULT COUNT SIZE pattern        what queries get from now on: COUNT records with
    //                                            SIZE in their size word, or their true size for 0
    void run(const uint8_t* data, size_t size, std::vector<verb> verbs);

    // The record of the operation's latest call, unless what that started has been stopped.
    template <class Record>
    std::optional<Record> request(const std::string& operation) const {
        const auto found = latest_.find(operation);
        if (found == latest_.end()) return std::nullopt;
        return found->second.template field<Record>(0);
    }

    // The same call as a whole.
    std::optional<standin::call> latest(const std::string& operation) const {
        const auto found = latest_.find(operation);
        if (found == latest_.end()) return std::nullopt;
        return found->second;
    }

    qx::connection_start_param connection() const;
    void send_message(uint16_t code, const block& payload) const;

    // The page's answer; empty for a failure.
    std::string query_page(uint32_t message, uint32_t type, std::string_view data = "{}");
    void set_page(uint32_t message, uint32_t type, std::string_view data);

private:
    struct answer {
        int32_t result = 1;
        uint8_t count = 2;
        uint32_t size_word = 0;
        std::string pattern;
    };

    void log_in(uint32_t status, uint8_t type, uint8_t channels, std::string_view pattern);
    void observe(standin::call& made);
    std::optional<int64_t> serve(const standin::call& made) const;
    block record(size_t size, size_t index) const;
    void deliver_records(size_t size, void (*on_record)(const void*, void*), void* user) const;

    device_handle handle_;
    block login_rsp_;
    answer answer_;
    std::map<std::string, standin::call> latest_;
};

// The one session that an input works on; a new one stops the one before.
class current_session {
public:
    ~current_session() { replace(nullptr, nullptr); }
    current_session() = default;
    current_session(const current_session&) = delete;
    current_session& operator=(const current_session&) = delete;

    void replace(session_handle session, int32_t (*stop)(session_handle)) {
        if (session_) stop_(session_);
        session_ = session;
        stop_ = stop;
    }

    session_handle handle() const { return session_; }

private:
    session_handle session_ = nullptr;
    int32_t (*stop_)(session_handle) = nullptr;
};

}  // namespace fuzz
