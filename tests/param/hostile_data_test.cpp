// The data of every page's sets and queries, with each value of every type and at its extremes.
#include <set>

#include "common/barrier.h"
#include "support/hostile_json.h"
#include "support/page_test.h"

namespace test {
namespace {

// What a set makes of a value of the wrong type.
enum class wrong_type { keeps_setting, reads_as_absent, is_passed_on };
using enum wrong_type;

struct page_case {
    int message;
    // The query whose answer is the set's data, if there is one, and the keys that no query
    // answers.
    std::optional<int> query = kCurrent;
    std::string keys = "{}";
    int type = kSetAll;
    wrong_type rule = keeps_setting;
};

// For a set that queries afresh each time, and so keeps the device's text and not the last set's.
const std::string kAsQueried = compact(Json::Value(std::string(32, '\1')));

const page_case kSets[] = {
    {429, {}, R"({"Async": false, "data": {"a": 1}})", kSetAll, is_passed_on},
    {502, kWithData},
    {503},
    {505, kCurrent, R"({"CheckCurPsw": "secret", "needCheckPswSame": 1, "bChangedPsw": 1})"},
    {505, {}, R"({"UserName": )" + kAsQueried + R"(, "Password": )" + kAsQueried + "}", 801},
    {508},
    {508, 0, R"({"key": 1, "SunRiseTime": {"Hour": 1, "Minute": 1}})", 0},
    {511, kCurrent, R"({"curPage": 1, "IsSetWifi": 0})"},
    {511, kCurrent, R"({"NetworkMode": 3})"},
    {514},
    {516},
    {518},
    {519, kCurrent, R"({"curCh": 0})"},
    {520},
    {521,
     {},
     R"({"DisplaySet_flag": 1, "RecordSet_flag": 1, "NetworkSet_flag": 1,
        "AlarmSet_flag": 1, "DeviceSet_flag": 1, "SystemSet_flag": 1, "AdvanceSet_flag": 1,
        "IntelligentSet_flag": 1, "Pairing_flag": 1})",
     kSetAll,
     reads_as_absent},
    {524, kCurrent, R"({"bIEChangeTime": 1})"},
    {530, {}, R"({"type": 0, "data": [{"boundchannel": 0, "ip": "a", "port": 1, "protocol": 1,
        "username": "u", "password": "p", "Enable": 1, "Ipv6Addr": "a", "mac": "m", "chnmax": 1,
        "manufacturer": "m", "softversion": "s", "devtype": "d", "WebPort": 1, "Version": 1,
        "switchflag": 1, "portnum": 1, "MulChannel": [1], "DevTypeULLlo": 1, "DevTypeULLhi": 1,
        "Netmask_0": 1, "Netmask_1": 1, "GateWay_0": 1, "Dns1_0": 1, "Dns2_0": 1}]})"},
    {530, {}, R"({"type": 1, "data": {"boundchannel": 0, "ip": "a", "netmask_0": 1,
        "devalias": "d", "aliaspos": 1, "poeflag": 1, "poePhyMode": 1, "ChnNo": 1}})"},
    {530, {}, R"({"type": 2, "data": [{"deleteindex": 0}]})"},
    {530,
     {},
     R"({"type": 3, "data": {"oldIPAddr": [1], "ipaddr": [1], "submask": [1],
        "gateway": [1], "dns1": [1], "dns2": [1], "ChannelMask": 1, "DevTypeULL_Low": 1,
        "DevTypeULL_High": 1, "httpPort": 1, "mediaPort": 1, "Protocol": 1, "Version": 1,
        "netMode": 1, "UserName": "u", "Password": "p", "DevType": "d", "Manufacturer": "m",
        "DevVersion": "v", "macaddr": "m", "Ipv6Addr": "a"}})",
     kSetAll,
     reads_as_absent},
    {570},
    {571},
    {572},
    {573},
    {582},
    {596,
     {},
     R"({"msg type": 1, "device type": 1, "push flag": 1, "push type": 1, "status": 1,
        "time out": 1, "device token": "t", "channel id": "c", "api key": "a", "secret key": "s",
        "deviece name": "d", "phone name": "n", "phone type": "t"})",
     kSetAll,
     reads_as_absent},
    {715, 0, R"({"OperBtn": 1, "SnapFlag": 1})", 0},
    {720, kCurrent, "{}", kSetAll, reads_as_absent},
    {723},
    {728, kCurrent, "{}", kSetAll, reads_as_absent},
    {805, kCurrent, R"({"curCh": 0})"},
    {808},
    {813},
    {815},
    {820, 0, "{}", 0},
    {828,
     {},
     R"({"token": "t", "refreshToken": "r", "clientKey": "k", "clientSecret": "s"})",
     kSetAll,
     reads_as_absent},
    {838},
    {160825},
    {160825, kCurrent, R"({"NormalLo": [1], "NormalHi": [1]})"},
};

const std::pair<int, const char*> kQueries[] = {
    {429, R"({"a": 1})"},
    {502, R"({"bQuerySecondParam": true})"},
    {505, R"({"nClient": 165})"},
    {702, "{}"},
    {715, "{}"},
    {160608, R"({"year1": 2024, "month1": 5, "day1": 1, "hour1": 0, "minute1": 0, "second1": 0,
        "year2": 2024, "month2": 5, "day2": 2, "hour2": 0, "minute2": 0, "second2": 0,
        "MainType": 1, "SubType": 1})"},
};

// Pages answer other keys for other devices and values.
struct device_case {
    uint8_t fill;  // every byte of every setting
    uint32_t abilities;
    std::set<int> pages;  // empty for all
};

