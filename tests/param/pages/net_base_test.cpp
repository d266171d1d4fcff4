#include "support/page_test.h"

namespace test {
namespace {

const std::string kRows = R"(
    4 u8 IPAddr[4].item; 8 u8 NetMask[4].item; 12 u8 GateWay[4].item; 16 u32 Port; 20 u32 WebPort
    24 u8 NetworkMode; 25 u8 UseUPNP; 26 u16 MobilePort; 28 u8 dns1[4].item; 32 u8 dns2[4].item
    36 t36 ro PPPOEuser; 72 t36 ro Password; 108 t36 ro APN; 144 t36 ro DialCode
    180 t36 ro WirelessUser; 216 t36 ro WirelessPwd; 252 u8 EncodeFlag; 254 u8 ro PPPoEState
    255 u8 ro PPPoEIPaddr[4].item; 259 u8 BandWidth; 262 u16 IpKBPort; 265 u8 ro UseIPV6
    266 u8 EnablePPPOE; 267 u8 Enable3G; 268 u8 EnableDHCP; 269 u8 DownloadSpeed; 270 u8 P2Pswitch
    271 u8 Connect_Procotol; 272 u8 ro WifiStation; 273 u8 EnableWifi; 274 u8 WifiIPAdrr[4].item
    278 u8 DnsType; 280 t36 ro User3G; 316 t36 ro Pwd3G; 352 u8 switchIPAddr[4]
    356 u8 switchNetMask[4]; 360 u8 switchGateWay[4]; 364 u16 ClientAutoExtPort
    366 u16 WebAutoExtPort; 368 u8 ro TransmissionMode[16]; 384 u8 SwitchMode; 385 u8 TOEFlag
    400 t16 ro ExternIP; 416 u8 ro ExternPortStatus; 417 u8 ro ExternWebPortStatus
    418 u8 ro ExternMobilePortStatus; 419 u8 ro ExternRtspPortStatus; 420 u8 ro ExternHttpsPortStatus
    422 u8 ro useUPnPStrategy; 423 u8 UPnPAutoSwitch; 424 u32 ClientExtPort; 428 u32 WebExtPort
    432 u32 MobileExtPort; 436 u8 UseUPNPsingle[16]; 452 u32 HttpsIntPort; 456 u32 HttpsExtPort;)";
const record_table kNetwork(460, kRows);
const record_table kIpv6(136, R"(4 i32 prefixlen; 8 t40 Local_ipv6_addr; 48 t40 Global_ipv6_addr
    88 t40 ipv6_dns_addr)");
const record_table kRtsp(88, "4 u32 RtspPort; 82 u8 IpEyeEnable; 84 u32 RtspExtPort");

class NetBase : public page_test {
protected:
    void SetUp() override {
        page_test::SetUp();
        settings[511].main = network;
        settings[600].main = ipv6;
        settings[548].main = rtsp;
    }

    std::vector<uint32_t> take_sent_codes() {
        std::vector<uint32_t> codes;
        for (const sent& set : take_sent()) codes.push_back(set.code);
        return codes;
    }

