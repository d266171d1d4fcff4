#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace qx {

// The number that each piece of "1 5 33" begins with, if any. Extra blanks name no channel.
inline std::vector<std::optional<int32_t>> channel_list_of(std::string_view text) {
    std::vector<std::optional<int32_t>> channels;
    while (!text.empty()) {
        std::string_view piece = text.substr(0, text.find(' '));
        text.remove_prefix(std::min(piece.size() + 1, text.size()));
        if (!piece.empty()) channels.push_back(take_integer(piece));
    }
    return channels;
}

}  // namespace qx
