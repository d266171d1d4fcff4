// Fixed-width texts of records, and small text parsers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace qx {

constexpr std::string_view until_zero(std::string_view text) noexcept {
    return text.substr(0, text.find('\0'));
}

// A field's text, which ends at its first zero byte or with the field.
template <size_t Width>
constexpr std::string_view text_of(const char (&field)[Width]) noexcept {
    return until_zero({field, Width});
}

// Clears the field and copies the text; one of full width has no terminator.
void fill_text(mutable_bytes field, std::string_view text) noexcept;

template <size_t Width>
void fill_text(char (&field)[Width], std::string_view text) noexcept {
    fill_text({reinterpret_cast<uint8_t*>(field), Width}, text);
}

// The same, cut so that the field always ends in a terminator.
template <size_t Width>
void fill_terminated(char (&field)[Width], std::string_view text) noexcept {
    fill_text(field, text.substr(0, Width - 1));
}

// For the texts that QXNet and QXPlay take as null when there is none.
inline const char* null_if_empty(const std::string& text) noexcept {
    return text.empty() ? nullptr : text.c_str();
}
const char* null_if_empty(std::string&&) = delete;

constexpr bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// Unlike <cctype>, whatever locale the host has set.
constexpr bool is_alnum_char(char c) noexcept {
    return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr bool is_printable(char c) noexcept {
    return c >= ' ' && c <= '~';
}

// Takes white space, a sign and digits off the front, as "%d" does; nothing without a digit. Its
// magnitude is held at INT32_MAX, so that a negative number goes no lower than -INT32_MAX.
std::optional<int32_t> take_integer(std::string_view& text) noexcept;

// The four bytes of "a.b.c.d" in network order.
std::optional<uint32_t> parse_ipv4_address(std::string_view text) noexcept;

// "a.b.c.d" of four bytes in network order.
std::string format_ipv4_address(byte_view address);

}  // namespace qx
