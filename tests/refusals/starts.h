// Every kind of start but the LAN jobs, and its life with a fault in one step.
#pragma once

#include <array>

#include "refusals/heap.h"
#include "support/recordings_test.h"

namespace test {

class start_test;

struct start_kind {
    using action = std::function<void(start_test&)>;
    static void nothing(start_test&) {}

    std::string name;
    std::string_view session;  // the session kind that it starts, if any
    // The operations without which it fails. The refusal of any other is ignored.
    texts needs;
    std::function<bool(start_test&)> start;
    action callbacks = nothing;
    action check = nothing;  // after the callbacks, without the fault
    action stop = nothing;
    action prepare = nothing;  // before each start, without the fault
    // A failed start may leave a login or a page behind, which the next one replaces or uses.
    bool caches = false;
};

inline void PrintTo(const start_kind& kind, std::ostream* out) {
    *out << kind.name;
}

std::vector<start_kind> start_kinds(bool with_pages = true);

enum class step { start, callbacks, stop, logout, destruction };

inline const char* name_of(step which) {
    return std::array{"Start", "Callbacks", "Stop", "Logout",
                      "Destruction"}[static_cast<int>(which)];
}

class start_test : public recordings_test {
public:
    using recordings_test::device, recordings_test::reports;
    using recordings_test::last, recordings_test::on;
    using recordings_test::search, recordings_test::send_play_message;

    // What a kind's actions hand on to each other.
    Json::Value found;
    std::string text;
    device_handle created = nullptr;
    session_handle session = nullptr;
    std::vector<session_handle> members;
    device_search_handle device_search = nullptr;
    async_json_handle request = 0;

protected:
    // Sees what the kind delivers when nothing goes wrong. Comes before `live`.
    void rehearse(const start_kind& kind);

    // One life, from the library's start-up to its shut-down. A start that fails must hold nothing
    // and work the next time, no text may be damaged, and in the end nothing may be left.
    // Gives whether the first start succeeded.
    bool live(const start_kind& kind, step faulty, const fault& with_fault);

private:
    bool run_steps(const start_kind& kind, step faulty, const fault& with_fault);
    void stop_members();
    texts take_heard();

    texts sound_texts_;
};

}  // namespace test
