#include "support/page_test.h"

namespace test {
namespace {

const std::string kRows = R"(
    8 u8 BitRateMode; 9 u8 Bitrate; 10 u16 CustomBitrate; 12 u8 BitrateType; 13 u8 VideoQuality
    14 u8 AudioSwitch; 15 u8 ro Num; 16 u8 IFrameInterval; 17 u8 Fps; 18 u8 ResolutionsetIndex
    19 u8 ro HaveAudio; 20 u8 ro FrameRateMin[8/12].item; 21 u8 ro FrameRateMax[8/12].item
    24 u16 ro ResolutionWidth[8/12].item; 26 u16 ro ResolutionHight[8/12].item
    28 u32 ro BitrateRange[8/12].item; 118 u8 VideoEncType; 119 u8 ProfileLevel; 120 u8 UsedEncType
    123 b0.1 ro UseJPEG; 123 b1.1 ro HideEncType;)";
const record_table kMain(132,
                         kRows +
                             "117 u8 AudioEncType; 121 u8 AMRSwitch; 122 u8 ro SoleResolutionMode");
const record_table kSub(132, kRows + "116 u8 VideoSwitch");
const record_table kMobile(132, kRows + "116 u8 VideoSwitch; 117 u8 AudioEncType");
const record_table kMobileRoi(160, R"(
    8 i16 ro res_w; 10 i16 ro res_h; 12 i16 rect.x; 14 i16 rect.y; 16 i16 rect.w; 18 i16 rect.h
    28 u8 BitRateMode; 29 u8 Bitrate; 30 u16 CustomBitrate; 32 u8 BitrateType; 33 u8 VideoQuality
    34 u8 AudioSwitch; 35 u8 ro Num; 36 u8 IFrameInterval; 37 u8 Fps; 38 u8 ResolutionsetIndex
    39 u8 ro HaveAudio; 40 u8 ro FrameRateMin[8/12].item; 41 u8 ro FrameRateMax[8/12].item
    44 u16 ro ResolutionWidth[8/12].item; 46 u16 ro ResolutionHight[8/12].item
    48 u32 ro BitrateRange[8/12].item; 136 u8 VideoSwitch; 137 u8 AudioEncType; 138 u8 VideoEncType
    139 u8 ProfileLevel; 140 u8 UsedEncType; 143 b0.1 ro UseJPEG; 143 b1.1 ro HideEncType
    152 u8 areaSwitch)");

using Encode = page_test;

TEST_F(Encode, MainAndSubStreams) {
    expect_list_page(570, 570, kMain);
    expect_list_page(571, 571, kSub);
}

TEST_F(Encode, TheMobileStreamHasARegionWhereTheDeviceSaysSo) {
    for (const bool has_roi : {true, false}) {
        const uint32_t code = has_roi ? 704 : 572;
        const record_table& table = has_roi ? kMobileRoi : kMobile;
        device = &logged_in(device_info(3, 4).u8(167, 9).u32(416, has_roi ? 0x10 : ~0x10U));
        const auto records = settings[code].records = channel_records(table, 2);
        Json::Value answer = elements(table, records);
        for (Json::Value& element : answer) element["TvSystem"] = 9;
        EXPECT_EQ(query(572, kDefaults), compact(answer));
        EXPECT_THAT(take_calls(),
                    ElementsAre(has_roi ? "QXNetQueryParam" : "QXNetQueryDefaultParam"));

        const wire other = table.sample(50);
        answer[1] = table.request(other);
        EXPECT_EQ(set(572, answer), 0);
        EXPECT_TRUE(
            same_records({records[0], table.overlay(records[1], other)}, take_one(code).records));
    }
}

class AlarmEncode : public page_test {
protected:
    void SetUp() override {
        page_test::SetUp();
        settings[570].records = main;
        settings[815].records = alarm;
    }

    // The codes of the calls of one operation.
    std::vector<uint32_t> codes_of(const std::string& operation) {
        std::vector<uint32_t> codes;
        for (const call& made : calls(operation)) codes.push_back(made.field<uint32_t>(0));
        return codes;
    }

    // The last channel has no alarm stream.
    std::vector<wire> main = channel_records(kMain, 4);
    std::vector<wire> alarm = channel_records(kMain, 3, 10);
    const Json::Value no_change{Json::arrayValue};
};

TEST_F(AlarmEncode, PairsEachMainStreamWithItsAlarmStream) {
    Json::Value data = elements(kMain, main);
    for (int i = 0; i < 3; ++i) data[i]["AlarmStream"] = elements(kMain, alarm)[i];
    EXPECT_EQ(query(815), compact(data));

    data[0] = kMain.request(kMain.sample(50));
    data[0]["AlarmStream"] = kMain.request(kMain.sample(51));
    data[1]["AlarmStream"] = 5;
    data[2].removeMember("AlarmStream");
    EXPECT_EQ(set(815, data), 0);
    EXPECT_THAT(codes_of("QXNetQueryParam"), ElementsAre(815, 570));
    ASSERT_THAT(codes_of("QXNetSetParam"), ElementsAre(815, 570));

    main[0] = kMain.overlay(main[0], kMain.sample(50));
    alarm[0] = kMain.overlay(alarm[0], kMain.sample(51));
    alarm[2] = kMain.overlay(alarm[2], wire(132));
    const auto sets = take_sent();
    EXPECT_TRUE(same_records(alarm, sets[0].records));
    EXPECT_TRUE(same_records(main, sets[1].records));
}

TEST_F(AlarmEncode, ARefusalEndsTheCall) {
    settings[815].query_result = 2;
    EXPECT_EQ(query(815), "-18");
    EXPECT_THAT(codes_of("QXNetQueryParam"), ElementsAre(815));
    settings[815].query_result = 1;
    settings[570].query_result = 0;
    EXPECT_EQ(set(815, no_change), -1);
    EXPECT_THAT(take_sent(), IsEmpty());

    settings[570].query_result = 1;
    settings[815].set_result = 2;
    EXPECT_EQ(set(815, no_change), -18);
    EXPECT_THAT(codes_of("QXNetSetParam"), ElementsAre(815));
    settings[815].set_result = 1;
    settings[570].set_result = 2;
    EXPECT_EQ(set(815, no_change), -18);
}

TEST_F(AlarmEncode, DefaultsOfAQueryThatFailedHalfWayAreNotSent) {
    settings[815].records = channel_records(kMain, 3, 70);
    settings[570].query_result = 0;
    EXPECT_EQ(query(815, kDefaults), "-1");
    EXPECT_THAT(codes_of("QXNetQueryDefaultParam"), ElementsAre(815, 570));

    settings[815].records = alarm;
    settings[570].query_result = 1;
    EXPECT_EQ(set(815, no_change), 0);
    EXPECT_TRUE(same_records(alarm, take_sent().at(0).records));
}

}  // namespace
}  // namespace test
