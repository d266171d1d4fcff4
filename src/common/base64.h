#pragma once

#include <string>

#include "common/bytes.h"

namespace qx {

constexpr size_t base64_size(size_t byte_count) noexcept {
    return (byte_count + 2) / 3 * 4;
}

// Standard base64 with padding. Writes base64_size characters, no terminator, and returns that.
size_t base64_encode_to_buffer(char* buffer, byte_view bytes) noexcept;

std::string base64_encode(byte_view bytes);

}  // namespace qx
