#include "support/page_test.h"

namespace test {
namespace {

const std::string kShared = R"(8 u8 Chroma; 9 u8 Brightness; 10 u8 contrast; 11 u8 saturation
    13 u8 Sharpness; 14 b2.4 ro DisplayRule; 14 b6.1 ro ShowDefault; 16 u8 Gamma;)";
const record_table kColour(96, kShared + R"(17 u8 Chroma2; 18 u8 Brightness2; 19 u8 contrast2
    20 u8 saturation2; 21 u8 Sharpness2; 88 u8 SunRiseTime.Hour; 89 u8 SunRiseTime.Minute
    90 u8 ro SunRiseTime.Second; 92 u8 SunSetTime.Hour; 93 u8 SunSetTime.Minute
    94 u8 ro SunSetTime.Second)");

class VideoSet : public page_test {
protected:
    void SetUp() override {
        page_test::SetUp();
        settings[508].records = records;
    }

    const std::vector<wire> records = channel_records(kColour, 34);
};

TEST_F(VideoSet, TheListHasNoChannelKeyAndOutlivesAQueryOfOneChannel) {
    EXPECT_EQ(query(508, kDefaults), compact(elements(kColour, records, nullptr)));
    query(508, 1);
    take_calls();

    auto expected = records;
    expected[0] = kColour.overlay(records[0], kColour.sample(99));
    ASSERT_EQ(set(508, elements(kColour, {kColour.sample(99)})), 0);
    EXPECT_TRUE(same_records(expected, take_one(508).records));
    EXPECT_THAT(take_calls(), ElementsAre("QXNetSetParam"));
}

TEST_F(VideoSet, OneChannelComesWithThePlayVolume) {
    ASSERT_EQ(set(508, parsed(R"({"key": 5, "sound": -37})"), 33), 0);
    EXPECT_TRUE(
        same_records({wire(records[33]).u32(4, 0xFFFF0021).u8(12, 0)}, take_one(508).records));
    EXPECT_EQ(set(508, parsed(R"({"key": 5, "sound": "loud"})"), 33), 0);
    EXPECT_EQ(set(508, parsed(R"({"key": 1, "sound": 4})"), 33), 0);

    const record_table channel(96, kShared + "14 b0.2 ColorMode");
    EXPECT_EQ(query(508, 2), compact(channel.answer(records[2], parsed(R"({"sound": -37})"))));
}

TEST_F(VideoSet, ASetOfOneChannelChangesTheItemOfItsKey) {
    Json::Value data = parsed(R"({"Brightness": 1, "contrast": 2, "saturation": 3, "Chroma": 4,
        "Sharpness": 7, "LoadBalancing": 6, "Gamma": 9, "ColorBright2": 10, "contrast2": 11,
        "saturation2": 12, "Chroma2": 13, "Sharpness2": 14, "Brightness2": 99})");
    const wire record = settings[508].records[2].fill(8, 14, 0xFF);
    const struct {
        int64_t key;
        int offset, value;
    } cases[] = {{1, 9, 1},    {2, 10, 2},   {3, 11, 3},          {4, 8, 4},
                 {6, 12, 1},   {7, 13, 7},   {8, 15, 0xFE},       {9, 16, 9},
                 {10, 18, 10}, {11, 19, 11}, {12, 20, 12},        {13, 17, 13},
                 {14, 21, 14}, {99, 12, 0},  {4294967297, 12, 0}, {-4294967290, 12, 0}};
    for (const auto& c : cases) {
        query(508, 2);
        data["key"] = Json::Int64{c.key};
        ASSERT_EQ(set(508, data, 2), 0);
        EXPECT_TRUE(
            same_records({wire(record).u8(12, 0).u8(c.offset, c.value)}, take_one(508).records))
            << c.key;
    }

    ASSERT_EQ(set(508, parsed(R"({"SunSetTime": {"Hour": 19, "Second": 1}})"), 2), 0);
    EXPECT_TRUE(same_records({wire(record).u8(12, 0).u8(92, 19).u8(93, 0)}, take_one(508).records));
}

}  // namespace
}  // namespace test
