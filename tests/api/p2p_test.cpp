#include "support/library_test.h"

namespace test {
namespace {

constexpr const char* kCheck = "QXNetCheckP2POnlineStatus";

class P2P : public library_test {
protected:
    int32_t check(const std::string& id, const std::string& type = "qxjn", int time_out = 5) {
        const std::string json = R"({"p2p id": ")" + id + R"(", "p2p type": ")" + type +
                                 R"(", "time out": )" + std::to_string(time_out) + "}";
        return qx_check_p2p_status(json.c_str(), inbox::receive, &reports);
    }

    inbox reports;
};

TEST_F(P2P, ChecksWhetherADeviceIsOnline) {
    const std::string longest(63, 'i');
    EXPECT_EQ(check(longest + "i"), -14);
    EXPECT_EQ(check(""), -14);
    EXPECT_EQ(check("id", ""), -14);
    EXPECT_EQ(check("id", "qx", 0), -14);
    EXPECT_EQ(check("\""), -3);
    EXPECT_EQ(qx_check_p2p_status(R"({"p2p id": "i", "p2p type": "qx", "time out": 1})", nullptr,
                                  nullptr),
              -14);
    EXPECT_THAT(take_calls(), IsEmpty());

    EXPECT_EQ(check(longest), 0);
    EXPECT_TRUE(wire(328).text(0, longest).u32(64, 5).u32(68, 7).matches(last(kCheck).record));
    answer(kCheck, 0);  // without a status
    EXPECT_EQ(check("id"), -1);
    answer(kCheck, 1);
    EXPECT_EQ(check("id"), -1);
    EXPECT_THAT(reports.take(),
                ElementsAre(styled(R"({"status": 0})"), styled(R"({"status": -1})")));
}

TEST_F(P2P, StartsAPlatformByItsWord) {
    for (const auto& [word, code] :
         {std::pair{"tutk", 2}, {"TOV", 0}, {"dorvanek v2", 0}, {"QX", 0}}) {
        const std::string json = R"({"p2p type": ")" + std::string(word) + "\"}";
        EXPECT_EQ(qx_init_p2p_resource_manual(json.c_str()), 0);
        EXPECT_THAT(last("QXNetInitP2P").args, ElementsAre(code, 0));
    }
    EXPECT_EQ(qx_init_p2p_resource_manual("{}"), -14);
    EXPECT_EQ(qx_init_p2p_resource_manual("{"), -3);
    answer("QXNetInitP2P", 1);
    EXPECT_EQ(qx_init_p2p_resource_manual(R"({"p2p type": "qx"})"), -1);
}

TEST_F(P2P, PassesTheOtherCallsOn) {
    for (const int answered : {0, 1, -1}) {
        for (const char* operation :
             {"QXNetRegisterP2PProcessCallback", "QXNetEnableTutkManyConnection",
              "QXNetSetOperatorPlmn", "QXNetNetworkStatusChanged",
              "QXNetP2PEnterBackgroundDestroy"}) {
            answer(operation, answered);
        }
        const int32_t result = answered == 0 ? 0 : -1;
        EXPECT_EQ(qx_register_p2p_process_callback(inbox::receive, &reports), result);
        EXPECT_EQ(qx_enable_tutk_many_connection(1), result);
        EXPECT_EQ(qx_set_operator_plmn("00101"), result);
        EXPECT_EQ(qx_network_status_changed(), result);
        EXPECT_EQ(qx_destroy_p2p_resource_enter_background(1), 0);
    }
    EXPECT_EQ(last("QXNetRegisterP2PProcessCallback").arg<void*>(1), &reports);
    EXPECT_THAT(last("QXNetEnableTutkManyConnection").args, ElementsAre(1));
    EXPECT_THAT(last("QXNetSetOperatorPlmn").texts, ElementsAre("00101"));
    EXPECT_EQ(last("QXNetNetworkStatusChanged").record, bytes(256));
    EXPECT_THAT(last("QXNetP2PEnterBackgroundDestroy").args, ElementsAre(1));
}

}  // namespace
}  // namespace test
