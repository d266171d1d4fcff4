// Some devices leave a text field that they do not use uninitialised.
#pragma once

#include "common/json.h"
#include "common/text.h"

namespace qx {

// The field's text if it begins with a printable character and has a terminator, else "".
inline Json::Value printable_text(byte_view field) {
    const std::string_view text = until_zero(as_text(field));
    const bool sound = !text.empty() && is_printable(text.front()) && text.size() < field.size();
    return json::string_of(sound ? text : std::string_view());
}

}  // namespace qx
