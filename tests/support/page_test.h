// The fixture of the parameter pages: a device whose records the test lays down.
#pragma once

#include "support/device_test.h"
#include "support/record_table.h"

namespace test {

inline constexpr int kCurrent = 1000, kDefaults = 1200, kWithData = 900, kSetAll = 2000;

class page_test : public device_test {
protected:
    // What the device answers to queries of one parameter code. Sets do not change it.
    struct setting {
        std::optional<wire> main;
        std::vector<wire> records;
        int32_t query_result = 1;
        int32_t set_result = 1;
    };

    // One QXNetSetParam.
    struct sent {
        uint64_t connection;
        uint32_t code;
        std::optional<wire> main;
        std::vector<wire> records;
        uint32_t last_word;
    };

    void SetUp() override;

    // A query's answer, or its result as digits when that is not 0.
    std::string query(int message, int type = kCurrent, const std::string& data = "");
    int32_t set(int message, const Json::Value& data, int type = kSetAll);

    // The sets since the last take. Their records have the sizes of the code's setting.
    std::vector<sent> take_sent();
    // The same, when there must be exactly one, of this code.
    sent take_one(uint32_t code);

    // `count` samples, each with its size word and its channel's bit.
    static std::vector<wire> channel_records(const record_table& table, size_t count,
                                             uint32_t seed = 0);
    // Their elements as a list page answers them, with the index under `channel_key`.
    static Json::Value elements(const record_table& table, const std::vector<wire>& records,
                                const char* channel_key = "ch");

    // The bar that every list page meets: the answer has the table's keys; setting it back sends
    // the same bytes; and setting other values changes the table's writable fields and no more.
    void expect_list_page(int message, uint32_t code, const record_table& table);

    test_device* device = nullptr;
    std::map<uint32_t, setting> settings;

private:
    void deliver(call& made);
    void fill(call& made);
    void accept(call& made);

    std::vector<sent> sent_;
};

// For EXPECT_TRUE on lists of records.
testing::AssertionResult same_records(const std::vector<wire>& expected,
                                      const std::vector<wire>& actual);

}  // namespace test