class HostilePageData : public page_test {
protected:
    // A recorder of one channel that has every page and takes every set, but stores none.
    void log_in(const device_case& kind) {
        device = &logged_in(device_info(3, 1).u8(169, 2).u32(416, kind.abilities ? 0x10 : 0));
        device->send_message(611, wire(312).u32(0, 312).u32(196, kind.abilities));

        const auto setting = [kind](size_t size) {
            return wire(size, kind.fill).u32(0, size).u32(4, 1);
        };
        on("QXNetQueryParam", [setting](call& made) {
            for (const size_t place : {16, 32}) {
                const auto take = made.field<void (*)(const void*, void*)>(place + 8);
                if (take) take(setting(made.field<uint64_t>(place)).data(), made.field<void*>(48));
            }
            made.result = 1;
        });
        on("QXNetQueryParamEx", [setting](call& made) {
            for (const size_t place : {16, 32}) {
                const size_t size = made.field<uint32_t>(place + 8);
                if (size) std::memcpy(made.field<void*>(place), setting(size).data(), size);
            }
            made.result = 1;
        });
        on("QXNetSetParam", [this](call& made) {
            for (const auto& [place, record] : made.targets) sent_.push_back(record);
            made.result = 1;
        });
    }

    Json::Value data_of(const page_case& page) {
        Json::Value data;
        if (page.query) data = parsed(query(page.message, *page.query, kSecondGroup));
        Json::Value& object = data.isArray() ? data[0] : data;
        const Json::Value keys = parsed(page.keys);
        for (const auto& key : keys.getMemberNames()) object[key] = keys[key];
        return data;
    }

    // The result of a set and the records that it sends.
    using effect = std::pair<int32_t, std::vector<bytes>>;

    effect set_text(const page_case& page, const char* data) {
        const std::string request = R"({"message": )" + std::to_string(page.message) +
                                    R"(, "type": )" + std::to_string(page.type) + "}";
        const int32_t result = qx_set_param(device->handle, request.c_str(), data);
        take_calls();
        take_log();
        return {result, std::exchange(sent_, {})};
    }

    void sweep(const page_case& page) {
        const Json::Value data = data_of(page);
        const std::string good_text = compact(data);
        const effect good = set_text(page, good_text.c_str());
        ASSERT_EQ(good.first, 0);

        const effect refused{qx_failed, {}};
        EXPECT_EQ(set_text(page, nullptr), refused);
        for (const std::string& text : broken_texts()) {
            EXPECT_EQ(set_text(page, text.c_str()), refused) << text.substr(0, 20);
        }

        const size_t caught = qx::exceptions_caught();
        effect absent, last = good;
        for (const mutant& json : mutants_of(data)) {
            SCOPED_TRACE(json.change);
            // A value of the wrong type meets the settings that the good data has left.
            if (json.wrong_type && last != good) {
                last = set_text(page, good_text.c_str());
            }
            const effect seen = set_text(page, json.text.c_str());
            ASSERT_EQ(qx::exceptions_caught(), caught);
            if (json.is_null) absent = seen;
            // A refused set must leave the cached records alone, which the next ones show.
            if (seen == refused) continue;

            EXPECT_EQ(seen.first, 0);
            EXPECT_FALSE(json.is_root && (json.wrong_type || json.is_null));
            if (json.wrong_type && page.rule != is_passed_on) {
                EXPECT_TRUE(seen == (page.rule == keeps_setting ? last : absent));
            }
            last = seen;
        }
    }

    void sweep(const device_case& kind) {
        log_in(kind);
        for (const page_case& page : kSets) {
            SCOPED_TRACE(std::to_string(page.message) + " " + page.keys.substr(0, 20));
            if (kind.pages.empty() || kind.pages.contains(page.message)) sweep(page);
        }
    }

private:
    static constexpr const char* kSecondGroup = R"({"bQuerySecondParam": true})";
    std::vector<bytes> sent_;
};

TEST_F(HostilePageData, SetsOfEveryPage) {
    sweep(device_case{1, 0});
}

TEST_F(HostilePageData, SetsWithRectanglesAndAreas) {
    sweep(device_case{200, 1 << 7, {516, 572, 723, 838}});
    sweep(device_case{200, 1 << 30, {516}});
}

TEST_F(HostilePageData, QueriesWithData) {
    log_in({1, 0});
    std::vector<char> buffer(16384);
    for (const auto& [message, sample] : kQueries) {
        SCOPED_TRACE(message);
        Json::Value request = parsed(R"({"type": 900})");
        request["message"] = message;
        const auto ask = [&](const std::string& data) {
            request["data"] = data;
            return qx_query_param(device->handle, compact(request).c_str(), buffer.data(),
                                  static_cast<uint32_t>(buffer.size()));
        };
        const auto answered_or_refused = testing::AnyOf(qx_success, qx_failed);
        for (const std::string& text : broken_texts()) EXPECT_THAT(ask(text), answered_or_refused);
        const size_t caught = qx::exceptions_caught();
        for (const mutant& json : mutants_of(parsed(sample))) {
            EXPECT_THAT(ask(json.text), answered_or_refused) << json.change;
            ASSERT_EQ(qx::exceptions_caught(), caught) << json.change;
        }
    }
}

TEST_F(HostilePageData, EveryPageIsInTheTables) {
    std::set<int> swept, known;
    for (const page_case& page : kSets) swept.insert(page.message);
    for (const auto& [message, sample] : kQueries) swept.insert(message);
    for (const int first : {0, 160'000}) {
        for (int message = first; message < first + 1000; ++message) {
            if (set(message, {}, -1) != qx_unknown_param_message) known.insert(message);
        }
    }
    EXPECT_THAT(swept, testing::ContainerEq(known));
}

}  // namespace
}  // namespace test
