#include "support/page_test.h"

namespace test {
namespace {

// 2023-04-05 06:07:08 and 1999-12-31 23:59:58
const bytes kMorning{0xEE, 8, 7, 6, 5, 4, 0xE7, 0x07};
const bytes kNight{0, 58, 59, 23, 31, 12, 0xCF, 0x07};

wire entry(unsigned type) {
    return wire(64).raw(0, kMorning).u8(8, 200).u8(9, type).u16(12, 40000).text(16, "ann");
}

wire block(uint32_t count, uint32_t size, const wire& entries) {
    return joined({wire(8).u32(0, count).u32(4, size), entries});
}

class Devlog : public page_test {
protected:
    // The answer when QXNet delivers these blocks.
    std::string search(const std::vector<wire>& blocks, const char* data = "{}", int result = 1) {
        on("QXNetQueryLog", [=](call& made) {
            const auto deliver = made.field<void (*)(const void*, int32_t, void*)>(16);
            for (const wire& each : blocks) {
                deliver(each.data(), static_cast<int32_t>(each.size()), made.field<void*>(8));
            }
            made.result = result;
        });
        return query(160608, kWithData, data);
    }

    Json::Value entries_of(const wire& delivered) { return parsed(search({delivered}))["logArr"]; }
};

TEST_F(Devlog, SendsTheConditionAndTellsNothingFromFailure) {
    EXPECT_EQ(search({}, R"({"year1": 2023, "month1": 4, "day1": 5, "hour1": 6, "minute1": 7,
        "second1": 8, "year2": 1999, "month2": 12, "day2": 31, "hour2": 23, "minute2": 59,
        "second2": 58, "MainType": -2, "SubType": 65793})"),
              "suc");
    const call made = last("QXNetQueryLog");
    EXPECT_EQ(made.args[0], device->connection());
    const wire condition =
        wire(24).raw(0, kMorning).u8(0, 0).raw(8, kNight).u32(16, 0xFFFFFFFE).u16(20, 257);
    EXPECT_TRUE(condition.matches(made.targets.at(0)));

    EXPECT_EQ(search({block(1, 64, entry(9))}, "{}", 0), "-1");
    EXPECT_EQ(search({wire(0)}, "null", 2), "suc");
    EXPECT_EQ(search({block(1, 64, entry(9)), block(0, 64, wire(0))}), "{}\n");
    take_calls();
    EXPECT_EQ(search({}, ""), "-1");
    EXPECT_THAT(take_calls(), IsEmpty());
}

TEST_F(Devlog, AnEntrysBodyFollowsItsMainType) {
    const std::pair<wire, std::string> cases[] = {
        {entry(0).raw(28, kNight).raw(36, kMorning).text(44, "ip"),
         R"("UserName": "ann", "TimeSrc": "1999-12-31 23:59:58", "TimeDst": "2023-04-05 06:07:08",
            "IPaddr": "ip",)"},
        {entry(1).text(32, "ip"), R"("UserName": "ann", "IPaddr": "ip",)"},
        {entry(2).u8(20, 250), R"("ChnID": 7237217, "Record": 250,)"},
        {entry(3).text(28, "bob").text(40, "ip"),
         R"("UserName": "ann", "DstUser": "bob", "IPaddr": "ip",)"},
        {entry(4).raw(32, kMorning).raw(40, kNight).text(48, "ip"),
         R"("UserName": "ann", "StartTime": "2023-04-05 06:07:08", "EndTime": "1999-12-31 23:59:58",
            "IPaddr": "ip",)"},
        {entry(5).u32(28, 0xFFFFFFFF).text(32, "sn").u8(47, 0xFF).text(48, "ip"),
         R"("UserName": "ann", "HddID": 4294967295, "SeriorNo": "sn", "Result": -1,
            "IPaddr": "ip",)"},
        {entry(6).u8(32, 130).text(48, "ip"),
         R"("UserName": "ann", "Record": 130, "IPaddr": "ip",)"},
        {entry(7), ""},
    };
    std::vector<wire> entries;
    Json::Value expected;
    for (const auto& [record, info] : cases) {
        expected["logArr"].append(parsed(
            R"({"time": "2023-04-05 06:07:08", "Level": 200, "Operation": 40000, "MainType": )" +
            std::to_string(entries.size()) + R"(, "LogInfo": {)" + info + R"("MaxSize": "ann"}})"));
        entries.push_back(record);
    }
    EXPECT_EQ(search({block(8, 64, joined(entries))}), compact(expected));
}

TEST_F(Devlog, OnlyWhatWasDeliveredIsRead) {
    const wire letters(200, 'x');
    const struct {
        uint32_t count, size;
        size_t entries, text_length;
    } cases[] = {
        {2, 48, 2, 32},        {0xFFFFFFFF, 64, 3, 48}, {2, 100, 2, 48},
        {1, 0xFFFFFFFF, 0, 0}, {0xFFFFFFFF, 0, 0, 0},   {1, 10, 1, 0},
    };
    for (const auto& each : cases) {
        const Json::Value found = entries_of(block(each.count, each.size, letters));
        EXPECT_EQ(found.size(), each.entries) << each.size;
        for (const Json::Value& one : found) {
            EXPECT_EQ(one["LogInfo"]["MaxSize"], std::string(each.text_length, 'x')) << each.size;
        }
    }
    EXPECT_EQ(search({wire(5, 1)}), "{}\n");
}

TEST_F(Devlog, FailsForABlockWhoseTextWouldPassSixteenTimesItsSize) {
    // Bytes after the entries only add to the size.
    const auto tiny_entries = [](size_t size) {
        return joined({block(100, 1, wire(100, 1)), wire(size - 108)});
    };
    const std::string text = search({tiny_entries(1 << 20)});
    ASSERT_EQ(parsed(text)["logArr"].size(), 100U);
    EXPECT_EQ(search({tiny_entries((text.size() + 15) / 16)}), text);
    EXPECT_EQ(search({tiny_entries((text.size() + 15) / 16 - 1)}).substr(0, 20), "-1");
}

TEST_F(Devlog, TheSimulatedRecorderKeepsALog) {
    const Json::Value answer = parsed(query(160608, kWithData, R"({"MainType": 1})"));
    EXPECT_EQ(answer["logArr"][0]["LogInfo"]["UserName"], "admin");
}

}  // namespace
}  // namespace test
