#include "support/page_test.h"

namespace test {
namespace {

constexpr int kSearch = 1100, kCached = 1300;
enum { kBind, kModify, kDelete, kReaddress };

// Rows for "Key_0" to "Key_3".
std::string octets(size_t offset, const std::string& key) {
    std::string rows;
    for (size_t i = 0; i < 4; ++i) {
        rows += std::to_string(offset + i) + " u8 " + key + "_" + std::to_string(i) + ";";
    }
    return rows;
}

const record_table kChannel(
    768, R"(8 u8 IP0; 9 u8 IP1; 10 u8 IP2; 11 u8 IP3; 12 u32 Port; 16 t36 UserName
    52 t36 UserPW; 88 u8 ChnNo; 89 u8 Protocol; 90 u8 Enable; 91 u8 ChnMax; 92 u8 IPChnStatus
    93 u8 Version; 94 u8 switchmode; 96 i32 u64devType_Low; 100 i32 u64devType_High; 104 t36 macAddr
    140 t36 IpcName; 176 t36 DevType2; 212 t36 Manufacturer; 248 t36 SoftVersion; 288 t36 DevAlias
    324 u8 AliasPos; 328 t64 sIPAddr; 392 u8 GateWay[4]; 396 u8 dns1[4]; 400 u8 dns2[4]
    404 u32 IEport; 410 t32 P2pUID; 442 u8 poeflag; 444 u8 poePhyMode; 456 t64 Ipv6Addr)");

const std::string kLogIn =
    "328 t64 ip; 12 u32 port; 89 u8 protocol; 16 t36 username; 52 t36 password;";
const std::string kModifyAlways =
    kLogIn + octets(284, "netmask") +
    "288 t36 devalias; 324 u8 aliaspos; 442 u8 poeflag; 444 u8 poePhyMode;";

class IPCSet : public page_test {
protected:
    void SetUp() override {
        page_test::SetUp();
        settings[530].records = channels;
        on("QXNetQueryTemporaryParam", [this](call& made) {
            for (const wire& camera : found) {
                made.field<void (*)(const void*, void*)>(48)(camera.data(), made.field<void*>(56));
            }
            made.result = search_result;
        });
    }

    int32_t change(const Json::Value& type, const Json::Value& data) {
        Json::Value request;
        request["type"] = type;
        request["data"] = data;
        return set(530, request);
    }

    static wire camera(uint8_t host, uint32_t port, std::string_view kind = "IPC") {
        return wire(408).raw(4, {10, 0, 0, host}).u32(24, port).text(32, kind);
    }

    texts search() {
        texts cameras;
        for (const Json::Value& each : parsed(query(530, kSearch))) {
            cameras.push_back(each["IPAddr"].asString() + ":" + each["port"].asString());
        }
        return cameras;
    }

