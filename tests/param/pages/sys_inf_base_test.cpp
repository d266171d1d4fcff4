#include "support/page_test.h"

namespace test {
namespace {

const record_table kSystem(700, R"(0 u32 StructSize; 4 t36 DeviceName; 40 u32 DeviceID
    44 u8 TvSystem; 45 t36 DeviceType; 81 t36 MacAddr; 117 t36 SoftwareVer; 153 t36 HardwareVer
    189 t36 IEVer; 225 t19 IpAddr; 244 u32 MobilePort; 248 u32 Port; 252 u32 WebPort
    256 t35 DdnsHostStatus; 256 u8 DdnsHostStatusFirst; 292 t36 HddStatus; 328 t12 P2pKeyID
    340 t40 P2pUID; 385 t16 AgentVer; 401 t32 DongleVer; 433 t17 SerialNumber; 450 u8 DdnsEnabled
    451 u8 DhcpEnabled; 452 u8 UpnpEnabled; 453 t16 WifiIPAddr; 469 u8 EnableWifi; 470 u8 UseIPV6
    471 u8 P2PSwitchFlag; 472 u8 DrivesNumber; 473 t36 DomainName; 509 t8 AgentType
    517 t32 SerialNumberEX; 549 t36 WifiVer; 585 t16 NetMask; 617 t43 IPv6Addr
    660 u32 ClientExtPort; 664 u32 WebExtPort; 668 u32 MobileExtPort; 676 t16 UseUPNP
    692 u32 HttpsIntPort; 696 u32 HttpsExtPort)");
const record_table kExtended(208, R"(8 t32 DeviceIDEx; 40 t16 AFVersion; 56 u8 P2PSwitch
    57 t15 c0Model; 72 t64 NVRVersion; 136 t64 INTModelVersion; 200 u64 u64SysFeature)");
const std::string kBoth = R"({"bQuerySecondParam": 2})";

class SysInfBase : public page_test {
protected:
    void SetUp() override {
        page_test::SetUp();
        settings[502].main = system;
        settings[803].main = extended;
    }

    const wire system =
        kSystem.sample(2).u32(0, 700).u8(291, 0xAB).text(340, "A-9").raw(601, {192, 68, 1, 0});
    const wire extended = kExtended.sample(4).u32(0, 208);
    const Json::Value answered =
        kSystem.answer(system, parsed(R"({"IsVABDDNS": false, "GateWay": "192.068.001.000"})"));
    const Json::Value changes = parsed(R"({"DeviceName": "Gate", "P2PSwitch": 259})");
};

TEST_F(SysInfBase, AnswersTheSecondRecordWhenAskedAndGiven) {
    EXPECT_EQ(answered.size(), 43U);
    EXPECT_EQ(query(502, kWithData, "null"), compact(answered));
    EXPECT_THAT(take_calls(), ElementsAre("QXNetQueryParamEx"));
    EXPECT_EQ(query(502, kWithData, kBoth), compact(kExtended.answer(extended, answered)));
    settings[803].query_result = 0;
    EXPECT_EQ(query(502, kWithData, kBoth), compact(answered));

    settings[502].main->u8(291, 0xAA).u8(256, 200);
    EXPECT_THAT(query(502, kWithData, "{}"),
                testing::AllOf(testing::HasSubstr(R"("DdnsHostStatus":200,)"),
                               testing::HasSubstr(R"("IsVABDDNS":true)")));

    EXPECT_EQ(query(502, kWithData, ""), "-1");
    EXPECT_EQ(query(502, kCurrent), "-1");
    settings[502].query_result = 0;
    EXPECT_EQ(query(502, kWithData, "{}"), "-1");
}

TEST_F(SysInfBase, SendsOnlyTheRecordsWhoseKeysAreGiven) {
    query(502, kWithData, "{}");
    EXPECT_EQ(set(502, parsed(R"({"DeviceName": null, "Port": 1, "P2PSwitch": 1})")), 0);
    EXPECT_THAT(take_sent(), IsEmpty()) << "the second record was not asked for";

    query(502, kWithData, kBoth);
    ASSERT_EQ(set(502, parsed(R"({"DeviceID": 4294967294, "Port": 1})")), 0);
    wire expected = wire(system).u32(40, 4294967294);
    EXPECT_TRUE(expected.matches(take_one(502).main->content()));

    ASSERT_EQ(set(502, changes), 0);
    const auto sets = take_sent();
    ASSERT_EQ(sets.size(), 2U);
    EXPECT_TRUE(same_records({expected.fill(4, 36).text(4, "Gate"), wire(extended).u8(56, 3)},
                             {*sets[0].main, *sets[1].main}));
}

TEST_F(SysInfBase, AQueryAnsweredTwoGivesRecordsThatASetSends) {
    settings[502].query_result = settings[803].query_result = 2;
    EXPECT_EQ(query(502, kWithData, kBoth), compact(kExtended.answer(extended, answered)));
    ASSERT_EQ(set(502, parsed(R"({"DeviceID": 7, "DeviceName": "Gate", "P2PSwitch": 1})")), 0);
    const auto sets = take_sent();
    ASSERT_EQ(sets.size(), 2U);
    EXPECT_TRUE(same_records(
        {wire(system).u32(40, 7).fill(4, 36).text(4, "Gate"), wire(extended).u8(56, 1)},
        {*sets[0].main, *sets[1].main}));
}

TEST_F(SysInfBase, AMalformedP2pIdentifierIsAnsweredButNotSentBack) {
    settings[502].main->u8(379, '_');
    EXPECT_EQ(parsed(query(502, kWithData, "{}"))["P2pUID"].asString().back(), '_');
    ASSERT_EQ(set(502, answered), 0);
    EXPECT_TRUE(wire(system).fill(340, 40).matches(take_one(502).main->content()));

    // A query whose data does not parse ends before it checks the identifier.
    query(502, kWithData, "{");
    ASSERT_EQ(set(502, answered), 0);
    EXPECT_TRUE(wire(system).u8(379, '_').matches(take_one(502).main->content()));
}

TEST_F(SysInfBase, AMissingRightEndsTheSetAndAFailureDoesNot) {
    query(502, kWithData, kBoth);
    const struct {
        int first, second, result;
        size_t sets;
    } cases[] = {{2, 1, -18, 1}, {0, 1, -1, 2}, {0, 2, -18, 2}, {1, 0, -1, 2}};
    for (const auto& c : cases) {
        settings[502].set_result = c.first;
        settings[803].set_result = c.second;
        EXPECT_EQ(set(502, changes), c.result);
        EXPECT_EQ(take_sent().size(), c.sets);
    }
}

TEST_F(SysInfBase, TheSecondRecordIsSentOnlyAsThisDeviceGaveIt) {
    settings[803].query_result = 0;
    query(502, kWithData, kBoth);
    settings[803].query_result = 1;
    EXPECT_EQ(set(502, changes), -1);
    take_one(502);

    query(502, kWithData, kBoth);
    device = &logged_in();
    settings[803].main = kExtended.sample(5).u32(0, 208);
    ASSERT_EQ(set(502, parsed(R"({"P2PSwitch": 1})")), 0);
    EXPECT_TRUE(settings[803].main->u8(56, 1).matches(take_one(803).main->content()));
}

}  // namespace
}  // namespace test
