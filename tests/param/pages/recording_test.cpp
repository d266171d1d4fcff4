// The pages with a weekly schedule, and the recording status.
#include "support/page_test.h"

namespace test {
namespace {

// One bit of each cell of a week of half hours.
struct schedule {
    std::string key;
    size_t offset, stride;
    unsigned bit;

    Json::Value days(const wire& record) const {
        Json::Value days;
        for (size_t day = 0; day < 7; ++day) {
            uint32_t halves[2] = {};
            for (size_t slot = 0; slot < 48; ++slot) {
                const uint64_t cell = record.number_at(offset + (day * 48 + slot) * stride, 1);
                if (cell >> bit & 1) halves[slot / 32] |= 1U << slot % 32;
            }
            Json::Value& object = days.append({});
            object[key + "Lo"] = halves[0];
            object[key + "Hi"] = halves[1];
        }
        return days;
    }

    std::string row() const {
        return ";" + std::to_string(offset) + " b" + std::to_string(bit) + ".1 wo cells[336/" +
               std::to_string(stride) + "];";
    }
};

// A record of plain fields and schedules.
struct scheduled {
    size_t size;
    std::string rows;
    std::vector<schedule> schedules;

    record_table table() const {
        std::string all = rows;
        for (const schedule& each : schedules) all += each.row();
        return {size, all};
    }

    wire sample(uint32_t seed) const { return table().sample(seed).u32(0, size); }

    // Of a device with one channel.
    Json::Value answer(const wire& record) const {
        Json::Value list;
        Json::Value& element = list.append(table().answer(record, parsed(R"({"ch": 0})")));
        for (const schedule& each : schedules) element[each.key] = each.days(record);
        return list;
    }
};

const schedule kNormal{"Normal", 348, 1, 0}, kMotion{"Motion", 348, 1, 1},
    kAlarm{"Alarm", 348, 1, 2}, kPir{"Pir", 348, 1, 7};
const std::string kSmartRows =
    R"(140 u8 SmartNormalResolution[7].item; 148 u8 SmartAlarmResolution[7].item
    156 i32 SmartNormalHour[7].item; 188 i32 SmartAlarmHour[7].item;)";
const scheduled kPlan{2268,
                      R"(136 u8 ro SmartScheduleEnable; 137 u8 ScheduleMode; 138 u8 ro onlySDexit
        139 u8 ro PageBit; 220 i32 SubNormalHour[7].item; 252 i32 SubMotionHour[7].item)",
                      {kNormal, kMotion, kAlarm, kPir, {"Intelligent", 732, 4, 0}}};
const scheduled kSmartPlan{2268, kSmartRows + kPlan.rows, kPlan.schedules};
const scheduled kCameraPlan{2268, "", {kNormal, kMotion, kAlarm, kPir, {"Sound", 732, 4, 6}}};

class Recording : public page_test {};

TEST_F(Recording, FloodLightAnswersBothRegionsAndSetsTheOneThatItsRowsChoose) {
    const std::string rows = R"(8 u8 BrightTime; 9 u8 FloodLightMode; 10 u8 FloodLightValue
        11 u8 FloodLightSwitch; 12 u8 StrobeFrequency; 13 u8 ro MbRow; 14 u8 ro MbCol; 15 u8 Sensitivity
        600 u8 AlarmOutTime; 601 u8 RecordDelayTime; 602 u8 EmailLink; 603 u8 RecordSwitch
        604 u8 AlarmOut; 605 u8 SensitivityExNight; 606 u8 loudAlarmLink; 607 u8 SirenSwitch
        608 u8 SirenValue; 609 u8 SirenTime; 611 u8 ColorImageCtrl; 613 u8 PageBit
        614 u8 WirelessLightMode; 617 u8 HideBit;)";
    const std::string blocks = "400 u8 BlockRegion[200];";
    const std::string rectangles =
        R"(400 u8 RectRegion.MotionNum[4]; 436 u8 RectRegion.Sensitivities[4]
        404 i16 RectRegion.Rect[4/8].x; 406 i16 RectRegion.Rect[4/8].y
        408 i16 RectRegion.Rect[4/8].w; 410 i16 RectRegion.Rect[4/8].h;)";
    const schedule flood{"Flood", 16, 1, 0};
    const scheduled light{628, rows + blocks + rectangles, {flood}};

    for (const auto& [mb_row, region] :
         {std::pair(199, blocks), {200, rectangles}, {202, rectangles}, {203, blocks}}) {
        const wire record = light.sample(1).u8(13, mb_row);
        settings[838].records = {record};
        EXPECT_EQ(query(838), compact(light.answer(record)));

        // The form that does not count holds other values.
        const scheduled written{628, rows + region, {flood}};
        const wire other = light.sample(2);
        Json::Value data = light.answer(light.sample(3));
        data[0] = written.table().answer(other, data[0]);
        data[0]["Flood"] = flood.days(other);
        ASSERT_EQ(set(838, data), 0);
        EXPECT_TRUE(same_records({written.table().overlay(wire(record).fill(16, 336), other)},
                                 take_one(838).records))
            << mb_row;
    }
}

