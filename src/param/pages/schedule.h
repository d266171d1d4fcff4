// A week of half hours, each on or off. A record gives every half hour a cell of its own; JSON
// packs a day into two numbers, "Lo" with half hours 0 to 31 and "Hi" with the rest.
#pragma once

#include "common/layout.h"

namespace qx {

class week_schedule {
public:
    static constexpr size_t kDays = 7;
    static constexpr size_t kSlots = 48;

    // `first_cell` is on when its lowest bit is set; the next cell is `stride` bytes further.
    constexpr week_schedule(const field& first_cell, size_t stride, const char* low_key,
                            const char* high_key)
        : cells_(first_cell.array(kSlots, stride).array(kDays, kSlots * stride)),
          halves_{u32(0, low_key), u32(4, high_key)} {}

    // As the member "Key": [{"KeyLo", "KeyHi"}, ...], and the reverse.
    void add_to(Json::Value& element, byte_view record) const;
    void apply(json::view element, mutable_bytes record) const;

    // Takes the members "KeyLo": [...] and "KeyHi": [...] instead, if the element has either.
    void apply_flat_or_nested(json::view element, mutable_bytes record) const;

private:
    // One 64-bit word a day, so that the rules of a record table apply to the JSON.
    using packed_week = byte_array<kDays * sizeof(uint64_t)>;

    packed_week pack(byte_view record) const;
    void unpack(const packed_week& week, mutable_bytes record) const;
    field nested() const { return object(0, cells_.key(), halves_).array(kDays); }

    field cells_;
    field halves_[2];
};

}  // namespace qx
