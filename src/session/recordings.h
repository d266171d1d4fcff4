// What searches, playbacks, downloads and thumbnails share: QXNet's lists of recordings, and the
// JSON that asks for them and tells of them.
#pragma once

#include <optional>

#include "common/bytes.h"
#include "common/json.h"
#include "platform/qxnet_recordings.h"

namespace qx {

// Records that lie as far apart as the first one's size word says. A size too small to hold that
// word makes the list empty, so a list never has more records than bytes.
class delivered_records {
public:
    explicit delivered_records(byte_view bytes) noexcept
        : bytes_(bytes), stride_(load<uint32_t>(bytes)) {}
    delivered_records(const void* first, uint32_t count) noexcept;

    size_t size() const noexcept { return stride_ < sizeof stride_ ? 0 : bytes_.size() / stride_; }
    uint32_t stride() const noexcept { return stride_; }
    byte_view operator[](size_t i) const noexcept { return slice(bytes_, i * stride_, stride_); }

private:
    byte_view bytes_;
    uint32_t stride_;
};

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
