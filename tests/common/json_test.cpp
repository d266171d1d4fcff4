#include "common/json.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(Json, WhatCannotBeParsedIsNoDocument) {
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    for (const char* text : {static_cast<const char*>(nullptr), "", "{", deep.c_str()}) {
        EXPECT_FALSE(json::parse(text));
        EXPECT_FALSE(json::parse_page_data(text));
    }
}

TEST(Json, IntegersKeepTheirLowBitsOnlyWhereAskedTo) {
    const std::pair<const char*, uint32_t> cases[] = {{"4294967295", 0xFFFFFFFF},
                                                      {"-1", 0xFFFFFFFF},
                                                      {"4294967301", 5},
                                                      {"-2.9", 0xFFFFFFFE},
                                                      {"18446744073709551615", 0xFFFFFFFF},
                                                      {"1e300", 0},
                                                      {"true", 1},
                                                      {"\"7\"", 0},
                                                      {"[7]", 0}};
    for (const auto& [text, expected] : cases) {
        const auto document = json::parse(text);
        EXPECT_EQ(document.root().low_bits<uint32_t>(), expected) << text;
    }
}

TEST(Json, ANumberThatFitsNoFormOfItsWidthReadsAsAbsent) {
    const std::tuple<const char*, uint32_t, uint8_t, int32_t> cases[] = {
        {"4294967295", 0xFFFFFFFF, 0, -1},
        {"-1", 0xFFFFFFFF, 0xFF, -1},
        {"-2147483648", 0x80000000, 0, INT32_MIN},
        {"-2147483649", 0, 0, 0},
        {"4294967296", 0, 0, 0},
        {"4294967301", 0, 0, 0},
        {"-4294967295", 0, 0, 0},
        {"255.9", 255, 255, 255},
        {"256", 256, 0, 256},
        {"-128", 0xFFFFFF80, 0x80, -128},
        {"-129", 0xFFFFFF7F, 0, -129},
        {"-2.9", 0xFFFFFFFE, 0xFE, -2},
        {"18446744073709551615", 0, 0, 0},
        {"1e300", 0, 0, 0},
        {"true", 1, 1, 1},
        {"\"7\"", 0, 0, 0},
        {"[7]", 0, 0, 0}};
    for (const auto& [text, u32, u8, i32] : cases) {
        const auto document = json::parse(text);
        EXPECT_EQ(document.root().u32(), u32) << text;
        EXPECT_EQ(document.root().u8(), u8) << text;
        EXPECT_EQ(document.root().i32(), i32) << text;
    }
    const auto large = json::parse("4294967296");
    EXPECT_EQ(large.root().fitting<uint32_t>(), std::nullopt);
    const auto text = json::parse("\"7\"");
    EXPECT_EQ(text.root().fitting<uint32_t>(), 0U);
}

TEST(Json, ATextEndsAtItsFirstZero) {
    const std::pair<const char*, std::string> cases[] = {
        {R"("folder/precious.db\u0000/logs")", "folder/precious.db"},
        {R"("\u0000x")", ""},
        {R"("a\u00001\u0000")", "a"},
        {R"("\u00e9")", "\xC3\xA9"},
        {"12", "12"}};
    for (const auto& [text, expected] : cases) {
        const auto document = json::parse(text);
        EXPECT_EQ(document.root().text(), expected) << text;
    }
}

TEST(Json, WholeNumbersAreHeldAtTheEndsOf64Bits) {
    const std::pair<const char*, int64_t> cases[] = {{"4294967301", 4294967301},
                                                     {"-1", -1},
                                                     {"-2.9", -2},
                                                     {"18446744073709551615", INT64_MAX},
                                                     {"18446744073709551616", INT64_MAX},
                                                     {"1e300", INT64_MAX},
                                                     {"-1e300", INT64_MIN},
                                                     {"true", 1},
                                                     {"\"7\"", 0},
                                                     {"[7]", 0}};
    for (const auto& [text, expected] : cases) {
        const auto document = json::parse(text);
        EXPECT_EQ(document.root().within<int64_t>(), expected) << text;
    }
}

TEST(Json, ANumberWithARangeIsReadWhole) {
    const std::tuple<const char*, std::optional<uint8_t>, std::optional<uint32_t>> cases[] = {
        {"255", 255, 255},
        {"255.9", 255, 255},
        {"256", std::nullopt, 256},
        {"-1", std::nullopt, std::nullopt},
        {"-0.5", 0, 0},
        {"4294967295", std::nullopt, 4294967295},
        {"4294967296", std::nullopt, std::nullopt},
        {"4294967299", std::nullopt, std::nullopt},
        {"18446744073709551619", std::nullopt, std::nullopt},
        {"1e300", std::nullopt, std::nullopt},
        {"null", 0, 0},
        {"\"3\"", 0, 0},
    };
    for (const auto& [text, as_byte, as_word] : cases) {
        const auto document = json::parse(text);
        EXPECT_EQ(document.root().within<uint8_t>(), as_byte) << text;
        EXPECT_EQ(document.root().within<uint32_t>(), as_word) << text;
    }
    const auto count = json::parse(R"({"below": 32, "above": 33})");
    EXPECT_EQ(count["below"].within<int32_t>(0, 32), 32);
    EXPECT_EQ(count["above"].within<int32_t>(0, 32), std::nullopt);
}

