/*
 * Makes JSON that strains its reader: a few texts broken as a whole, and copies of a sample with
 * one value exchanged in each. The copies come from a walk down from the root, which writes the
 * sample once per place with a marker there and then puts each replacement's raw text over the
 * marker. Working on text keeps every replacement exactly as spelled, a stray \xFF byte included.
 */
#include "support/hostile_json.h"

#include "support/library_test.h"

namespace test {
namespace {

enum class kind { null, boolean, number, text, array, object };

std::string repeated(const std::string& piece, size_t count) {
    std::string all;
    while (count-- > 0) all += piece;
    return all;
}

std::string nested_arrays(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

struct replacement {
    kind type;
    std::string text;
    bool for_own_kind = false;  // too dear to parse in every place
};

const std::vector<replacement>& replacements() {
    static const std::vector<replacement> all{
        {kind::null, "null"},
        {kind::boolean, "true"},
        {kind::number, "-1"},
        {kind::number, "256"},
        {kind::number, "2147483647"},
        {kind::number, "-2147483648"},
        {kind::number, "4294967295"},
        {kind::number, "18446744073709551615"},
        {kind::number, "-9223372036854775808"},
        {kind::number, "-0.5"},
        {kind::number, "1.7e308"},
        {kind::text, R"("")"},
        {kind::text, "\"%n%s \xFF\\u0000 1\""},
        {kind::text, R"("2147483647-12-2147483647 -2147483648:99999999999999999999:-1")", true},
        {kind::text, '"' + std::string(5000, '9') + '"', true},
        {kind::array, "[]"},
        {kind::array, R"([{"": null}, "x", [1], -1])"},
        {kind::array, "[" + repeated("4294967295,", 300) + "0]", true},
        {kind::array, "[" + repeated("{},", 300) + "{}]", true},
        {kind::array, nested_arrays(990), true},
        {kind::object, "{}"},
    };
    return all;
}

kind kind_of(const Json::Value& value) {
    if (value.isObject()) return kind::object;
    if (value.isArray()) return kind::array;
    if (value.isString()) return kind::text;
    return value.isBool() ? kind::boolean : kind::number;
}

// A boolean counts as a number but not as a text, a text only as itself, and null as anything. So
// 256 in place of a string is no wrong type, while "" in place of a number is one.
bool converts(kind given, kind wanted) {
    if (given == wanted || given == kind::null) return true;
    if (given == kind::number) return wanted == kind::boolean || wanted == kind::text;
    return given == kind::boolean && wanted == kind::number;
}

void mutate(const Json::Value& root, Json::Value& place, const std::string& path,
            std::vector<mutant>& mutants) {
    const kind wanted = kind_of(place);
    Json::Value other("<place>");
    const std::string mark = "\"<place>\"";
    // place lies inside root, so the marker shows up in compact(root), and the second swap
    // restores the sample before the walk goes on. Only the first match is replaced later, so the
    // sample must not hold the marker's text itself.
    place.swap(other);
    const std::string frame = compact(root);
    place.swap(other);

    for (const auto& [type, text, for_own_kind] : replacements()) {
        if (for_own_kind && type != wanted) continue;
        // The root is told by its address, since an equal value may also occur deeper in the tree.
        mutants.push_back({std::string(frame).replace(frame.find(mark), mark.size(), text),
                           path + " = " + text.substr(0, 40), &place == &root, type == kind::null,
                           !converts(type, wanted)});
    }

    // Indexing an empty array through a non-const value would add an element to the sample, hence
    // the check.
    if (wanted == kind::array && !place.empty()) mutate(root, place[0], path + "[0]", mutants);
    if (wanted != kind::object) return;
    for (const auto& key : place.getMemberNames()) {
        mutate(root, place[key], std::string(path).append(".").append(key), mutants);
    }
}

}  // namespace

const std::vector<std::string>& broken_texts() {
    static const std::vector<std::string> all{
        "",
        " ",
        "\xFF",
        R"({"channel": 1)",
        R"([{"channel": "\)",
        nested_arrays(5000),
        repeated(R"({"data":)", 5000) + "1" + std::string(5000, '}'),
    };
    return all;
}

std::vector<mutant> mutants_of(const Json::Value& sample) {
    Json::Value root = sample;
    std::vector<mutant> mutants;
    mutate(root, root, "root", mutants);
    return mutants;
}

}  // namespace test
