// What searches, playbacks, downloads and thumbnails share: QXNet's lists of recordings, and the
// JSON that asks for them and tells of them.
#pragma once

#include <optional>

#include "common/bytes.h"
#include "common/json.h"
#include "platform/qxnet_recordings.h"

namespace qx {

// What every layout begins with and every report of a recording tells: its size word, times, type
// and size. Records that lie closer together than that are no recordings, and a list of them is
// read as empty; the details after them read as zeros in a shorter record.
inline constexpr size_t kLeastRecordStep = offsetof(record_entry, size) + sizeof(uint32_t);

// A delivered record at exactly its layout's size: cut, or filled up with zeros.
record_entry_with_text record_in_layout(byte_view delivered, const record_layout& layout) noexcept;

const char* type_text_of(const record_entry_with_text& record) noexcept;
void set_type_text(record_entry_with_text& record, const char* text) noexcept;

int64_t seconds_of(const date_time_record& time) noexcept;

// {"index", "time", "size", "type"}
Json::Value record_summary(const record_entry& record, uint32_t index);

// "begin time" and "end time"; nothing unless both have their six numbers.
std::optional<time_range> time_range_of(json::view request);

// The keys that every query by day has; nothing without a time range.
std::optional<day_query_record> day_query_of(json::view request);

uint8_t recorded_stream_of(json::view request);

// Overwrites as many numbers as the array has elements.
void take_numbers(std::span<uint32_t> numbers, json::view array);

// "record type arr" as QXNet takes it; empty unless it is an array.
std::string record_types_text(json::view request);

}  // namespace qx
