#include "support/page_test.h"

namespace test {
namespace {

const std::string kAccountRows = R"(8 t8 Password; 16 t8 Password2; 24 t10 UserName
    34 u8 HaveSwitch; 35 u8 HaveUser; 36 u8 ro UserStatus; 80 t32 c32Password; 112 t32 UserName2;)";
const record_table kAccount(272, kAccountRows);
const record_table kUser(272, kAccountRows + R"(40 u32 UserSetRight; 44 u32 PreviewChannel
    48 u32 PlayBackChannel; 52 u32 BackupChannel; 56 u32 PtzControlChannel; 60 u8 UserPreview
    61 u8 UserPlayBack; 62 u8 UserBackup; 63 u8 UserPtzControl; 64 b4.1 UserRtsp; 65 u8 OnivfRight
    144 u32 PreviewChannel_EX[8].item; 176 u32 PlayBackChannel_EX[8].item
    208 u32 BackupChannel_EX[8].item; 240 u32 PtzControlChannel_EX[8].item)");

constexpr int kFirstPassword = 800, kFirstAccount = 801;

class SysParamUser : public page_test {
protected:
    void SetUp() override {
        page_test::SetUp();
        settings[505].main = header;
        settings[505].records = users;
    }

    static wire with_password(wire user, std::string_view password) {
        return user.fill(80, 32).text(80, password);
    }

    int32_t set_first_password(const char* password) {
        return qx_set_param(device->handle, R"({"message": 505, "type": 800})", password);
    }

    const wire header = wire(48, 0x5A).u32(0, 48);
    const std::vector<wire> users = {kUser.sample(2).u32(0, 272),
                                     with_password(kUser.sample(4).u32(0, 272).u8(64, 0xEF), ""),
                                     with_password(kUser.sample(5).u32(0, 272), "third")};
};

TEST_F(SysParamUser, ASetChangesEveryAccountButNotTheFirstUsersRights) {
    EXPECT_EQ(query(505), compact(elements(kUser, users)));
    EXPECT_EQ(last("QXNetQueryParam").field<uint64_t>(8), 0U) << "no selector";

    const std::vector others = {kUser.sample(11), kUser.sample(12).u8(64, 0x10)};
    ASSERT_EQ(set(505, elements(kUser, others)), 0);
    const sent set = take_one(505);
    EXPECT_TRUE(header.matches(set.main->content()));
    EXPECT_TRUE(same_records(
        {kAccount.overlay(users[0], others[0]), kUser.overlay(users[1], others[1]), users[2]},
        set.records));
}

TEST_F(SysParamUser, StarsAreNeverStoredAsPasswords) {
    Json::Value masked = elements(kUser, users);
    for (Json::Value& user : masked) {
        const bool has_password = user["ch"] != 1U;
        user["Password"] = user["Password2"] = "********";
        user["c32Password"] = has_password ? "*************" : "";
        user["IsHavePsw"] = has_password ? 1 : 0;
        user["bChangedPsw"] = 0;
    }
    EXPECT_EQ(query(505, kWithData, R"({"nClient": 165})"), compact(masked));
    EXPECT_EQ(query(505, kWithData, "{"), "-1");
    EXPECT_EQ(query(505), compact(masked));

    Json::Value stripped = masked;
    stripped[0].removeMember("IsHavePsw");
    ASSERT_EQ(set(505, stripped), 0);
    EXPECT_TRUE(same_records(users, take_one(505).records));

    EXPECT_EQ(query(505, kWithData, "{}"), compact(elements(kUser, users)));
    EXPECT_EQ(query(505, kWithData, R"({"nClient": 4294967461})"), compact(elements(kUser, users)));
    masked[0]["bChangedPsw"] = "no";
    masked[2]["bChangedPsw"] = Json::Int64{4294967296};
    masked[2]["c32Password"] = "new";
    ASSERT_EQ(set(505, masked), 0);
    EXPECT_TRUE(
        same_records({users[0], users[1], with_password(users[2], "new")}, take_one(505).records));
}

TEST_F(SysParamUser, TheFirstElementAsksForChecks) {
    start_login(*device, device_info(0, 4), R"({"ip or id": "cam", "password": "open"})");
    const auto changed = [](const std::string& password) {
        return R"("bChangedPsw": 1, "c32Password": ")" + password + '"';
    };
    const std::string unique = R"([{"needCheckPswSame": false, )";
    const std::pair<std::string, int> cases[] = {
        {unique + changed("a") + "}, {" + changed("a\\u0000b") + "}]", -1},
        {unique + changed("third") + "}]", -1},
        {unique + changed("a") + "}, {}, {}, {" + changed("a") + "}]", 0},
        {unique + changed("third") + "}, {}, {" + changed("b") + "}]", 0},
        {"[{" + changed("c") + "}, {" + changed("c") + "}]", 0},
        {R"([{"CheckCurPsw": "open"}])", 0},
        {R"([{"CheckCurPsw": "ope"}])", -1},
        {R"([{"CheckCurPsw": null}, {"CheckCurPsw": "ope"}])", 0},
    };
    for (const auto& [data, result] : cases) {
        query(505);
        EXPECT_EQ(set(505, parsed(data)), result) << data;
        EXPECT_EQ(take_sent().size(), result == 0 ? 1U : 0U) << data;
    }

    start_login(*device, device_info(0, 4));
    EXPECT_EQ(set(505, parsed(R"([{"CheckCurPsw": ""}])")), 0);
    EXPECT_EQ(set(505, parsed(R"([{"CheckCurPsw": []}])")), -1) << "is not the empty password";
}

TEST_F(SysParamUser, TheFirstUserIsChangedInAFreshList) {
    query(505);
    auto expected = settings[505].records = {users[2], users[1]};
    ASSERT_EQ(set_first_password("0123456789"), 0);
    expected[0] = with_password(users[2], "0123456789").text(8, "0123456701234567");
    const sent password = take_one(505);
    EXPECT_TRUE(header.matches(password.main->content()));
    EXPECT_TRUE(same_records(expected, password.records));

    ASSERT_EQ(set(505, parsed(R"({"UserName": "administrator", "Password": "pw"})"), kFirstAccount),
              0);
    expected[0] = with_password(users[2], "pw").fill(8, 16).text(8, "pw").text(16, "pw");
    expected[0].text(24, "administra").fill(112, 32).text(112, "administrator");
    EXPECT_TRUE(same_records(expected, take_one(505).records));
}

TEST_F(SysParamUser, NothingIsSentWithoutTheRightOrWithoutUsers) {
    EXPECT_EQ(set_first_password(nullptr), -1);
    EXPECT_EQ(set(505, Json::Value(), kFirstAccount), -1);

    settings[505].query_result = 2;
    for (const int type : {kFirstPassword, kFirstAccount}) {
        EXPECT_EQ(set(505, parsed("{}"), type), -18);
    }

    settings[505] = {header};
    for (const int type : {kFirstPassword, kFirstAccount}) {
        EXPECT_EQ(set(505, parsed("{}"), type), -1);
    }
    EXPECT_EQ(set(505, parsed("[{}]")), -1);
    EXPECT_THAT(take_sent(), IsEmpty());
}

}  // namespace
}  // namespace test
