#include "support/page_test.h"

namespace test {
namespace {

const record_table kTable(1696, R"(
    8 u16 ChnNamePos_X; 10 u16 ChnNamePos_Y; 12 u16 DateTimePos_X; 14 u16 DateTimePos_Y
    16 t40 ChnName; 56 u8 ChnNameFlag; 57 u8 PreviewTimeFlag; 58 b0.4 TimeMode; 58 b4.4 DateMode
    59 u8 FlickerCtrl; 60 u8 DisplayRule; 61 u8 Covert; 62 u8 Transparent; 63 u8 RecTimeFlag
    64 u8 AHD_QESwitch; 65 u8 ro NewNameFlag; 66 u8 ro ChnName2Enable; 67 u8 ro NewOsdLenEnable
    68 u8 ro NewChNameStrlen; 70 u8 ShowLiveFpsFlag; 71 u8 signalStrength; 72 t128 NewChName
    200 u16 ChnNamePosX2; 202 u16 ChnNamePosY2; 204 u16 WaterMaskPosX; 206 u16 WaterMaskPosY
    208 u8 ShowChnNameFlag2; 216 t40 ChnName2; 256 u32 MulitRowOsdPosX; 260 u32 MulitRowOsdPosY
    264 t64 MulitRowOsdContent[11]; 968 u8 ro ShowMulitRowOsdEnable; 969 u8 ShowMulitRowOsdFlag
    970 u8 TypeAlignment; 971 u8 WaterMark; 972 u8 FontSize; 976 t64 MulitRowOsdContent2[9]
    1552 u8 ColorArr[4/4][4])");

using ChLive = page_test;

TEST_F(ChLive, AnswersTheListOrOneChannelAndNeedsTheRightForDefaults) {
    expect_list_page(573, 573, kTable);
    EXPECT_EQ(query(573, 5), compact(elements(kTable, settings[573].records)[5]));

    settings[573].query_result = 2;
    EXPECT_EQ(query(573, kDefaults), "-18");
}

TEST_F(ChLive, ValuesAreCutToTheirFieldsAndTwoKeysAreOptional) {
    settings[573].records = channel_records(kTable, 1);
    wire record = settings[573].records[0];
    Json::Value data = elements(kTable, {record});
    data[0]["ChnName"] = std::string(41, 'n');
    data[0]["TimeMode"] = 0xF3;
    data[0]["DateMode"] = 0x14;
    data[0]["MulitRowOsdContent"] = parsed(R"(["one", "two"])");
    data[0]["signalStrength"] = Json::nullValue;
    data[0].removeMember("ShowLiveFpsFlag");
    EXPECT_EQ(set(573, data), 0);

    record.fill(16, 40, 'n').u8(58, 0x43).fill(264, 11 * 64).text(264, "one").text(328, "two");
    EXPECT_TRUE(same_records({record}, take_one(573).records));
}

}  // namespace
}  // namespace test
