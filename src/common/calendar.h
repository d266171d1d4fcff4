// Dates and times of records and JSON texts. No time zone is ever applied.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/wire.h"

namespace qx {

// "year-month-day hour:minute:second", cut at its separators. Only a missing separator fails: a
// part without digits is 0, and no range is checked.
std::optional<date_time_record> parse_date_time(std::string_view text) noexcept;

// A date and time whose parts may be anything, as an application wrote them.
struct date_time {
    int32_t year, month, day, hour, minute, second;
};

// The same form read as "%d-%d-%d %d:%d:%d": all six numbers must be there.
std::optional<date_time> scan_date_time(std::string_view text) noexcept;

// Each part keeps its low bits.
date_time_record to_record(const date_time& time) noexcept;
date_time from_record(const date_time_record& record) noexcept;

// The day count takes January and February as the end of the year before. Devices differ on a
// month of 0 or less: recordings count it in its own year, face reports in the year before.
enum class early_months { january_and_february, up_to_february };

// Seconds since 1970. Parts beyond their range go into the day count as they are.
int64_t seconds_since_epoch(const date_time& time,
                            early_months early = early_months::january_and_february) noexcept;

// Microseconds since 1970, rounded to the second.
date_time date_time_at(uint64_t microseconds) noexcept;

// "2024-03-05 07:08:09"
std::string format_date_time(const date_time& time);

}  // namespace qx
