// An input of any target is a list of steps, so that seeds and findings can be read:
//
//   #verb number number bytes, up to the next line that begins with '#'
//
// Each target has verbs of its own. A step with any other verb, such as "## a remark", is skipped.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// The library is given heap blocks of exactly the promised size, so that an over-read shows.
using block = std::vector<char>;

block block_of(std::string_view bytes);
block terminated(std::string_view text);

// Repeats the pattern, so that a short input reaches every field of a long record.
block filled(size_t size, std::string_view pattern, size_t first = 0);

// Null for a text that does not parse.
Json::Value parsed(std::string_view text);

// What follows a verb.
class step {
public:
    explicit step(std::string_view rest) : rest_(rest) {}

    // Takes the next decimal number, 0 if there is none, and keeps its low bits.
    template <class T = uint32_t>
    T number() {
        return static_cast<T>(take_number());
    }

    std::string_view rest() const { return rest_; }
    block bytes() const { return block_of(rest_); }
    block text() const { return terminated(rest_); }

private:
    uint64_t take_number();

    std::string_view rest_;
};

struct verb {
    std::string_view name;
    std::function<void(step&)> run;
};

void run_steps(const uint8_t* data, size_t size, const std::vector<verb>& verbs);

// Read all that a callback is given, as an application would.
void read_bytes(const void* data, size_t size);
void read_text(const char* text, void* user = nullptr);

// Ends the run with a finding.
void require(bool holds, const char* what);

}  // namespace fuzz
