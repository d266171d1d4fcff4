// The jobs among the session kinds, with what their tests know of them: the log, the operations
// and a way to make each say something.
#pragma once

#include "support/recordings_test.h"

namespace test {

// Starts with a request that names a cached recording.
using starter = std::function<session_handle(device_handle, const Json::Value& found, inbox&)>;

struct job_kind {
    std::string_view kind;  // its name among the session kinds
    std::string name, log, start_operation, stop_operation;
    starter start;
    int32_t (*stop)(session_handle);
    void (*speak)(const call& start);  // makes one text reach the application
    std::string start_word = "start";
};

inline void PrintTo(const job_kind& each, std::ostream* out) {
    *out << each.start_operation;
}

const std::vector<job_kind>& job_kinds();

}  // namespace test
