#include "support/page_test.h"

namespace test {
namespace {

struct joined_page {
    uint32_t code;
    record_table main, channel;
};

const joined_page kRecConfig{
    519,
    {8, "4 u8 RecordMode; 5 u8 PackTime; 6 u8 PreRecordTime; 7 u8 RedundanceRec"},
    {116, R"(8 u8 ChnCloseOrOpen; 9 u8 RecordStreamMode; 10 u8 PreRecSwitch; 11 u8 RecordAudioEnable
        12 u8 ro FrameRateMin[8/12].item; 13 u8 ro FrameRateMax[8/12].item
        16 u16 ro ResolutionWidth[8/12].item; 18 u16 ro ResolutionHight[8/12].item
        20 u32 ro BitrateRange[8/12].item; 108 u8 ro Num; 109 u8 ResolutionIndex
        111 u8 OffLineRecSwitch; 113 u8 ro EncTypeList; 114 u8 EncTypeVal; 115 u8 ro pageBit)"}};

const joined_page kCloud{
    805,
    {196, R"(4 u8 CloudType; 5 t128 Dropboxtoken; 133 u8 cloudEnable; 134 u8 ro HttpsEnable
        135 u8 ro SupportVideo; 136 u8 ro MaxChnRecNum; 137 u8 CloudOverwrite; 138 u8 CloudStatus
        139 u8 IntervalTime; 140 u8 VideoType; 164 u32 ChnRecordEnable[8])"},
    {164, R"(4 u32 ChannelMask[8]; 36 t64 DriveName; 100 u8 MotionEnable; 101 u8 VideoBKFormat
        102 u8 StreamType; 103 u8 RecordTime; 104 u8 MotionRecordEnable; 105 u8 IoAlamRecordEnable
        106 u8 PirRecordEnable; 107 u8 IntelRecordEnable)"}};

class Storage : public page_test {
protected:
    const setting& lay_down(const joined_page& page) {
        wire main = page.main.sample(2);
        return settings[page.code] = {main.u32(0, main.size()), channel_records(page.channel, 3)};
    }
};

TEST_F(Storage, SharedKeysStandInEveryElementAndAreSetFromTheCurrentOne) {
    for (const joined_page& page : {kRecConfig, kCloud}) {
        const setting& kept = lay_down(page);
        Json::Value answer = elements(page.channel, kept.records);
        for (Json::Value& element : answer) element = page.main.answer(*kept.main, element);
        EXPECT_EQ(query(page.code, kDefaults), compact(answer));
        EXPECT_TRUE(
            wire(36, 0xFF).u32(0, 36).matches(last("QXNetQueryDefaultParam").targets.at(8)));

        Json::Value data;
        std::vector<wire> changed;
        for (const wire& other : channel_records(page.channel, 3, 20)) {
            data.append(
                page.channel.answer(other, page.main.answer(page.main.sample(30 + data.size()))));
            changed.push_back(page.channel.overlay(kept.records[changed.size()], other));
        }
        const std::pair<Json::Value, wire> cases[] = {{{}, page.main.sample(30)},
                                                      {2, page.main.sample(32)},
                                                      {3, *kept.main},
                                                      {-1, *kept.main},
                                                      {Json::Int64{4294967298}, *kept.main},
                                                      {Json::Int64{-4294967294}, *kept.main},
                                                      {18446744073709551618.0, *kept.main}};
        for (const auto& [current, source] : cases) {
            query(page.code);
            data[0]["curCh"] = current;
            ASSERT_EQ(set(page.code, data), 0);
            const sent set = take_one(page.code);
            EXPECT_TRUE(page.main.overlay(*kept.main, source).matches(set.main->content()))
                << compact(current);
            EXPECT_TRUE(same_records(changed, set.records));
        }
    }
}

TEST_F(Storage, AbsentKeysWriteZeroButForTheEncoderType) {
    const setting& kept = lay_down(kRecConfig);
    ASSERT_EQ(set(519, parsed("[{}]")), 0);
    const sent set = take_one(519);
    EXPECT_TRUE(wire(8).u32(0, 8).matches(set.main->content()));
    EXPECT_TRUE(
        wire(kept.records[0]).fill(8, 4).u8(109, 0).u8(111, 0).matches(set.records[0].content()));
}

// Older firmware may give a main record a size word of its own. A set that changes nothing of that
// record sends it back as the device gave it; one that changes it sends the record's size.
TEST_F(Storage, WithoutItsElementTheMainRecordGoesBackAsTheDeviceGaveIt) {
    const record_table disks(912, "4 u8 OverWrite; 7 u8 ESataRecEnable");
    const struct {
        uint32_t code;
        const record_table& main;
        size_t record_size;
    } pages[] = {{519, kRecConfig.main, 116}, {805, kCloud.main, 164}, {503, disks, 48}};
    for (const auto& [code, main, record_size] : pages) {
        SCOPED_TRACE(code);
        const wire given = main.sample(2).u32(0, main.sample(2).size() / 2);
        settings[code] = {given, {wire(record_size).u32(0, record_size)}};
        query(code);
        // The disk page takes its switches from element 0, whatever "curCh" says.
        for (const char* data : {"[]", "[7]", code == 503 ? "[]" : R"([{"curCh": 1}, 7])"}) {
            ASSERT_EQ(set(code, parsed(data)), 0) << data;
            EXPECT_TRUE(given.matches(take_one(code).main->content())) << data;
        }
        ASSERT_EQ(set(code, parsed("[{}]")), 0);
        const wire cleared = main.overlay(given, wire(given.size())).u32(0, given.size());
        EXPECT_TRUE(cleared.matches(take_one(code).main->content()));
    }
}

TEST_F(Storage, DisksAreAnsweredAndOnlyTwoSwitchesSent) {
    const record_table main(912, R"(4 u8 OverWrite; 5 u8 ro RecordState; 7 u8 ESataRecEnable
        528 t16 ro OverWriteList[24])");
    const record_table disk(48, R"(8 u32 HddState; 32 u32 HddFreeRecord; 40 u8 HddType; 41 u8 HddNo
        42 u8 HddFreeRecord_Min)");
    const wire record = main.sample(2).u32(0, 912);
    settings[503] = {record, channel_records(disk, 2)};
    Json::Value answer;
    for (wire& each : settings[503].records) {
        each.u64(16, 0x400'0020'0000).u64(24, 0x3FF'FFFF'FFFF);
        answer.append(main.answer(
            record,
            disk.answer(each, parsed(R"({"HddTotalSize": 2048, "HddFreeSize": 4294967295})"))));
    }
    EXPECT_EQ(query(503), compact(answer));
    EXPECT_TRUE(wire(64)
                    .u32(0, 503)
                    .u64(16, 912)
                    .u64(32, 48)
                    .pointers({24, 40, 48})
                    .matches(last("QXNetQueryParam").record));

    answer[0] = main.answer(main.sample(5), parsed(R"({"curCh": 1})"));
    ASSERT_EQ(set(503, answer), 0);
    const sent switches = take_one(503);
    EXPECT_TRUE(main.overlay(record, main.sample(5)).matches(switches.main->content()));
    EXPECT_THAT(switches.records, IsEmpty());

    // A device without disks answers none of its settings, and keeps them.
    settings[503].records.clear();
    EXPECT_EQ(set(503, parsed(query(503))), 0);
    EXPECT_TRUE(record.matches(take_one(503).main->content()));

    EXPECT_EQ(set(503, answer[0]), -1);
    settings[503].query_result = 2;
    EXPECT_EQ(query(503), "-18");
    EXPECT_EQ(set(503, answer), -18);
    EXPECT_THAT(take_sent(), IsEmpty());
}

}  // namespace
}  // namespace test
