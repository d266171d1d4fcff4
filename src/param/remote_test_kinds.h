// The test codes: what each sends, and how its result reads.
#pragma once

#include <optional>

#include "common/bytes.h"
#include "common/json.h"

namespace qx {

// The e-mail tests are extended ones: they have a handle, by which they can be stopped.
enum class remote_test_call : uint8_t { plain, start_extended, stop_extended };

struct remote_test_kind {
    uint16_t code;
    uint32_t timeout_ms;
    // Empty for a test without data; nothing when the parameters cannot be sent.
    std::optional<byte_buffer> (*make_record)(json::view parameters);
    Json::Value (*read_result)(byte_view result);
    remote_test_call call = remote_test_call::plain;
    bool reports_empty_result = false;
};

// Null for a test that the library does not know.
const remote_test_kind* find_remote_test(uint32_t code, json::view parameters);

// Nothing for a result that is not reported.
std::optional<Json::Value> remote_test_result_to_json(uint16_t code, byte_view result);

}  // namespace qx
