// The eight formats that a channel offers, as the encoding and recording pages answer them: one
// array for each member of a format.
#pragma once

#include "common/layout.h"

namespace qx {

constexpr field capability(const field& of_first_format) {
    return of_first_format.array(8, 12).items().read_only();
}

}  // namespace qx
