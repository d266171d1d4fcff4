// The detection region that the motion, PIR and flood-light records share: 200 bytes, seen either
// as a grid of blocks or as four rectangles.
#pragma once

#include "common/layout.h"

namespace qx {

inline constexpr field rect_fields[] = {i16(0, "x"), i16(2, "y"), i16(4, "w"), i16(6, "h")};
inline constexpr field point_fields[] = {u16(0, "x"), u16(2, "y")};

inline constexpr field rect_region_fields[] = {
    u8(0, "MotionNum").array(4),
    object(4, "Rect", rect_fields).array(4),
    u8(36, "Sensitivities").array(4),
};

constexpr field rect_region(size_t offset) {
    return object(offset, "RectRegion", rect_region_fields);
}

constexpr field block_region(size_t offset) {
    return u8(offset, "BlockRegion").array(200).partial();
}

// The form that a set writes. An "MbRow" of 200 to 202 is no count of rows: it marks rectangles.
constexpr field region_for_rows(size_t offset, uint64_t rows) {
    return rows >= 200 && rows <= 202 ? rect_region(offset) : block_region(offset);
}

}  // namespace qx
