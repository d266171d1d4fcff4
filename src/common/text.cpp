#include "common/text.h"

#include <cstdio>

namespace qx {

void fill_text(mutable_bytes field, std::string_view text) noexcept {
    std::fill(field.begin(), field.end(), 0);
    store(field, as_bytes(until_zero(text)));
}

std::optional<int32_t> take_integer(std::string_view& text) noexcept {
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || !is_digit(text.front())) return std::nullopt;

    int64_t number = 0;
    for (; !text.empty() && is_digit(text.front()); text.remove_prefix(1)) {
        number = std::min<int64_t>(number * 10 + (text.front() - '0'), INT32_MAX);
    }
    return static_cast<int32_t>(negative ? -number : number);
}

std::optional<uint32_t> parse_ipv4_address(std::string_view text) noexcept {
    byte_array<4> address{};
    for (size_t part = 0; part < address.size(); ++part) {
        if (part > 0) {
            if (!text.starts_with('.')) return std::nullopt;
            text.remove_prefix(1);
        }
        if (text.empty() || !is_digit(text.front())) return std::nullopt;
        const int32_t number = take_integer(text).value_or(0);
        if (number > UINT8_MAX) return std::nullopt;
        address[part] = static_cast<uint8_t>(number);
    }
    if (!text.empty()) return std::nullopt;
    return load<uint32_t>(address);
}

std::string format_ipv4_address(byte_view address) {
    const auto parts = load<byte_array<4>>(address);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
    return text;
}

}  // namespace qx