    const wire network = kNetwork.sample(2).u32(0, 460).u8(24, 0).u8(265, 1);
    const wire ipv6 = kIpv6.sample(4).u32(0, 136);
    const wire rtsp = kRtsp.sample(6).u32(0, 88);
    const Json::Value whole = kRtsp.answer(rtsp, kIpv6.answer(ipv6, kNetwork.answer(network)));
};

TEST_F(NetBase, JoinsThreeRecordsOfWhichOneHasDefaults) {
    EXPECT_EQ(query(511, kDefaults), compact(whole));
    const call defaults = last("QXNetQueryDefaultParamEx");
    EXPECT_TRUE(wire(56).u32(0, 511).pointers({16}).u32(24, 460).matches(defaults.record));
    EXPECT_TRUE(wire(460).u32(0, 460).matches(defaults.targets.at(16)));
    EXPECT_EQ(defaults.args[2], 217U);
    EXPECT_EQ(last("QXNetQueryParamEx").field<uint32_t>(0), 548U);
    EXPECT_THAT(take_calls(),
                ElementsAre("QXNetQueryDefaultParamEx", "QXNetQueryParamEx", "QXNetQueryParamEx"));

    const wire others[] = {kRtsp.sample(7), kNetwork.sample(9).u8(24, 2), kIpv6.sample(11)};
    ASSERT_EQ(
        set(511, kRtsp.answer(others[0], kNetwork.answer(others[1], kIpv6.answer(others[2])))), 0);
    const auto sets = take_sent();
    ASSERT_EQ(sets.size(), 3U);
    EXPECT_TRUE(same_records({kRtsp.overlay(rtsp, others[0]), kNetwork.overlay(network, others[1]),
                              kIpv6.overlay(ipv6, others[2])},
                             {*sets[0].main, *sets[1].main, *sets[2].main}));
    EXPECT_THAT(take_calls(), ElementsAre("QXNetSetParam", "QXNetSetParam", "QXNetSetParam"));
}

TEST_F(NetBase, TheModeOrPageChoosesTheLogInTexts) {
    const std::string pppoe = "36 t36 PPPOEuser; 72 t36 Password";
    const std::string wireless = "180 t36 WirelessUser; 216 t36 WirelessPwd;";
    const std::string mobile =
        wireless + "108 t36 APN; 144 t36 DialCode; 280 t36 User3G; 316 t36 Pwd3G";
    const struct {
        int mode;
        int64_t page;
        std::string rows;
    } cases[] = {{1, 2, pppoe},    {3, 1, pppoe},    {3, 3, mobile},      {4, 2, mobile},
                 {4, 0, wireless}, {0, 3, wireless}, {0, 4294967297, ""}, {0, -4294967293, ""}};
    for (const auto& c : cases) {
        query(511);
        const wire other = kNetwork.sample(9).u8(24, c.mode);
        Json::Value data = kNetwork.answer(other);
        data["curPage"] = Json::Int64{c.page};
        ASSERT_EQ(set(511, data), 0);
        EXPECT_TRUE(record_table(460, kRows + c.rows)
                        .overlay(network, other)
                        .matches(take_sent().at(1).main->content()))
            << c.mode << c.page;
    }
}

TEST_F(NetBase, AbsentKeysWriteZeroButForTheOptionalOnes) {
    Json::Value data = whole;
    for (const char* key :
         {"P2Pswitch", "DnsType", "TOEFlag", "switchIPAddr", "EnableWifi", "dns2"}) {
        data.removeMember(key);
    }
    data["switchNetMask"][0] = 1;
    ASSERT_EQ(set(511, data), 0);
    EXPECT_TRUE(wire(network).u8(273, 0).u32(32, 0).matches(take_sent().at(1).main->content()));
}

TEST_F(NetBase, SendsIpv6OnlyWhereItIsInUse) {
    Json::Value wifi = whole;
    for (const Json::Int64 kept : {1LL, 4294967296LL, -4294967296LL}) {
        wifi["IsSetWifi"] = kept;
        EXPECT_EQ(set(511, wifi), 0);
        EXPECT_THAT(take_sent_codes(), ElementsAre(548, 511)) << kept;
    }

    settings[511].main->u8(265, 0);
    query(511);
    EXPECT_EQ(set(511, whole), 0);
    EXPECT_THAT(take_sent_codes(), ElementsAre(548, 511));
}

TEST_F(NetBase, AMissingRightEndsTheSetAndAFailureDoesNot) {
    std::vector<uint32_t> reached;
    for (const uint32_t code : {548, 511, 600}) {
        reached.push_back(code);
        settings[code].set_result = 2;
        EXPECT_EQ(set(511, whole), -18);
        EXPECT_EQ(take_sent_codes(), reached);

        settings[code].set_result = 0;
        EXPECT_EQ(set(511, whole), -1);
        EXPECT_THAT(take_sent_codes(), ElementsAre(548, 511, 600));
        settings[code].set_result = 1;
    }
}

TEST_F(NetBase, ARecordThatTheDeviceDidNotGiveIsNotSent) {
    settings[548].query_result = settings[600].query_result = 0;
    EXPECT_EQ(query(511), compact(kNetwork.answer(network)));
    EXPECT_EQ(set(511, kNetwork.answer(network)), 0);
    EXPECT_THAT(take_sent_codes(), ElementsAre(511));
    EXPECT_EQ(set(511, whole), -1);
    EXPECT_THAT(take_sent_codes(), ElementsAre(511));

    // The extended calls fail with 0 alone, so 2 gives the device's record, which a set builds on.
    settings[511].query_result = 2;
    EXPECT_EQ(query(511), compact(kNetwork.answer(network)));
    EXPECT_EQ(set(511, kNetwork.answer(network)), 0);
    EXPECT_TRUE(network.matches(take_one(511).main->content()));
    settings[511].query_result = 0;
    EXPECT_EQ(query(511), "-1");
    EXPECT_EQ(set(511, whole), -1);
    EXPECT_THAT(take_sent_codes(), IsEmpty());
}

}  // namespace
}  // namespace test
