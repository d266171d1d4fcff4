#include "support/page_test.h"

namespace test {
namespace {

using Push = page_test;

TEST_F(Push, RegistersAPhoneInAFreshRecord) {
    const record_table table(1824, R"(4 i32 msg type; 8 i32 device type; 12 i32 push flag
        16 i32 push type; 20 i32 status; 32 t256 device token; 288 t256 channel id; 544 t256 api key
        800 t256 secret key; 1056 t256 deviece name; 1312 t256 phone name; 1568 t256 phone type)");
    const wire blank = wire(1824).u32(0, 1824);
    Json::Value data = table.request(table.sample(2));
    data["phone name"] = data["phone name"].asString() + " and more than fits";
    data["time out"] = 7000;
    ASSERT_EQ(set(596, data), 0);
    const sent full = take_one(596);
    EXPECT_TRUE(table.overlay(blank, table.sample(2)).matches(full.main->content()));
    EXPECT_EQ(full.last_word, 7000U);

    settings[596].set_result = 2;
    EXPECT_EQ(set(596, parsed("{}")), -18);
    const sent empty = take_one(596);
    EXPECT_TRUE(blank.matches(empty.main->content()));
    EXPECT_EQ(empty.last_word, 0U);

    EXPECT_EQ(set(596, Json::Value()), -1);
    EXPECT_EQ(query(596), "-1");
    EXPECT_THAT(take_calls(), ElementsAre("QXNetSetParam", "QXNetSetParam"));
}

TEST_F(Push, ASubscriptionIsSetFromItsKeysAlone) {
    const record_table table(620, R"(10 u8 intellect; 11 u8 hddPush; 12 u32 hddPushSub
        76 i32 motionAlarm[8]; 108 i32 pirAlarm[8]; 140 i32 videoLoss[8]; 172 i32 ioAlarm[8]
        204 i32 lowPower[8]; 236 i32 smartAlarm[8]; 268 i32 personAlarm[8])");
    const wire blank = wire(620).u32(0, 620);
    const wire record = table.sample(1).u32(12, 0xFEDCBA98);
    settings[728].main = record;
    EXPECT_EQ(query(728, kDefaults), compact(table.answer(record)));
    EXPECT_TRUE(blank.matches(last("QXNetQueryDefaultParamEx").targets.at(16)));

    ASSERT_EQ(set(728, table.answer(record)), 0);
    EXPECT_TRUE(table.overlay(blank, record).matches(take_one(728).main->content()));

    settings[728].set_result = 2;
    EXPECT_EQ(set(728, parsed(R"({"intellect": 1})")), -18);
    EXPECT_TRUE(wire(blank).u8(10, 1).matches(take_one(728).main->content()));
    EXPECT_EQ(set(728, parsed("[]")), -1);
}

}  // namespace
}  // namespace test
