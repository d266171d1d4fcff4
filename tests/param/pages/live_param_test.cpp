#include "support/page_test.h"

namespace test {
namespace {

const record_table kLive(64, R"(8 u32 IntCrossSwitch; 12 u8 ro PreviewAudioEnable
    13 u8 FloodLightMode; 14 u8 FloodLightValue; 15 u8 AudioAlarmSwitch; 16 u8 FlashLight
    17 u8 LineOutVolume; 18 u8 FlashFrequency; 22 u8 wo OperBtn; 23 u8 wo SnapFlag)");

using LiveParam = page_test;

TEST_F(LiveParam, AnswersTheListOrOneChannel) {
    settings[715].records = channel_records(kLive, 3);
    const Json::Value list = elements(kLive, settings[715].records, "chn");
    EXPECT_EQ(query(715, kWithData, "not read"), compact(list));
    EXPECT_EQ(query(715, 2), compact(list[2]));
    EXPECT_EQ(query(715, 3), compact(kLive.answer(wire(64), parsed(R"({"chn": 3})"))));
    EXPECT_EQ(query(715, kCurrent), "-1");

    settings[715].query_result = 2;
    EXPECT_EQ(query(715, kWithData), "-18");
    EXPECT_EQ(query(715, 2), "-18");
    EXPECT_EQ(set(715, list[2], 2), -18);
    EXPECT_THAT(take_sent(), IsEmpty());
}

TEST_F(LiveParam, SetsAChannelOverThatChannelsOwnRecord) {
    const auto records = settings[715].records = channel_records(kLive, 41);
    query(715, 3);
    query(715, kWithData);
    take_calls();
    ASSERT_EQ(set(715, kLive.request(kLive.sample(99)), 3), 0);
    EXPECT_TRUE(same_records({kLive.overlay(records[3], kLive.sample(99))}, take_one(715).records));
    EXPECT_THAT(take_calls(), ElementsAre("QXNetSetParam"));

    ASSERT_EQ(set(715, parsed("{}"), 40), 0);
    EXPECT_TRUE(same_records({wire(records[40]).u32(4, 0xFFFF0028).u32(8, 0).fill(13, 5)},
                             take_one(715).records));
}

}  // namespace
}  // namespace test
