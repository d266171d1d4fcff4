#include "session/record_cache.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// 1000 bytes from 08:00 to 08:10 on 2024-05-01, in the layout of 76 bytes.
byte_array<76> recording() {
    byte_array<76> record{};
    const auto put = [&](size_t offset, std::initializer_list<uint8_t> values) {
        std::copy(values.begin(), values.end(), record.begin() + offset);
    };
    put(0, {76});
    put(4, {0xE8, 0x07, 5, 1, 8, 0, 0});
    put(12, {0xE8, 0x07, 5, 1, 8, 10, 0});
    put(24, {0xE8, 0x03});
    return record;
}

TEST(RecordCache, EstimatesOnlyInTheLayoutThatItHolds) {
    record_cache_table table;
    table.record_cache_reset(3, "cam", 9000);
    const auto record = recording();
    EXPECT_EQ(table.record_cache_fill(3, kDetailedRecords, 0, self_sized_records(record)).size(),
              1U);

    const time_range day{{2024, 5, 1, 0, 0, 0}, {2024, 5, 1, 23, 59, 59}};
    EXPECT_EQ(table.record_cache_bytes_in_range(3, kDetailedRecords, day), 1000U);
    EXPECT_EQ(table.record_cache_bytes_in_range(3, kBasicRecords, day), 0U);
    EXPECT_EQ(table.record_cache_bytes_in_range(3, kRecordsWithText, day), 0U);
    EXPECT_EQ(table.record_cache_bytes_in_range(2, kDetailedRecords, day), 0U);
}

}  // namespace
}  // namespace qx