TEST_F(Recording, SmartFieldsNeedTheSmartScheduleAndItsMode) {
    const struct {
        int enable, mode;
        const scheduled &answered, &written;
    } cases[] = {{5, 1, kSmartPlan, kSmartPlan}, {1, 2, kSmartPlan, kPlan}, {0, 1, kPlan, kPlan}};
    for (const auto& c : cases) {
        wire record = kPlan.sample(1).u8(136, c.enable);
        settings[520].records = {record};
        EXPECT_EQ(query(520), compact(c.answered.answer(record)));

        const wire other = kPlan.sample(2).u8(137, c.mode);
        ASSERT_EQ(set(520, kSmartPlan.answer(other)), 0);
        record.u8(136, c.enable != 0);
        EXPECT_TRUE(
            same_records({c.written.table().overlay(record, other)}, take_one(520).records));
    }
}

TEST_F(Recording, OneSmartChannelEnablesAllWithoutErasingWhatWasNotAnswered) {
    std::vector records{kPlan.sample(1).u8(136, 0).u8(137, 1),
                        kPlan.sample(2).u8(136, 1).u8(137, 1)};
    settings[520].records = records;
    ASSERT_EQ(set(520, parsed(query(520))), 0);
    records[0].u8(136, 1);
    EXPECT_TRUE(same_records(records, take_one(520).records));
}

TEST_F(Recording, CameraPlanChangesOnlyItsFiveSchedules) {
    const wire record = kCameraPlan.sample(1), other = kCameraPlan.sample(2);
    settings[520].records = {record};
    EXPECT_EQ(query(160825), compact(kCameraPlan.answer(record)));
    ASSERT_EQ(set(160825, kCameraPlan.answer(other)), 0);
    EXPECT_TRUE(same_records({kCameraPlan.table().overlay(record, other)}, take_one(520).records));
}

TEST_F(Recording, CameraPlanPrefersFlatKeysAndSkipsWrongTypes) {
    settings[520].records = {wire(2268).u32(0, 2268).u8(348 + 5, 0x87).u8(348 + 40, 0x87)};
    ASSERT_EQ(set(160825, parsed(R"([{
        "NormalLo": [0, 2147483649], "NormalHi": [0, 0, 4294934528], "Normal": [{"NormalLo": 255}],
        "Motion": [{"MotionLo": "x", "MotionHi": 1}], "Alarm": 7, "SoundHi": [0, 0, 0, 0, 0, 0, 32768]}])")),
              0);
    wire expected = wire(2268).u32(0, 2268);
    expected.u8(348 + 48, 1).u8(348 + 48 + 31, 1).u8(348 + 96 + 47, 1);
    expected.u8(348 + 5, 2 | 4).u8(348 + 32, 2).u8(348 + 40, 4).u32(732 + 6 * 192 + 47 * 4, 64);
    EXPECT_TRUE(same_records({expected}, take_one(520).records));
}

TEST_F(Recording, StatusHasNoDefaultsAndCannotBeSet) {
    const record_table table(32, R"(8 u8 RecStatus; 9 u8 RecType; 10 u8 Fps; 12 u32 Bitrate
        20 u8 RecStreamMode; 21 u8 RecordSwitch)");
    const wire record = table.sample(1).u16(16, 40000).u16(18, 576);
    settings[702].records = {wire(record).u32(4, 0), record};
    Json::Value answer =
        parsed(R"([{"ch": 0}, {"ch": 1, "ChnNo": 1, "Resolution": "40000 x 576"}])");
    answer[1] = table.answer(record, answer[1]);
    EXPECT_EQ(query(702, kDefaults), compact(answer));
    EXPECT_EQ(set(702, answer), 0);
    EXPECT_THAT(take_calls(), ElementsAre("QXNetQueryParam"));
}

}  // namespace
}  // namespace test
