#pragma once

#include <string_view>
#include <vector>

#include "common/text.h"

namespace qx {

// The number that each piece of "1 5 33" begins with. The text is cut at every blank, so that two
// blanks in a row, or one at an end, make an empty piece; a piece without digits names channel 0.
inline std::vector<int32_t> channel_list_of(std::string_view text) {
    std::vector<int32_t> channels;
    for (size_t end = 0; end != std::string_view::npos; text.remove_prefix(end + 1)) {
        end = text.find(' ');
        std::string_view piece = text.substr(0, end);
        channels.push_back(take_integer(piece).value_or(0));
    }
    return channels;
}

}  // namespace qx
