// The pages that build their record from the data alone: wizard, defaults and upload credentials.
#include "support/page_test.h"

namespace test {
namespace {

const record_table kWizard(184, R"(
    8 u16 time.Year; 10 u8 time.Month; 11 u8 time.Day; 12 u8 time.Hour; 13 u8 time.Minute
    14 u8 time.Second; 16 u64 LanguageMask; 24 u64 AreaMask; 32 u8 selLanguage; 33 u8 selArea
    34 u8 TimeMode; 35 u8 TimeDisplayMode; 36 u8 DateMode; 37 u8 TimeZone; 38 u8 Frequency
    39 u8 NetworkTimeCheck; 56 t128 cityName)");
const record_table kDefaultFlags(24, R"(
    4 u8 DisplaySet_flag; 5 u8 RecordSet_flag; 6 u8 NetworkSet_flag; 7 u8 AlarmSet_flag
    8 u8 DeviceSet_flag; 9 u8 SystemSet_flag; 10 u8 AdvanceSet_flag; 11 u8 IntelligentSet_flag
    12 u8 Pairing_flag)");
const record_table kCredentials(
    776, "8 t256 token; 264 t32 clientKey; 296 t32 clientSecret; 328 t384 refreshToken");

wire wizard_of(const std::string& city) {
    return kWizard.sample(1).u64(16, 0xFEDCBA9876543211).fill(56, 128).text(56, city);
}

using AfreshPages = page_test;

TEST_F(AfreshPages, ASetSendsItsDataAndNothingElse) {
    const struct {
        int code;
        const record_table& table;
        wire sample;
    } pages[] = {
        {720, kWizard, wizard_of(std::string(127, 'c'))},
        {521, kDefaultFlags, kDefaultFlags.sample(2)},
        {828, kCredentials, kCredentials.sample(2)},
    };
    const Json::Value nothing(Json::objectValue);
    for (const auto& [code, table, sample] : pages) {
        SCOPED_TRACE(code);
        const wire blank = wire(sample.size()).u32(0, sample.size());
        EXPECT_EQ(set(code, Json::arrayValue), -1);
        EXPECT_EQ(set(code, table.request(sample)), 0);
        EXPECT_THAT(take_calls(), ElementsAre("QXNetSetParam"));
        const sent made = take_one(code);
        EXPECT_TRUE(table.overlay(blank, sample).matches(made.main.value().content()));
        EXPECT_THAT(made.records, IsEmpty());
        EXPECT_EQ(made.last_word, 0U);

        settings[code].set_result = 2;
        EXPECT_EQ(set(code, nothing), -18);
        EXPECT_TRUE(blank.matches(take_one(code).main.value().content()));
        take_calls();
    }
    EXPECT_EQ(query(521), "-1");
    EXPECT_EQ(query(828), "-1");
    EXPECT_THAT(take_calls(), IsEmpty());
    EXPECT_THAT(take_log(), IsEmpty());
}

using BootWizard = page_test;

TEST_F(BootWizard, AQueryAnswersUnlessItFails) {
    const wire record = wizard_of("Lisbon");
    settings[720].main = record;
    EXPECT_EQ(query(720), compact(kWizard.answer(record)));
    const call made = last("QXNetQueryParamEx");
    EXPECT_TRUE(wire(56).u32(0, 720).u32(24, 184).pointers({16}).matches(made.record));
    EXPECT_TRUE(wire(184).u32(0, 184).matches(made.targets.at(16)));

    settings[720].query_result = 2;
    EXPECT_EQ(query(720, kDefaults), compact(kWizard.answer(record)));
    EXPECT_EQ(last("QXNetQueryDefaultParamEx").args[2], 217U);
    settings[720].query_result = 0;
    EXPECT_EQ(query(720), "-1");
}

TEST_F(BootWizard, ACityThatIsNoTextOrTooLongIsEmpty) {
    const std::string overlong(128, 'c');
    for (const std::string& city : texts{"\x1Fx", "\x7Fx", "\xFFx", overlong}) {
        settings[720].main = wizard_of(city);
        EXPECT_EQ(query(720), compact(kWizard.answer(wizard_of(""))));
    }
    Json::Value data;
    data["cityName"] = overlong;
    EXPECT_EQ(set(720, data), 0);
    EXPECT_TRUE(wire(184).u32(0, 184).matches(take_one(720).main.value().content()));
}

}  // namespace
}  // namespace test
