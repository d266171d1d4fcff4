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

// From "COUNT head|unit|tail": the unit COUNT times between the head and the tail, so that a line
// makes a long text. Held at 16 MiB, and without a terminator.
block expanded(step& s);

struct verb {
    std::string_view name;
    std::function<void(step&)> run;
};

// `then` runs after the last step, and is held to the rule with them.
void run_steps(const uint8_t* data, size_t size, const std::vector<verb>& verbs,
               const std::function<void()>& then = {});

// Read all that a callback is given, as an application would.
void read_bytes(const void* data, size_t size);
void read_text(const char* text, void* user = nullptr);

// Ends the run with a finding.
void require(bool holds, const char* what);

// The rule that every input is held to: what the library keeps in memory at its height, and what
// it delivers to the application, grow with what a device or a peer has sent by a small factor,
// whatever the bytes say of counts and steps. Each payload may cost a fixed amount besides, since a
// short one still makes records of zeros for every channel.
inline constexpr size_t kGrowth = 16;
inline constexpr size_t kFixedCostPerPayload = 64 << 10;

// Counts a payload of a device or a peer, as it is handed to the library.
void sent(size_t bytes);

// Whether the allocations of this thread count, until the end of the scope: the harness's own, such
// as the payloads that it makes and the application's copies, are not the library's, while a
// callback of the library that the harness calls counts again.
class count_allocations {
public:
    explicit count_allocations(bool on) noexcept;
    ~count_allocations();
    count_allocations(const count_allocations&) = delete;
    count_allocations& operator=(const count_allocations&) = delete;

private:
    bool was_on_;
};

// Hands a payload of `size` bytes to the library.
template <class Deliver>
void deliver(size_t size, Deliver to_library) {
    sent(size);
    const count_allocations library(true);
    to_library();
}

}  // namespace fuzz
