#include "support/page_test.h"

namespace test {
namespace {

const std::string kRows = R"(
    0 u32 ro StructSize; 8 u8 IoAlarmSet; 9 u8 AlarmOut; 10 u8 AlarmOutTime; 11 u8 BuzzerMooTime
    12 u32 RecordChannel; 16 u8 RecordDelayTime; 17 u8 ShowMessage; 18 u8 SendEmail; 19 u8 FullScreen
    36 u8 Record; 37 u8 AlarmIO; 38 u8 FtpLink; 39 u8 c2CloudNotify; 40 u32 RecordChannel_EX[8]
    72 u8 PushSwitch; 73 u8 sendToFTP; 74 u8 FtpVideoLink; 75 u8 CloudPicUpload
    76 u8 CloudVideoUpload; 77 u8 FTPUpload;)";

using AlarmIO = page_test;

TEST_F(AlarmIO, TheCodeFollowsTheDeviceTypeAndTheOutputsTheirCount) {
    const struct {
        unsigned type, outputs, code;
        const char* row;
    } devices[] = {
        {0, 0, 518, ""},
        {3, 1, 518, "20 u8 wo AlarmOutManager[1]"},
        {4, 2, 531, "20 u8 AlarmOutManager[2]"},
        {6, 40, 518, "20 u8 AlarmOutManager[16]"},
    };
    for (const auto& each : devices) {
        SCOPED_TRACE(each.outputs);
        settings.clear();
        device = &logged_in(device_info(each.type, 4).u8(169, each.outputs));
        expect_list_page(518, each.code, {136, kRows + each.row});
    }
}

TEST_F(AlarmIO, OnlyTheCloudKeyIsOptional) {
    device = &logged_in(device_info(3, 4).u8(169, 2));
    settings[518].records = {wire(136, 7)};
    EXPECT_EQ(set(518, parsed("[{}]")), 0);
    const wire expected = wire(136, 7).u32(0, 136).fill(8, 14).fill(36, 3).fill(40, 38);
    EXPECT_TRUE(same_records({expected}, take_one(518).records));
}

record_table group_table(int group) {
    const auto at = [&](int offset, int stride) { return std::to_string(offset + stride * group); };
    return {3632, at(8, 152) + " u8 IoAlarmSet;" + at(9, 152) + " u8 AlarmOutTime;" + at(10, 152) +
                      " u8 BuzzerMooTime;" + at(11, 152) + " u8 RecordDelayTime;" + at(12, 152) +
                      " u8 Record;" + at(13, 152) + " u8 LinkFlag;" + at(16, 152) +
                      " u8 RecordChannel[32];" + at(48, 152) + " u8 AlarmOutManager[3/32][32];" +
                      at(144, 152) + " u8 AlarmOut;" + at(464, 32) + " u8 AlarmLinkPtzEnable[32];" +
                      at(560, 256) + " u8 LinkagePtzPresetIndex[256];" + at(1328, 256) +
                      " u8 LinkagePtzPatrolIndex[256];" + at(2096, 256) +
                      " u8 LinkagePtzPatternIndex[256];" + at(2864, 256) +
                      " u8 LinkagePtzMode[256]"};
}

using AlarmNewIO = page_test;

TEST_F(AlarmNewIO, ElementsAreTheGroupsOfAllRecordsInTurn) {
    const record_table groups[] = {group_table(0), group_table(1), group_table(2)};
    const auto records = settings[808].records = channel_records(groups[0], 2);
    const auto others = channel_records(groups[0], 2, 50);
    Json::Value answer, changes;
    auto changed = records;
    for (const record_table& group : groups) {
        for (size_t i = 0; i < 2; ++i) {
            answer.append(group.answer(records[i]));
            changes.append(group.request(others[i]));
            changed[i] = group.overlay(changed[i], others[i]);
        }
    }
    EXPECT_EQ(query(808), compact(answer));

    // An element that is no object keeps its group, and a seventh has none.
    changes[3] = 0;
    changed[1] = groups[1].overlay(changed[1], records[1]);
    changes.append(answer[0]);
    EXPECT_EQ(set(808, changes), 0);
    EXPECT_TRUE(same_records(changed, take_one(808).records));

    settings[808].records.clear();
    EXPECT_EQ(query(808), "[]\n");
    EXPECT_EQ(set(808, changes), 0);
    EXPECT_THAT(take_one(808).records, IsEmpty());
}

}  // namespace
}  // namespace test
