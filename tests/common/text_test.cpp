#include "common/text.h"

#include <gtest/gtest.h>

#include "common/base64.h"
#include "common/calendar.h"

namespace qx {
namespace {

TEST(Text, ParsesOnlyFourDottedBytes) {
    EXPECT_EQ(parse_ipv4_address("192.168.1.10"), 0x0A01A8C0U);
    EXPECT_EQ(parse_ipv4_address("010.1.1.0000000000255"), 0xFF01010AU);
    for (const char* text : {"", "1.2.3", "1.2.3.4.", "1..2.3", ".1.2.3", "256.1.1.1", "1.2.3.4.5",
                             "1.2.3.a", "1.2.3.4 ", "1.+2.3.4", "4294967297.1.1.1"}) {
        EXPECT_EQ(parse_ipv4_address(text), std::nullopt) << text;
    }
}

TEST(Text, EncodesBase64) {
    const std::pair<std::string_view, const char*> cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"\xFB\xFF\xBE!", "+/++IQ=="}};
    for (const auto& [plain, encoded] : cases) EXPECT_EQ(base64_encode(as_bytes(plain)), encoded);
}

TEST(Calendar, ReadsTimesBySeparatorsOrByNumbers) {
    const struct {
        const char *text, *parsed, *scanned;
    } cases[] = {
        {"2024-03-05 07:08:09", "2024-03-05 07:08:09", "2024-03-05 07:08:09"},
        {"2024-13-5  7:99:300x", "2024-13-05 07:99:44", "2024-13-05 07:99:300"},
        {"2024-03-05 07:08:", "2024-03-05 07:08:00", ""},
        {"2024-03-05T07:08:09", "", ""},
        {"2024-03-05 07:08", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_date_time(c.text);
        const auto scanned = scan_date_time(c.text);
        EXPECT_EQ(parsed ? format_date_time(from_record(*parsed)) : "", c.parsed);
        EXPECT_EQ(scanned ? format_date_time(*scanned) : "", c.scanned);
    }
}

TEST(Calendar, CountsSecondsBothWays) {
    EXPECT_EQ(seconds_since_epoch({1970, 1, 1, 0, 0, 0}), 0);
    EXPECT_EQ(seconds_since_epoch({2024, 3, 1, 0, 0, 0}), 1709251200);
    EXPECT_EQ(seconds_since_epoch({2100, 3, 1, 1, 2, 3}), 4107546123);
    EXPECT_EQ(format_date_time(date_time_at(1'700'000'000'499'999)), "2023-11-14 22:13:20");
    EXPECT_EQ(format_date_time(date_time_at(1'700'000'000'500'000)), "2023-11-14 22:13:21");
}

}  // namespace
}  // namespace qx
