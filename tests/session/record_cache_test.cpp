#include "session/record_cache.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// 1000 bytes from 08:00 to 08:10 on that day, in the layout of 76 bytes.
byte_array<76> recording(uint16_t year = 2024, uint8_t month = 5, uint8_t day = 1) {
    byte_array<76> record{};
    const auto put = [&](size_t offset, std::initializer_list<uint8_t> values) {
        std::copy(values.begin(), values.end(), record.begin() + offset);
    };
    const auto low = static_cast<uint8_t>(year), high = static_cast<uint8_t>(year >> 8);
    put(0, {76});
    put(4, {low, high, month, day, 8, 0, 0});
    put(12, {low, high, month, day, 8, 10, 0});
    put(24, {0xE8, 0x03});
    return record;
}

TEST(RecordCache, EstimatesOnlyInTheLayoutThatItHolds) {
    record_cache_table table;
    table.record_cache_address("cam", 9000);
    table.record_cache_reset(3);
    const auto record = recording();
    EXPECT_EQ(table.record_cache_fill(3, kDetailedRecords, 0, self_sized_records(record)).size(),
              1U);

    const time_range day{{2024, 5, 1, 0, 0, 0}, {2024, 5, 1, 23, 59, 59}};
    EXPECT_EQ(table.record_cache_bytes_in_range(3, kDetailedRecords, day), 1000U);
    EXPECT_EQ(table.record_cache_bytes_in_range(3, kBasicRecords, day), 0U);
    EXPECT_EQ(table.record_cache_bytes_in_range(3, kRecordsWithText, day), 0U);
    EXPECT_EQ(table.record_cache_bytes_in_range(2, kDetailedRecords, day), 0U);
}

TEST(RecordCache, CountsAMonthOfZeroInItsOwnYear) {
    record_cache_table table;
    table.record_cache_reset(3);
    // 2025-00-31 is the day that 2024-12-30 is, and not the last of the December before.
    const auto record = recording(2025, 0, 31);
    table.record_cache_fill(3, kDetailedRecords, 0, self_sized_records(record));
    const time_range from_five_past{{2024, 12, 30, 8, 5, 0}, {2024, 12, 31, 23, 0, 0}};
    EXPECT_EQ(table.record_cache_bytes_in_range(3, kDetailedRecords, from_five_past), 500U);
}

}  // namespace
}  // namespace qx
