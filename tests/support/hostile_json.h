// JSON that no careful application would send.
#pragma once

#include <json/value.h>

#include <string>
#include <vector>

namespace test {

// Texts that do not parse, the too deeply nested ones among them.
const std::vector<std::string>& broken_texts();

// A sample with one of its values replaced.
struct mutant {
    std::string text;
    std::string change;  // for a failure's message
    bool is_root;
    bool is_null;     // the first mutant of each place
    bool wrong_type;  // the new value does not convert into the sample's
};

// Every place of the sample, its root included, with every type and the extremes of each. An
// array's first element stands for the others.
std::vector<mutant> mutants_of(const Json::Value& sample);

}  // namespace test
