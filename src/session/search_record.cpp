#include "session/search_record.h"

#include <chrono>

#include "common/calendar.h"
#include "device/login_rsp.h"
#include "session/channel_list.h"
#include "session/net_session.h"
#include "session/record_cache.h"

namespace qx {
namespace {

// From the first to the last second of "year-month".
std::optional<time_range> month_range_of(std::string_view text) {
    const auto year = take_integer(text);
    if (!year || !text.starts_with('-')) return std::nullopt;
    text.remove_prefix(1);
    const int32_t month = take_integer(text).value_or(0);
    if (month < 1 || month > 12) return std::nullopt;

    const auto last = std::chrono::year(static_cast<int16_t>(*year)) / month / std::chrono::last;
    const auto last_day = static_cast<int32_t>(static_cast<unsigned>(last.day()));
    return time_range{to_record({*year, month, 1}),
                      to_record({*year, month, last_day, 23, 59, 59})};
}

// Sets the bit of each channel in "1 5 33", or every bit for "all" or nothing.
void mark_listed_channels(std::span<uint32_t> mask, std::string_view list) {
    if (list.empty() || list == "all") {
        std::fill(mask.begin(), mask.end(), UINT32_MAX);
        return;
    }
    for (const int32_t number : channel_list_of(list)) {
        const auto channel = static_cast<uint32_t>(number);
        if (channel < kMaxChannels) mask[channel / 32] |= 1U << channel % 32;
    }
}

void add_details(Json::Value& report, const record_entry& record) {
    json::put(report, "record id", record.record_id);
    json::put(report, "disk event id", record.disk_event_id);
    json::put(report, "dst flag", record.daylight_saving);
    json::put(report, "new str record type", json::string_of(text_of(record.type_text)));
    json::put(report, "lock", record.locked != 0);

    std::span<const uint32_t> words = record.type_words;
    while (words.size() > 1 && words.back() == 0) words = words.first(words.size() - 1);
    Json::Value& types = report[json::literal("new reocrd type")];
    for (const uint32_t type : words) types.append(type);
}

Json::Value day_report(byte_view delivered, const record_layout& layout, uint32_t index) {
    const auto record = record_in_layout(delivered, layout);
    Json::Value report = record_summary(record.entry, index);
    if (layout != kBasicRecords) add_details(report, record.entry);

    const char* types = type_text_of(record);
    const auto text = json::parse_from_device(types ? types : "");
    if (const json::view types = text["record_type_arr"]; types.is_array()) {
        json::put(report, "record type arr", types.value());
    }
    return report;
}

class search_record final : public net_session {
public:
    using search = qx_error_code (search_record::*)(json::view);

    search_record(device& owner, json_callback on_json, void* user)
        : net_session("search_record", &owner, on_json, user, [this](uint64_t& query) {
              if (connection_handle()) QXNetAsyncQueryRecordFileStopV1(connection_handle(), query);
          }) {}

    qx_error_code start(const char* json, search kind) {
        const auto request = json::parse(json);
        return request ? (this->*kind)(request.root()) : refuse(qx_parse_json_error);
    }

    qx_error_code by_month(json::view request) {
        const auto time = month_range_of(request["time"].text());
        if (!time) return refuse(qx_invalid_argument);
        month_query_record query{
            .record_type = request["record type"].u32(),
            .stream_type = recorded_stream_of(request),
            .time = *time,
            .user = user_value(),
            .on_records = relay<&search_record::on_month_search_result>,
            .on_no_authority = relay<&search_record::on_search_no_authority>,
        };
        mark_listed_channels(query.channel_mask, request["channel"].text());
        return open(
            tag(0), [&] { return QXNetAsyncQueryRecordFileByMonthV1(connection_handle(), &query); },
            "search_record_month");
    }

    qx_error_code by_day(json::view request) {
        auto asked = day_query_of(request);
        // One that no word holds would search, and cache, the channel of its low bits.
        const auto channel = request["channel"].within<uint32_t>();
        if (!asked || !channel) return refuse(qx_invalid_argument);
        day_query_record& query = *asked;
        query.channel = *channel;
        record_types_ = record_types_text(request);
        const std::string& types = record_types_;
        channel_ = query.channel;
        stream_type_ = query.stream_type;
        if (!types.empty()) {
            layout_ = kRecordsWithText;
        } else if (query.count != 0 || device_has_ability(connection(), "new record search", 0)) {
            layout_ = kDetailedRecords;
        }

        query.struct_version = layout_.struct_version;
        query.type_text = null_if_empty(types);
        if (const json::view words = request["record_type_ex"]; words.size() >= 2) {
            take_numbers(query.type_words, words);
        }
        const json::view region = request["smart_region"];
        query.smart_search = request["enable_smart_search"].boolean() && region.is_array();
        if (query.smart_search) take_numbers(query.smart_region, region);
        query.on_records = relay<&search_record::on_day_search_result>;
        query.on_no_authority = relay<&search_record::on_search_no_authority>;
        query.user = user_value();

        owner()->record_caches().record_cache_reset(channel_);
        return open(
            tag(channel_),
            [&] { return QXNetAsyncQueryRecordFileByDayV1(connection_handle(), &query); },
            "search_record_day");
    }

private:
    qx_error_code refuse(qx_error_code reason) const {
        return log_error(tag(), "search_record start", reason);
    }

    // The application waits for the end of the list, so it comes even when memory has run out.
    auto end_of_list() const {
        return at_exit([this] { deliver(nullptr); });
    }

    void on_month_search_result(const void* first, uint32_t count) {
        const auto end = end_of_list();
        // The day is all that is read of each.
        constexpr size_t kLeastStep = offsetof(month_result_record, date.day) + 1;
        const self_sized_records days(first, count, kLeastStep);
        for (size_t i = 0; i < days.size() && delivers(); ++i) {
            deliver(json::object_of("day", load<month_result_record>(days[i]).date.day));
        }
    }

    void on_day_search_result(const void* first, uint32_t count) {
        const auto end = end_of_list();
        const self_sized_records records(first, count, kLeastRecordStep);
        if (!delivers() || records.size() == 0) return;
        const auto indexes =
            owner()->record_caches().record_cache_fill(channel_, layout_, stream_type_, records);
        for (size_t i = 0; i < indexes.size() && delivers(); ++i) {
            deliver(day_report(records[i], layout_, indexes[i]));
        }
    }

    void on_search_no_authority(const uint8_t* flag) {
        if (flag && *flag) deliver(status_json("no authority"));
    }

    uint32_t channel_ = 0;
    uint8_t stream_type_ = 0;
    record_layout layout_ = kBasicRecords;
    // The query points at it for as long as it runs.
    std::string record_types_;
};

}  // namespace

session_handle device_search_record_by_month(device& owner, const char* json, json_callback on_json,
                                             void* user) {
    return start_session(std::make_shared<search_record>(owner, on_json, user), json,
                         &search_record::by_month);
}

session_handle device_search_record_by_day(device& owner, const char* json, json_callback on_json,
                                           void* user) {
    return start_session(std::make_shared<search_record>(owner, on_json, user), json,
                         &search_record::by_day);
}

}  // namespace qx
