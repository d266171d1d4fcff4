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

// For the records whose "MbRow" tells the region's form: a query answers both forms...
inline void add_both_regions(Json::Value& element, byte_view record, size_t offset) {
    block_region(offset).add_to(element, record);
    rect_region(offset).add_to(element, record);
}

// ...and a set takes the one in use. Three row counts that no grid has stand for rectangles.
inline void apply_region_by_rows(json::view element, mutable_bytes record, uint64_t rows,
                                 size_t offset) {
    const bool rectangles = rows >= 200 && rows <= 202;
    (rectangles ? rect_region(offset) : block_region(offset)).apply(element, record);
}

}  // namespace qx
