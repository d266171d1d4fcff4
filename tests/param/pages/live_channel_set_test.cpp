#include "support/page_test.h"

namespace test {
namespace {

const record_table kCamera(1248, R"(4 u32 channelmask; 8 u8 curtime; 9 u8 rectimecout; 10 u8 cursolu
    11 u8 soluCount; 16 u32 recortime[10]; 56 u16 solution[10].solutionWidth
    76 u16 solution[10].solutionHight; 96 t128 ChName; 224 u8 enAudio; 225 u8 enWhiteLight
    226 u8 enSiren; 227 u8 enLowBatteryEmail)");

class LiveChannelSet : public page_test {
protected:
    void SetUp() override {
        page_test::SetUp();
        settings[820].records = records;
        take_calls();
    }

    static wire named(wire record, std::string_view name) {
        return record.fill(96, 128).text(96, name);
    }

    const std::vector<wire> records = {named(kCamera.sample(1).u32(0, 1248), "Yard"),
                                       named(kCamera.sample(3).u32(0, 1248), "Door")};
};

TEST_F(LiveChannelSet, SetsTheChannelOfItsMaskOverTheLastQuery) {
    EXPECT_EQ(query(820, 1), compact(kCamera.answer(records[1], parsed(R"({"chn": 1})"))));
    const call asked = last("QXNetQueryParamEx");
    EXPECT_TRUE(
        wire(56).u32(0, 820).pointers({8, 32}).u32(40, 1248).u32(44, 1).matches(asked.record));
    EXPECT_TRUE(wire(36).u32(0, 36).u32(4, 2).matches(asked.targets.at(8)));
    EXPECT_TRUE(wire(1248).matches(asked.targets.at(32)));

    const wire other = named(kCamera.sample(5), std::string(127, 'n'));
    settings[820].set_result = 2;
    EXPECT_EQ(set(820, kCamera.request(other), 5), -18);
    const sent set = take_one(820);
    EXPECT_FALSE(set.main);
    EXPECT_TRUE(same_records({kCamera.overlay(records[1], other)}, set.records));
    EXPECT_THAT(take_calls(), ElementsAre("QXNetQueryParamEx", "QXNetSetParam"));
}

TEST_F(LiveChannelSet, ShortArraysAndAnAbsentNameKeepWhatTheDeviceHas) {
    ASSERT_EQ(set(820, parsed(R"({"recortime": [7, 8], "solution": [{"solutionHight": 9}]})"), 1),
              0);
    const wire expected =
        wire(records[1]).fill(4, 8).fill(224, 4).u32(16, 7).u32(20, 8).u16(56, 0).u16(76, 9);
    EXPECT_TRUE(same_records({expected}, take_one(820).records));
}

TEST_F(LiveChannelSet, ANameThatCannotBeShownOrStoredIsLeftAlone) {
    const std::string full(128, 'x');
    const struct {
        std::string stored, answered, given, sent;
    } cases[] = {{" a", " a", full, " a"},
                 {"~", "~", "", ""},
                 {"\x7F", "", "New", "New"},
                 {"\x1F", "", "", "\x1F"},
                 {"\xC3\x9C"
                  "ber",
                  "", "",
                  "\xC3\x9C"
                  "ber"},
                 {full, "", "", full}};
    for (const auto& c : cases) {
        settings[820].records = {named(records[0], c.stored)};
        Json::Value data = parsed(query(820, 0));
        EXPECT_EQ(data["ChName"], c.answered);
        data["ChName"] = c.given;
        ASSERT_EQ(set(820, data, 0), 0);
        EXPECT_TRUE(same_records({named(records[0], c.sent)}, take_one(820).records)) << c.stored;
    }
}

}  // namespace
}  // namespace test
