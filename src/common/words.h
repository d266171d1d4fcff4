// Word tables: constant arrays of a JSON word and its code, with one look-up each way.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace qx {

template <class Code>
struct word {
    const char* text;
    Code code;
};

// Whole words only, and case counts.
template <class Code, size_t N>
constexpr std::optional<Code> code_of(const word<Code> (&table)[N], std::string_view text) {
    for (const auto& row : table) {
        if (text == row.text) return row.code;
    }
    return std::nullopt;
}

template <class Code, size_t N>
constexpr Code code_of(const word<Code> (&table)[N], std::string_view text,
                       std::type_identity_t<Code> otherwise) {
    return code_of(table, text).value_or(otherwise);
}

template <class Code, size_t N>
constexpr const char* word_of(const word<Code> (&table)[N], std::type_identity_t<Code> code,
                              const char* otherwise = nullptr) {
    for (const auto& row : table) {
        if (row.code == code) return row.text;
    }
    return otherwise;
}

}  // namespace qx
