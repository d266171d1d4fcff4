/*
 * Converts a week of on/off cells in a device record to and from JSON. Both directions pass
 * through a packed week of one 64-bit word a day: pack gathers the bits, the layout fields read or
 * write the words as two halves, and unpack spreads them out again.
 */
#include "param/pages/schedule.h"

namespace qx {
namespace {

constexpr field kDayWords = u64(0, "days").array(week_schedule::kDays);

}  // namespace

void week_schedule::add_to(Json::Value& element, byte_view record) const {
    nested().add_to(element, pack(record));
}

void week_schedule::apply(json::view element, mutable_bytes record) const {
    packed_week week = pack(record);
    nested().apply(element, week);
    unpack(week, record);
}

void week_schedule::apply_flat_or_nested(json::view element, mutable_bytes record) const {
    if (!layout(sizeof(uint64_t), halves_).is_mentioned_in(element)) return apply(element, record);

    // Starting from the current bits means that whatever the JSON step does not write goes back
    // unchanged.
    packed_week week = pack(record);
    // The stride of 8 skips the other half: "Lo" sits at 0, 8, 16 and so on, "Hi" at 4, 12, 20.
    for (const field& half : halves_) half.array(kDays, sizeof(uint64_t)).apply(element, week);
    unpack(week, record);
}

week_schedule::packed_week week_schedule::pack(byte_view record) const {
    packed_week week{};
    for (size_t day = 0; day < kDays; ++day) {
        const field cells = cells_[day];
        uint64_t word = 0;
        // Half hour n becomes bit n. With only half hours 0 and 33 on, "Lo" is 1 and "Hi" is 2.
        for (size_t slot = 0; slot < kSlots; ++slot) word |= (cells[slot].get(record) & 1) << slot;
        kDayWords[day].put(week, word);
    }
    return week;
}

void week_schedule::unpack(const packed_week& week, mutable_bytes record) const {
    for (size_t day = 0; day < kDays; ++day) {
        const field cells = cells_[day];
        const uint64_t word = kDayWords[day].get(week);
        for (size_t slot = 0; slot < kSlots; ++slot) cells[slot].put(record, word >> slot & 1);
    }
}

}  // namespace qx
