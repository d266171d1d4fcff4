#include "support/page_test.h"

#include <json/reader.h>

#include <set>

#include "support/documents.h"

namespace test {
namespace {

bool selects(const call& query, size_t channel) {
    const auto selector = query.targets.find(8);
    return selector == query.targets.end() ||
           (selector->second.at(4 + channel / 8) >> channel % 8 & 1) != 0;
}

std::string request(int message, int type, const std::string& data = "") {
    Json::Value json;
    json["message"] = message;
    json["type"] = type;
    json["data"] = data;
    return compact(json);
}

wire copy_of(const uint8_t* record, size_t size) {
    return wire(bytes(record, record + size));
}

void collect_keys(const Json::Value& value, std::set<std::string>& keys) {
    if (value.isObject()) {
        for (const std::string& key : value.getMemberNames()) keys.insert(key);
    }
    for (const Json::Value& inner : value) collect_keys(inner, keys);
}

// A new user learns a page's keys from its section of docs/parameters.md, so that section must
// have every key that the page answers. The JSON page answers the device's own keys.
void expect_documented(int message, const std::string& answer) {
    Json::Value json;
    if (message == 429 || !Json::Reader().parse(answer, json)) return;
    std::set<std::string> keys;
    collect_keys(json, keys);
    const auto& documented = documented_page_keys();
    const auto section = documented.find(message);
    ASSERT_NE(section, documented.end()) << "docs/parameters.md has no section for " << message;
    std::vector<std::string> missing;
    std::ranges::set_difference(keys, section->second, std::back_inserter(missing));
    EXPECT_THAT(missing, IsEmpty()) << "keys of " << message << " missing in docs/parameters.md";
}

}  // namespace

void page_test::SetUp() {
    device_test::SetUp();
    device = &logged_in();
    for (const char* name : {"QXNetQueryParam", "QXNetQueryDefaultParam"}) {
        on(name, [this](call& made) { deliver(made); });
    }
    for (const char* name : {"QXNetQueryParamEx", "QXNetQueryDefaultParamEx"}) {
        on(name, [this](call& made) { fill(made); });
    }
    on("QXNetSetParam", [this](call& made) { accept(made); });
}

void page_test::deliver(call& made) {
    using callback = void (*)(const void*, void*);
    const setting& kept = settings[made.field<uint32_t>(0)];
    if (kept.main) {
        ASSERT_EQ(made.field<uint64_t>(16), kept.main->size());
        made.field<callback>(24)(kept.main->data(), made.field<void*>(48));
    }
    for (size_t i = 0; i < kept.records.size(); ++i) {
        ASSERT_EQ(made.field<uint64_t>(32), kept.records[i].size());
        if (selects(made, i)) {
            made.field<callback>(40)(kept.records[i].data(), made.field<void*>(48));
        }
    }
    made.result = kept.query_result;
}

void page_test::fill(call& made) {
    const setting& kept = settings[made.field<uint32_t>(0)];
    const auto copy = [&](size_t place, const wire& record) {
        ASSERT_EQ(made.field<uint32_t>(place + 8), record.size());
        std::memcpy(made.field<void*>(place), record.data(), record.size());
    };
    if (kept.main) copy(16, *kept.main);
    for (size_t i = 0; i < kept.records.size(); ++i) {
        if (selects(made, i)) copy(32, kept.records[i]);
    }
    made.result = kept.query_result;
}

void page_test::accept(call& made) {
    sent set{made.args[0], made.field<uint32_t>(0), {}, {}, made.field<uint32_t>(28)};
    EXPECT_EQ(made.field<uint32_t>(4), 0U);
    const setting& kept = settings[set.code];
    if (const auto* main = made.field<const uint8_t*>(8)) {
        set.main = copy_of(main, kept.main ? kept.main->size() : made.targets[8].size());
    }
    const size_t count = made.field<uint32_t>(24);
    for (size_t i = 0; i < count; ++i) {
        const size_t size =
            kept.records.empty() ? made.targets[16].size() / count : kept.records[0].size();
        set.records.push_back(copy_of(made.field<const uint8_t*>(16) + i * size, size));
    }
    sent_.push_back(set);
    made.result = kept.set_result;
}

std::string page_test::query(int message, int type, const std::string& data) {
    std::string buffer(1 << 20, '\0');
    const int32_t result = qx_query_param(device->handle, request(message, type, data).c_str(),
                                          buffer.data(), static_cast<uint32_t>(buffer.size()));
    if (result != 0) return std::to_string(result);
    expect_documented(message, buffer.c_str());
    return buffer.c_str();
}

int32_t page_test::set(int message, const Json::Value& data, int type) {
    return qx_set_param(device->handle, request(message, type).c_str(), compact(data).c_str());
}

std::vector<page_test::sent> page_test::take_sent() {
    return std::exchange(sent_, {});
}

page_test::sent page_test::take_one(uint32_t code) {
    const auto sets = take_sent();
    if (sets.size() != 1 || sets[0].code != code) {
        throw std::logic_error(std::to_string(sets.size()) + " sets, not one of that code");
    }
    return sets[0];
}

std::vector<wire> page_test::channel_records(const record_table& table, size_t count,
                                             uint32_t seed) {
    std::vector<wire> records;
    for (uint32_t i = 0; i < count; ++i) {
        wire record = table.sample(seed + i);
        records.push_back(record.u32(0, record.size()).u32(4, 1U << i % 32));
    }
    return records;
}

Json::Value page_test::elements(const record_table& table, const std::vector<wire>& records,
                                const char* channel_key) {
    Json::Value list(Json::arrayValue);
    for (const wire& record : records) {
        Json::Value element = table.answer(record);
        if (channel_key) element[channel_key] = list.size();
        list.append(element);
    }
    return list;
}

void page_test::expect_list_page(int message, uint32_t code, const record_table& table) {
    const auto records = settings[code].records = channel_records(table, 6);
    EXPECT_EQ(query(message), compact(elements(table, records)));
    EXPECT_EQ(set(message, elements(table, records)), 0);
    EXPECT_TRUE(same_records(records, take_one(code).records));

    Json::Value changes;
    std::vector<wire> changed;
    for (const wire& other : channel_records(table, 6, 101)) {
        changes.append(table.request(other));
        changed.push_back(table.overlay(records[changed.size()], other));
    }
    EXPECT_EQ(set(message, changes), 0);
    const sent set = take_one(code);
    EXPECT_FALSE(set.main);
    EXPECT_TRUE(same_records(changed, set.records));
}

testing::AssertionResult same_records(const std::vector<wire>& expected,
                                      const std::vector<wire>& actual) {
    if (expected.size() != actual.size()) {
        return testing::AssertionFailure() << actual.size() << " records, not " << expected.size();
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        if (auto result = expected[i].matches(actual[i].content()); !result) {
            return result << "\n  in record " << i;
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace test
