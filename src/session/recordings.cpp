#include "session/recordings.h"

#include "common/calendar.h"
#include "common/words.h"

namespace qx {

record_entry_with_text record_in_layout(byte_view delivered, const record_layout& layout) noexcept {
    auto record = load<record_entry_with_text>(slice(delivered, 0, layout.size));
    record.entry.struct_size = layout.size;
    // Part of an address is no address.
    if (delivered.size() < sizeof record) record.text_address = {};
    return record;
}

const char* type_text_of(const record_entry_with_text& record) noexcept {
    return std::bit_cast<const char*>(record.text_address);
}

void set_type_text(record_entry_with_text& record, const char* text) noexcept {
    record.text_address = std::bit_cast<decltype(record.text_address)>(text);
}

int64_t seconds_of(const date_time_record& time) noexcept {
    return seconds_since_epoch(from_record(time));
}

Json::Value record_summary(const record_entry& record, uint32_t index) {
    Json::Value summary = json::object_of("index", index);
    json::put(summary, "time",
              format_date_time(from_record(record.time.begin)) + " - " +
                  format_date_time(from_record(record.time.end)));
    json::put(summary, "size", record.size);
    json::put(summary, "type", record.type);
    return summary;
}

std::optional<time_range> time_range_of(json::view request) {
    const auto begin = scan_date_time(request["begin time"].text());
    const auto end = scan_date_time(request["end time"].text());
    if (!begin || !end) return std::nullopt;
    return time_range{to_record(*begin), to_record(*end)};
}

std::optional<day_query_record> day_query_of(json::view request) {
    const auto time = time_range_of(request);
    // The count chooses the layout of the answer, which another count would lose.
    const auto count = request["count"].within<uint32_t>();
    if (!time || !count) return std::nullopt;
    return day_query_record{
        .channel = request["channel"].u32(),
        .record_type = request["record type"].u32(),
        .stream_type = recorded_stream_of(request),
        .time = *time,
        .count = *count,
    };
}

uint8_t recorded_stream_of(json::view request) {
    constexpr word<uint8_t> stream_words[] = {
        {"main stream", 0}, {"sub stream", 1}, {"mobile stream", 2}};
    return code_of(stream_words, request["stream type"].text(), 0);
}

void take_numbers(std::span<uint32_t> numbers, json::view array) {
    for (size_t i = 0; i < std::min(numbers.size(), array.size()); ++i) numbers[i] = array[i].u32();
}

std::string record_types_text(json::view request) {
    const json::view types = request["record type arr"];
    return types.is_array() ? json::one_line(types.value()) : std::string();
}

}  // namespace qx
