// What all pages share, shown on the motion page.
#include <json/reader.h>

#include <atomic>

#include "support/models.h"
#include "support/page_test.h"

namespace test {
namespace {

const record_table kSomeKeys(440, "8 u8 Sensitivity; 12 u32 RecordChannel");

class Pages : public page_test {
protected:
    void SetUp() override {
        page_test::SetUp();
        records() = channel_records(kSomeKeys, 2);
    }

    std::vector<wire>& records() { return settings[516].records; }

    const Json::Value no_change{Json::arrayValue};
};

TEST_F(Pages, RequestsAreCheckedBeforeAnythingIsSent) {
    char buffer[4];
    EXPECT_EQ(qx_query_param(nullptr, "{", buffer, 4), -4);
    EXPECT_EQ(qx_set_param(nullptr, "{", "[]"), -4);
    EXPECT_EQ(qx_query_param(device->handle, "{", buffer, 4), -3);
    EXPECT_EQ(query(1), "-11");
    EXPECT_EQ(set(1, no_change), -11);
    for (const int type : {-1, 255, 300, 554, 900, 1100, 1300, 2000}) {
        EXPECT_EQ(query(516, type), "-1");
    }
    for (const int type : {-1, 255, 1000}) EXPECT_EQ(set(516, no_change, type), -1);
    for (const int type : {0, 254, 800, 801}) EXPECT_EQ(set(516, no_change, type), 0);
    for (const char* data : {"null", "{}", "7", "[", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(qx_set_param(device->handle, R"({"message": 516, "type": 2000})", data), -1);
    }
    EXPECT_EQ(set(511, no_change), -1);

    // Nor by their low 32 bits: page 516 and types 1000, 2000 and 0.
    for (const auto& [query, set, result] :
         {std::tuple(R"({"message": 4294967812, "type": 1000})",
                     R"({"message": 4294967812, "type": 2000})", -11),
          std::tuple(R"({"message": 516, "type": 4294968296})",
                     R"({"message": 516, "type": 4294969296})", -1),
          std::tuple(R"({"message": 516, "type": 4294967296})",
                     R"({"message": 516, "type": 4294967296})", -1)}) {
        EXPECT_EQ(qx_query_param(device->handle, query, buffer, sizeof buffer), result) << query;
        EXPECT_EQ(qx_set_param(device->handle, set, "[]"), result) << set;
    }
    EXPECT_THAT(take_calls(), IsEmpty());
}

TEST_F(Pages, AQueryAsksForEveryChannelAndFitsItsBuffer) {
    records().clear();
    std::string buffer = "....";
    const char* request = R"({"message": 516, "type": 1000})";
    EXPECT_EQ(qx_query_param(device->handle, request, buffer.data(), 3), -6);
    EXPECT_EQ(buffer, "....");
    for (const uint32_t size : {4U, 0x80000000U, UINT32_MAX}) {
        buffer = "....";
        EXPECT_EQ(qx_query_param(device->handle, request, buffer.data(), size), 0) << size;
        EXPECT_STREQ(buffer.c_str(), "[]\n");
    }

    const call made = last("QXNetQueryParam");
    EXPECT_EQ(made.args[0], device->connection());
    EXPECT_TRUE(wire(64).u32(0, 516).u32(32, 440).pointers({8, 40, 48}).matches(made.record));
    EXPECT_TRUE(wire(36, 0xFF).u32(0, 36).matches(made.targets.at(8)));

    // A refusal is told as such, not as a buffer too small for the word that says it.
    for (const auto& [answer, result] : {std::pair(2, -18), std::pair(0, -1)}) {
        settings[516].query_result = answer;
        EXPECT_EQ(qx_query_param(device->handle, request, buffer.data(), 1), result);
    }
    EXPECT_STREQ(buffer.c_str(), "[]\n");
}

TEST_F(Pages, ASetNeverPassesOnASizeWordBeyondItsRecord) {
    records()[0].u32(0, 441);
    records()[1].u32(0, 400);
    EXPECT_EQ(set(516, no_change), 0);
    records()[0].u32(0, 440);
    EXPECT_TRUE(same_records(records(), take_one(516).records));
}

TEST_F(Pages, ASetQueriesFirstUnlessTheRecordsAreThisLogins) {
    const auto calls_of_a_set = [&] {
        take_calls();
        EXPECT_EQ(set(516, no_change), 0);
        EXPECT_TRUE(same_records(records(), take_one(516).records));
        return take_calls();
    };
    const texts only_set = {"QXNetSetParam"}, query_and_set = {"QXNetQueryParam", "QXNetSetParam"};
    EXPECT_EQ(calls_of_a_set(), query_and_set);
    EXPECT_EQ(calls_of_a_set(), only_set);

    start_login(*device, device_info(0, 4));
    EXPECT_EQ(calls_of_a_set(), query_and_set);

    device = &logged_in();
    records() = channel_records(kSomeKeys, 3, 50);
    EXPECT_EQ(calls_of_a_set(), query_and_set);

    query(516, kDefaults);
    EXPECT_EQ(calls_of_a_set(), only_set);

    settings[516].query_result = 2;
    EXPECT_EQ(query(516, kDefaults).front(), '[');
    settings[516].query_result = 1;
    EXPECT_EQ(calls_of_a_set(), query_and_set);

    qx_sdk_wrapper_uninit();
    qx_sdk_wrapper_init(nullptr);
    EXPECT_EQ(calls_of_a_set(), query_and_set);
}

TEST_F(Pages, NothingIsSentAfterAFailedQuery) {
    for (const auto& [answer, result] : {std::pair(0, -1), std::pair(2, -18)}) {
        settings[516].query_result = 1;
        query(516);
        settings[516].query_result = answer;
        EXPECT_EQ(query(516), std::to_string(result));
        EXPECT_EQ(query(516, 0), std::to_string(result));
        EXPECT_EQ(set(516, no_change), result);
    }
    EXPECT_THAT(take_sent(), IsEmpty());
}

TEST_F(Pages, OnlyAcceptedChangesTravelWithALaterSet) {
    Json::Value data = parsed(query(516));
    data[0]["Sensitivity"] = 77;
    for (const auto& [answer, result] : {std::pair(0, -1), std::pair(2, -18), std::pair(5, 0)}) {
        settings[516].set_result = answer;
        EXPECT_EQ(set(516, data), result);
        take_sent();
        set(516, no_change);
        if (result == 0) records()[0].u8(8, 77);
        EXPECT_TRUE(same_records(records(), take_one(516).records));
    }
}

TEST_F(Pages, AWrongTypeKeepsItsFieldAndAnAbsentKeyClearsIt) {
    Json::Value data = parsed(query(516));
    data[0] = "no object";
    data[1]["Sensitivity"] = "3";
    data[1]["RecordChannel_EX"] = 5;
    data[1]["AlarmOutManagerEx"][0][1] = Json::objectValue;
    data[1]["AlarmOutManagerEx"].resize(2);
    data[1]["BlockRegion"] = parsed("[257, true]");
    data[1].removeMember("RecordChannel");
    data[2] = data[1];
    ASSERT_EQ(set(516, data), 0);
    records()[1].fill(408, 32).raw(72, {1, 1}).u32(12, 0);
    EXPECT_TRUE(same_records(records(), take_one(516).records));
}

TEST_F(Pages, ATextThatIsNotUtf8SurvivesBeingSetBack) {
    const wire record = wire(1696)
                            .u32(0, 1696)
                            .text(16, "\xB4\xF3\xC3\xC5 1")
                            .text(72, "Tor S\xC3")
                            .text(216, "\xFF");
    settings[573].records = {record};
    Json::Value data = parsed(query(573));
    data[0]["ChnName2"] = "S\xC3\xBC";
    ASSERT_EQ(set(573, data), 0);
    EXPECT_TRUE(same_records({wire(record).text(216, "S\xC3\xBC")}, take_one(573).records));
}

TEST_F(Pages, AOneChannelQueryReplacesThatRecordAlone) {
    const auto before = records() = channel_records(kSomeKeys, 64);
    query(516);
    records() = channel_records(kSomeKeys, 64, 100);
    EXPECT_EQ(parsed(query(516, 33))["Sensitivity"].asUInt(), records()[33].number_at(8, 1));
    EXPECT_TRUE(wire(36).u32(0, 36).u32(8, 2).matches(last("QXNetQueryParam").targets.at(8)));
    EXPECT_EQ(query(516, 64), "-1");

    ASSERT_EQ(set(516, no_change), 0);
    auto expected = before;
    expected[33] = records()[33];
    EXPECT_TRUE(same_records(expected, take_one(516).records));
}

TEST_F(Pages, TwoThreadsNeverSendOneDevicesBytesToTheOther) {
    on("QXNetQueryParam", [](call& made) {
        const wire record = wire(440).u32(0, 440).u64(292, made.args[0]);
        made.field<void (*)(const void*, void*)>(40)(record.data(), made.field<void*>(48));
        made.result = 1;
    });
    on("QXNetSetParam", [](call& made) {
        EXPECT_EQ(wire(made.targets.at(16)).number_at(292, 8), made.args[0]);
        made.result = 1;
    });
    const auto query_and_set = [](device_handle handle) {
        char answer[4096];
        for (int round = 0; round < 100; ++round) {
            ASSERT_EQ(qx_query_param(handle, R"({"message": 516, "type": 1000})", answer, 4096), 0);
            ASSERT_EQ(qx_set_param(handle, R"({"message": 516, "type": 2000})", answer), 0);
        }
    };
    std::thread other(query_and_set, logged_in().handle);
    query_and_set(device->handle);
    other.join();
}

using PagesOnTheConnectionThread = on_one_thread_per_connection<Pages>;

// The application's query of a page waits inside QXNet for the connection's thread, which is in a
// callback that uses the same page, of this device and of another.
TEST_F(PagesOnTheConnectionThread, ACallbackUsesAPageWhileAQueryOfItWaitsForTheCallback) {
    const test_device& other = logged_in();
    for (const test_device* subject : std::initializer_list<const test_device*>{device, &other}) {
        event in_callback;
        std::atomic<bool> first = true;
        on_any([&](call& made) {
            if (made.name != "QXNetQueryParam" || !first.exchange(false)) return;
            standin::QXNetStandIn()->send_later(device->connection(),
                                                [&] { device->send_message(300, "x"); });
            in_callback.wait();
        });
        std::string from_callback;
        int32_t set_from_callback = 1;
        device->raw.reaction = [&](const std::string&) {
            in_callback.set();
            std::string answer(4096, '\0');
            if (qx_query_param(subject->handle, R"({"message": 516, "type": 1000})", answer.data(),
                               4096) == 0) {
                from_callback = answer.c_str();
            }
            set_from_callback =
                qx_set_param(subject->handle, R"({"message": 516, "type": 2000})", "[]");
        };

        const std::string answer = query(516);
        EXPECT_EQ(answer, from_callback);
        EXPECT_EQ(set_from_callback, 0);
        Json::Value parsed;
        ASSERT_TRUE(Json::Reader().parse(answer, parsed)) << answer;
        EXPECT_EQ(parsed.size(), 2U);
        device->raw.reaction = nullptr;
        on_any(nullptr);
    }
}

}  // namespace
}  // namespace test
