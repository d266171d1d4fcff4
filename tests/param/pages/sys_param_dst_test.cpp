#include "support/page_test.h"

namespace test {
namespace {

const record_table kGeneral(292, R"(8 u16 DSTSet.Year; 10 u8 DSTSet.Month; 11 u8 DSTSet.Day
    12 u8 DSTSet.Hour; 13 u8 DSTSet.Minute; 14 u8 DSTSet.Second; 16 u8 DSTSet.TimeMode
    17 u8 DSTSet.DateMode; 18 u8 DSTSet.Dst; 19 u8 DSTSet.Offset; 20 u8 DSTSet.DstMode
    21 u8 DSTSet.StartMonth; 22 u8 DSTSet.StartWeek; 23 u8 DSTSet.StartWeekDay
    24 u8 DSTSet.EndMonth; 25 u8 DSTSet.EndWeek; 26 u8 DSTSet.EndWeekDay; 27 u8 DSTSet.StartSecond
    28 u8 DSTSet.EndSecond; 32 u8 DSTSet.StartDate[3]; 36 u8 DSTSet.StartHour[3]
    40 u8 DSTSet.EndDate[3]; 44 u8 DSTSet.EndHour[3]; 52 u8 NtpSet.NtpIPAddr; 56 u8 NtpSet.UseNtp
    57 u8 NtpSet.TimeZone; 64 u32 NtpSet.SyncPeriod; 68 u32 LanguageMask; 72 u8 Language
    73 u8 VideoFormat; 74 u8 AutoLogout; 76 u8 DateMode; 77 u8 TimeMode; 79 u8 ShowWizard
    80 u8 ro hybirdEnable; 81 u8 vgaresolution; 82 u8 wo bIEChangeTime; 84 u32 ro ExtendLanguageMask
    88 t64 NtpServAddr; 152 u16 TimeZone_EX; 154 u8 WaterMark; 155 u8 FishOrFace
    156 u32 ClientAutoLogoutTime; 160 u32 SiteNumber; 164 t128 ServiceUrl)");

using SysParamDst = page_test;

TEST_F(SysParamDst, ASetWritesItsKeysAndTheSizesOfTheInnerRecords) {
    wire record = kGeneral.sample(2).u32(0, 292);
    settings[524].main = record;
    EXPECT_EQ(query(524), compact(kGeneral.answer(record)));
    record.u32(4, 44).u32(48, 20);

    ASSERT_EQ(set(524, kGeneral.request(kGeneral.sample(3))), 0);
    EXPECT_TRUE(
        kGeneral.overlay(record, kGeneral.sample(3)).matches(take_one(524).main->content()));

    ASSERT_EQ(set(524, parsed(R"({"DSTSet": {"StartDate": [2024, 255], "EndDate": [25, 2001, 256],
                                             "StartHour": [2024]}})")),
              0);
    const wire dates = wire(292).raw(32, {24, 255, 0}).raw(40, {25, 1, 48}).u8(36, 232);
    EXPECT_TRUE(kGeneral.overlay(record, dates).matches(take_one(524).main->content()));
}

}  // namespace
}  // namespace test
