#include "support/page_test.h"

namespace test {
namespace {

const std::string kSharedRows = R"(
    8 u8 Sensitivity; 9 u8 ChnSwitch; 10 u8 SendEmail; 11 u8 BuzzerMooTime; 12 u32 RecordChannel
    16 u8 RecordDelayTime; 17 u8 Record; 18 u8 ShowMessage; 19 u8 FullScreen; 20 u8 RegionSetting[32]
    52 u8 ro MbRow; 53 u8 ro MbCol; 54 u8 AlarmOut; 55 u8 AlarmOutTime; 272 u8 FtpLink
    273 u8 PushSwitch; 274 u8 WirelessAlarmSensor; 275 u8 LlluminationRing; 276 u8 AudioAlert
    277 u8 AudioSelect; 278 u8 AlarmDurationTime; 279 u8 CloudNotify; 312 u32 RecordChannel_EX[8]
    344 u8 AlarmOutManagerEx[3/32][32];)";
const std::string kRows = kSharedRows + R"(280 u8 ro Pirflag
    281 u8 SensitivityExNight; 282 u8 ro onlySDexit; 283 u8 sendToFTP; 284 u8 LightLinkage
    285 u8 LoudSpeaker; 286 u8 Distance; 287 u8 ro PageBit; 288 u8 FtpVideoLink
    289 u8 CloudPicUpload; 290 u8 CloudVideoUpload; 291 u8 FTPUpload;)";
const std::string kPirRows = kSharedRows + R"(280 u8 ro PIRFlag; 283 u8 LightLinkage
    284 u8 LoudSpeaker; 285 u8 FtpVideoLink; 286 u8 CloudPicUpload; 287 u8 CloudVideoUpload
    440 u16 DetectArea[8/4].x; 442 u16 DetectArea[8/4].y;)";
const std::string kBlocks = "72 u8 BlockRegion[200];";
const std::string kRectangles = R"(72 u8 RectRegion.MotionNum[4]; 108 u8 RectRegion.Sensitivities[4]
    76 i16 RectRegion.Rect[4/8].x; 78 i16 RectRegion.Rect[4/8].y
    80 i16 RectRegion.Rect[4/8].w; 82 i16 RectRegion.Rect[4/8].h;)";

std::string areas(int count, int points) {
    const std::string shape =
        "[" + std::to_string(count) + "/24][" + std::to_string(points) + "/4]";
    return "72 u16 DetectArea.AreaCoordinates" + shape + ".x; 74 u16 DetectArea.AreaCoordinates" +
           shape + ".y; 216 u8 DetectArea.RectCurNum[" + std::to_string(count) + R"(]
        222 u8 DetectArea.MaxPonitNum; 223 u8 DetectArea.MaxRectNum; 224 u16 DetectArea.Width
        226 u16 DetectArea.Height)";
}

class AlarmMotion : public page_test {
protected:
    // A recorder of six channels that all have these ability words.
    void recorder(unsigned alarm_outputs, uint32_t list_abilities, uint32_t channel_abilities = 0) {
        device = &logged_in(device_info(3, 6).u8(169, alarm_outputs));
        const wire channel =
            wire(312).u32(0, 312).u32(52, channel_abilities).u32(196, list_abilities);
        device->send_message(611, joined(std::vector(6, channel)));
    }
};

TEST_F(AlarmMotion, BlocksAndRectanglesWithAlarmOutputsCutToTheirField) {
    expect_list_page(516, 516, {440, kRows + kBlocks});
    recorder(3, 1 << 7);
    expect_list_page(516, 516, {440, kRows + kRectangles + "56 u8 AlarmOutManager[3]"});
    recorder(40, 0);
    expect_list_page(516, 516, {440, kRows + kBlocks + "56 u8 AlarmOutManager[16]"});
}

TEST_F(AlarmMotion, AreasFollowTheCountsOfTheRecord) {
    recorder(0, 1 << 30 | 1 << 7);
    for (const auto& [count, points] : {std::pair(2, 3), std::pair(200, 7)}) {
        const record_table table(440, kRows + areas(std::min(count, 6), std::min(points, 6)));
        wire record = channel_records(table, 1)[0].fill(216, 6, 1).u8(222, points).u8(223, count);
        settings[516].records = {record};
        EXPECT_EQ(query(516), compact(elements(table, {record})));

        // The second area is switched off, which clears its points.
        wire other = table.sample(9).fill(216, 6, 2).u8(217, 0).u8(222, points).u8(223, count);
        ASSERT_EQ(set(516, elements(table, {other})), 0);
        other.fill(96, 4 * std::min(points, 6));
        EXPECT_TRUE(same_records({table.overlay(record, other)}, take_one(516).records));
    }

    settings[516].records[0].u8(223, 0);
    EXPECT_THAT(query(516), testing::HasSubstr(R"("DetectArea":{"AreaCoordinates":[],)"));
}

TEST_F(AlarmMotion, OneChannelTakesItsRegionFromAnotherWord) {
    recorder(0, 0, 1 << 7);
    const record_table table(440, kRows + kRectangles);
    settings[516].records = channel_records(table, 6);
    EXPECT_EQ(query(516, 5), compact(elements(table, settings[516].records)[5]));

    EXPECT_EQ(set(516, elements(table, settings[516].records)), -1) << "the list has blocks";
    EXPECT_THAT(take_sent(), IsEmpty());
}

using AlarmPIR = AlarmMotion;

TEST_F(AlarmPIR, AnswersBothRegionsAndSetsTheOneThatItsRowsName) {
    recorder(3, 0);
    const std::string rows = kPirRows + "56 u8 AlarmOutManager[3];";
    const record_table both(472, rows + kBlocks + kRectangles);
    const record_table blocks(472, rows + kBlocks), rectangles(472, rows + kRectangles);
    auto& records = settings[723].records = channel_records(both, 5);
    for (size_t i = 0; i < 5; ++i) records[i].u8(52, 199 + i);
    EXPECT_EQ(query(723), compact(elements(both, records)));
    EXPECT_EQ(query(723, 3), compact(elements(both, records)[3]));

    // The two views disagree, so the bytes show which was taken.
    const wire grid = both.sample(50), boxes = both.sample(51);
    Json::Value element = both.request(grid);
    element["RectRegion"] = both.request(boxes)["RectRegion"];
    const wire with_boxes = record_table(472, kRectangles).overlay(grid, boxes);
    Json::Value data;
    std::vector<wire> expected;
    for (const bool is_grid : {true, false, false, false, true}) {
        const wire& record = records[data.size()];
        expected.push_back(is_grid ? blocks.overlay(record, grid)
                                   : rectangles.overlay(record, with_boxes));
        data.append(element);
    }
    EXPECT_EQ(set(723, data), 0);
    EXPECT_TRUE(same_records(expected, take_one(723).records));
}

TEST_F(AlarmPIR, AbsentBlocksAndPointsAreKeptButAbsentRectanglesCleared) {
    const record_table table(472, kPirRows);
    auto records = channel_records(table, 2);
    records[0].u8(52, 16);
    records[1].u8(52, 201);
    settings[723].records = records;

    Json::Value data = elements(table, records);
    data[0]["DetectArea"] = parsed(R"([{"x": 1, "y": 2}])");
    EXPECT_EQ(set(723, data), 0);
    records[0].u16(440, 1).u16(442, 2);
    records[1].fill(72, 40);
    EXPECT_TRUE(same_records(records, take_one(723).records));
}

}  // namespace
}  // namespace test