TEST(Json, AWrongTypeReadsAsAbsent) {
    const auto document = json::parse(R"({"n": 12, "b": true, "o": {"0": 1}, "s": "text"})");
    EXPECT_EQ(document["n"].text(), "12");
    EXPECT_TRUE(document["n"].boolean());
    EXPECT_EQ(document["b"].text(), "");
    EXPECT_FALSE(document["s"].boolean());
    EXPECT_FALSE(document["s"]["key"].present());
    EXPECT_FALSE(document["o"][size_t{0}].present());
    EXPECT_TRUE(document["o"].begin() == document["o"].end());
}

TEST(Json, WritesThreeForms) {
    const auto document = json::parse(R"({"b": [1, 2], "A": "x"})");
    const Json::Value& value = document.root().value();
    EXPECT_EQ(json::styled(value), "{\n\t\"A\" : \"x\",\n\t\"b\" : \n\t[\n\t\t1,\n\t\t2\n\t]\n}");
    EXPECT_EQ(json::compact(value), "{\"A\":\"x\",\"b\":[1,2]}\n");
    EXPECT_EQ(json::one_line(value), "{\"A\":\"x\",\"b\":[1,2]}");
}

TEST(Json, AListWrittenOneElementAtATimeIsTheWholeDocumentsText) {
    const auto document = json::parse(R"([
        {"b": [1, {"c": [], "d": {}}], "a": "line\nfeed", "e": {"f": [[2]]}},
        3,
        [],
        "text"
    ])");
    const Json::Value& elements = document.root().value();
    for (Json::ArrayIndex count = 0; count <= elements.size(); ++count) {
        const auto parsed_before = json::parse(R"({"a": 1, "b": {"c": [2]}})");
        const Json::Value& before = parsed_before.root().value();
        json::styled_list styled("list \"of\"");
        json::styled_list styled_after(before, "list \"of\"");
        json::compact_list compact("list \"of\"");
        Json::Value whole = Json::arrayValue;
        for (Json::ArrayIndex i = 0; i < count; ++i) {
            styled.append(elements[i]);
            styled_after.append(elements[i]);
            compact.append(elements[i]);
            whole.append(elements[i]);
        }
        const Json::Value document = json::object_of("list \"of\"", whole);
        Json::Value document_after = before;
        document_after["list \"of\""] = whole;
        const auto expect_text = [&](auto& list, const std::string& expected) {
            EXPECT_EQ(list.empty(), count == 0);
            EXPECT_EQ(list.size(), expected.size()) << count;
            EXPECT_EQ(std::move(list).finish(), expected) << count;
        };
        expect_text(styled, json::styled(document));
        expect_text(styled_after, json::styled(document_after));
        expect_text(compact, json::compact(document));
    }
}

TEST(Json, ReadsADevicesTextOnlyIfJsoncppTakesAtMost16TimesItsSizeForIt) {
    const auto repeated = [](std::string_view unit, size_t count) {
        std::string text = "[";
        for (size_t i = 0; i < count; ++i) text.append(unit);
        return text + "0]";
    };
    const std::string nested = std::string(900, '[') + std::string(900, ']');
    // Values of 9 bytes pass however many there are, and five hundred denser ones.
    for (const std::string& affordable :
         {repeated("\"abcdef\",", 100'000), repeated("0,", 500), repeated("[],", 300),
          std::string(50, '[') + std::string(50, ']'), repeated(R"("[[[[,\"",)", 100'000)}) {
        EXPECT_TRUE(json::parse_from_device(affordable)) << affordable.substr(0, 20);
        EXPECT_TRUE(json::parse_page_reply(affordable)) << affordable.substr(0, 20);
    }
    for (const std::string& dense : {repeated("0,", 100'000), repeated("\"abcd\",", 100'000),
                                     repeated("{},", 20'000), nested}) {
        EXPECT_TRUE(json::parse(dense)) << dense.substr(0, 20);
        EXPECT_FALSE(json::parse_from_device(dense)) << dense.substr(0, 20);
        EXPECT_FALSE(json::parse_page_reply(dense)) << dense.substr(0, 20);
    }
    EXPECT_FALSE(json::parse_from_device("{"));
    const auto reply = json::parse_page_reply(R"({"a": [1, "b"]})");
    EXPECT_EQ(json::one_line(reply.root().value()), R"({"a":[1,"b"]})");
}

}  // namespace
}  // namespace qx