    const std::vector<wire> channels = channel_records(kChannel, 41);
    std::vector<wire> found;
    int32_t search_result = 1;
};

TEST_F(IPCSet, TheCachedListIsThisLoginsWithItsAcceptedChanges) {
    auto& records = settings[530].records = channel_records(kChannel, 2);
    for (wire& record : records) record.raw(284, {255, 254, 128, 0});
    Json::Value list = elements(kChannel, records);
    for (Json::Value& element : list) element["mask"] = "255.254.128.0";
    EXPECT_EQ(query(530, kCached), "[]\n");
    EXPECT_EQ(query(530, kDefaults), compact(list));
    EXPECT_EQ(query(530, kCached), compact(list));
    EXPECT_THAT(take_calls(), ElementsAre("QXNetQueryParam"));

    EXPECT_EQ(change(kDelete, parsed(R"([{"deleteindex": 1}])")), 0);
    list[1]["Enable"] = 0;
    settings[530].set_result = 2;
    EXPECT_EQ(change(kDelete, parsed("[{}]")), -18);

    test_device* const owner = std::exchange(device, &logged_in());
    EXPECT_EQ(query(530, kCached), "[]\n");
    device = owner;
    EXPECT_EQ(query(530, kCached), compact(list));

    take_sent();
    settings[530].query_result = 2;
    EXPECT_EQ(query(530, kDefaults), "-18");
    EXPECT_EQ(query(530, kCached), "[]\n");
    EXPECT_EQ(change(kDelete, parsed("[{}]")), -18);
    EXPECT_THAT(take_sent(), IsEmpty());
}

TEST_F(IPCSet, SearchAsksWithTheUserKeyAndAnswersEveryField) {
    const record_table table(408, octets(8, "Netmask") + octets(12, "GateWay") +
                                      octets(16, "Dns1") + octets(20, "Dns2") + R"(
        8 u8 Netmask[4]; 12 u8 GateWay[4]; 16 u8 Dns1[4]; 20 u8 Dns2[4]; 24 u32 port; 28 u32 WebPort
        40 t36 UserName; 76 t36 UserPW; 148 u8 Protocol; 149 u8 chnmax; 150 u8 Version
        151 u8 switchmode; 152 t36 MacAddr; 188 u8 switchflag; 189 u8 portnum; 192 i32 DevTypeULLlo
        196 i32 DevTypeULLhi; 200 t36 hardware; 236 t36 softversion; 272 t24 devtype
        296 t40 manufacturer; 336 u8 MulChannel[8]; 344 t64 Ipv6Addr)");
    device = &logged_in(device_info(3, 4).u32(160, 0x89ABCDEF));
    found = {table.sample(2).raw(4, {192, 168, 0, 9}).u64(192, 0xFFFF'FFFF'8000'0000)};
    Json::Value list;
    list.append(table.answer(found[0]))["IPAddr"] = "192.168.0.9";
    search_result = 2;
    EXPECT_EQ(query(530, kSearch), compact(list));

    const call asked = last("QXNetQueryTemporaryParam");
    EXPECT_EQ(asked.args[0], device->connection());
    EXPECT_TRUE(
        wire(64).u32(0, 310).u32(28, 4).u64(40, 408).pointers({8, 48, 56}).matches(asked.record));
    EXPECT_TRUE(wire(4).u32(0, 0x89ABCDEF).matches(asked.targets.at(8)));

    found = {camera(5, 80).u8(4, 0)};
    EXPECT_EQ(query(530, kSearch), "[]\n");
    found.push_back(found[0]);
    EXPECT_THAT(search(), ElementsAre("0.0.0.5:80", "0.0.0.5:80"));
    search_result = 0;
    EXPECT_EQ(query(530, kSearch), "-1");

    on("QXNetQueryTemporaryParam", nullptr);
    EXPECT_THAT(search(), ElementsAre("192.0.2.101:9000", "192.0.2.102:9000"));
}

TEST_F(IPCSet, SearchHidesRecordersAndTheCamerasOfThisLoginsLastList) {
    const wire bound = wire(768).u32(0, 768).raw(8, {10, 0, 0, 5}).u32(12, 80).u8(90, 1);
    settings[530].records = {bound, wire(bound).u8(11, 6).u8(90, 0)};
    found = {camera(5, 80), camera(5, 8000), camera(6, 80, "nvr"), camera(7, 80, "NVR-16")};
    const texts all{"10.0.0.5:80", "10.0.0.5:8000", "10.0.0.6:80"}, unbound{all[1], all[2]};
    query(530);
    EXPECT_EQ(search(), unbound);
    ASSERT_EQ(change(kDelete, parsed("[{}]")), 0);
    EXPECT_EQ(search(), unbound);
    query(530, kCached);
    EXPECT_EQ(search(), all);

    query(530);
    device = &logged_in();
    EXPECT_EQ(search(), all);
    settings[530].records.erase(settings[530].records.begin());
    ASSERT_EQ(change(kDelete, parsed("[{}]")), 0);
    EXPECT_EQ(search(), all) << "the change has fetched this recorder's list";
}

TEST_F(IPCSet, BindWritesOptionalKeysOnlyWhenComplete) {
    const record_table table(768, kLogIn + octets(284, "Netmask") + octets(392, "GateWay") +
                                      octets(396, "Dns1") + octets(400, "Dns2") + R"(
        456 t64 Ipv6Addr; 212 t36 manufacturer; 104 t36 mac; 248 t36 softversion; 176 t36 devtype
        91 u8 chnmax; 404 u32 WebPort; 93 u8 Version; 408 u8 switchflag; 409 u8 portnum
        96 i32 DevTypeULLlo; 100 i32 DevTypeULLhi; 448 u8 MulChannel[8]; 90 u8 Enable)");
    const wire other = table.sample(100).u8(90, 0);
    Json::Value entries = parsed(R"([{"boundchannel": 40},
        {"boundchannel": 3, "Netmask_0": 255, "Netmask_1": 254, "Dns1_1": 8, "DevTypeULLhi": 1}])");
    entries[0] = table.answer(other, entries[0]);
    settings[530].records[3].u64(0, 0);
    ASSERT_EQ(change(kBind, entries), 0);

    const sent set = take_one(530);
    EXPECT_FALSE(set.main);
    EXPECT_TRUE(same_records(
        {table.overlay(channels[40], other).u32(4, 0xFFFF0028), record_table(768, kLogIn)
                                                                    .overlay(channels[3], wire(768))
                                                                    .raw(284, {255, 254, 0, 0})
                                                                    .u8(90, 1)},
        set.records));
}

TEST_F(IPCSet, ABindThatNamesAChannelTwiceSendsItAsEachEntryLeftIt) {
    ASSERT_EQ(change(kBind, parsed(R"([{"boundchannel": 5, "ip": "a", "manufacturer": "M"},
        {"boundchannel": 5, "ip": "b", "Enable": 0}])")),
              0);
    const wire first = wire(channels[5])
                           .fill(328, 64)
                           .text(328, "a")
                           .u32(12, 0)
                           .u8(89, 0)
                           .fill(16, 72)
                           .fill(212, 36)
                           .text(212, "M")
                           .u8(90, 1)
                           .u32(4, 1U << 5);
    EXPECT_TRUE(same_records({first, wire(first).text(328, "b").u8(90, 0)}, take_one(530).records));
}

TEST_F(IPCSet, ModifySendsOneChannel) {
    const record_table table(
        768, kModifyAlways + "456 t64 Ipv6Addr; 104 t36 mac; 88 u8 ChnNo; 91 u8 chnmax");
    const wire other = table.sample(100);
    ASSERT_EQ(change(kModify, table.answer(other, parsed(R"({"boundchannel": 32})"))), 0);
    EXPECT_TRUE(same_records({table.overlay(channels[32], other).u32(4, 0xFFFF0020)},
                             take_one(530).records));

    ASSERT_EQ(change(kModify, parsed(R"({"boundchannel": 31})")), 0);
    EXPECT_TRUE(same_records({record_table(768, kModifyAlways).overlay(channels[31], wire(768))},
                             take_one(530).records));
}

TEST_F(IPCSet, DeleteDisablesAsManyChannelsAsThereAre) {
    settings[530].records = {channels[7], channels[8]};
    ASSERT_EQ(change(kDelete, parsed(R"([{"deleteindex": 1}, {}, {"deleteindex": 9}])")), 0);
    EXPECT_TRUE(same_records({wire(channels[8]).u8(90, 0), wire(channels[7]).u8(90, 0)},
                             take_one(530).records));
}

TEST_F(IPCSet, ReaddressNeedsNoList) {
    const record_table table(832, R"(4 u32 ChannelMask; 8 u32 DevTypeULL_Low; 12 u32 DevTypeULL_High
        16 u32 httpPort; 20 u32 mediaPort; 24 u32 Protocol; 28 u8 Version; 29 u8 netMode; 60 t64 DevType
        124 t64 Manufacturer; 188 t64 DevVersion; 252 u8 oldIPAddr[4]; 316 u8 ipaddr[4]
        380 u8 submask[4]; 444 u8 gateway[4]; 508 t64 macaddr; 572 u8 dns1[4]; 636 u8 dns2[4]
        700 t32 UserName; 732 t32 Password; 764 t64 Ipv6Addr)");
    ASSERT_EQ(change(kReaddress, table.answer(table.sample(2))), 0);
    const sent set = take_one(848);
    EXPECT_FALSE(set.main);
    EXPECT_TRUE(same_records({table.overlay(wire(832).u32(0, 832), table.sample(2))}, set.records));
    EXPECT_THAT(take_calls(), ElementsAre("QXNetSetParam"));
}

TEST_F(IPCSet, ABadChangeSendsAndKeepsNothing) {
    settings[530].records = {channels[0], channels[1]};
    const std::string list = query(530);
    for (const char* request :
         {"null", "[]", R"({"type": 4, "data": {}})", R"({"type": "2", "data": [{}]})",
          R"({"type": 0, "data": []})", R"({"type": 0, "data": {"ip": "a"}})",
          R"({"type": 0, "data": [{}, {}, {}]})",
          R"({"type": 0, "data": [{}, {"boundchannel": 2}]})", R"({"type": 0, "data": [7]})",
          R"({"type": 1, "data": {"boundchannel": -1}})",
          R"({"type": 1, "data": {"boundchannel": "1"}})", R"({"type": 1})",
          R"({"type": 2, "data": []})", R"({"type": 2, "data": [{}, {"deleteindex": 4294967296}]})",
          R"({"type": 3, "data": []})"}) {
        EXPECT_EQ(set(530, parsed(request)), -1) << request;
    }
    EXPECT_THAT(take_sent(), IsEmpty());
    EXPECT_EQ(query(530, kCached), list);
}

}  // namespace
}  // namespace test
