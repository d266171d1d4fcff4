#include "common/calendar.h"

#include <chrono>
#include <cstdio>

#include "common/text.h"

namespace qx {
namespace {

// What follows each of the first five parts.
constexpr std::string_view kSeparators = "-- ::";

}  // namespace

std::optional<date_time_record> parse_date_time(std::string_view text) noexcept {
    std::array<int32_t, 6> parts{};
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string_view part = text;
        if (i < kSeparators.size()) {
            const size_t end = text.find(kSeparators[i]);
            if (end == std::string_view::npos) return std::nullopt;
            part = text.substr(0, end);
            text.remove_prefix(end + 1);
        }
        parts[i] = take_integer(part).value_or(0);
    }
    return to_record(std::bit_cast<date_time>(parts));
}

std::optional<date_time> scan_date_time(std::string_view text) noexcept {
    std::array<int32_t, 6> parts{};
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto number = take_integer(text);
        if (!number) return std::nullopt;
        parts[i] = *number;
        // The blank is white space like any other, which the next number skips.
        if (i < kSeparators.size() && kSeparators[i] != ' ') {
            if (!text.starts_with(kSeparators[i])) return std::nullopt;
            text.remove_prefix(1);
        }
    }
    return std::bit_cast<date_time>(parts);
}

date_time_record to_record(const date_time& time) noexcept {
    return {static_cast<uint16_t>(time.year),  static_cast<uint8_t>(time.month),
            static_cast<uint8_t>(time.day),    static_cast<uint8_t>(time.hour),
            static_cast<uint8_t>(time.minute), static_cast<uint8_t>(time.second)};
}

date_time from_record(const date_time_record& record) noexcept {
    return {record.year, record.month, record.day, record.hour, record.minute, record.second};
}

int64_t seconds_since_epoch(const date_time& time, early_months early_rule) noexcept {
    // Years are counted from March, which puts the leap day last.
    const bool early =
        time.month <= 2 && (early_rule == early_months::up_to_february || time.month >= 1);
    const int64_t year = int64_t{time.year} - (early ? 1 : 0);
    const int64_t month = int64_t{time.month} + (early ? 10 : -2);
    constexpr int64_t kDaysUntil1970 = 719499;
    const int64_t days = 365 * year + year / 4 - year / 100 + year / 400 + 367 * month / 12 +
                         time.day - kDaysUntil1970;
    return ((days * 24 + time.hour) * 60 + time.minute) * 60 + time.second;
}

date_time date_time_at(uint64_t microseconds) noexcept {
    constexpr uint64_t kDay = 24 * 60 * 60;
    const uint64_t seconds = (microseconds + 500'000) / 1'000'000;
    const std::chrono::year_month_day date{
        std::chrono::sys_days(std::chrono::days(static_cast<int32_t>(seconds / kDay)))};
    const auto clock = static_cast<int32_t>(seconds % kDay);
    return {static_cast<int>(date.year()),
            static_cast<int32_t>(static_cast<unsigned>(date.month())),
            static_cast<int32_t>(static_cast<unsigned>(date.day())),
            clock / 3600,
            clock / 60 % 60,
            clock % 60};
}

std::string format_date_time(const date_time& time) {
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

}  // namespace qx
