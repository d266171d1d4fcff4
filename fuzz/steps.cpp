#include "steps.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/barrier.h"
#include "common/json.h"

namespace fuzz {
namespace {

// Takes what comes before the separator, and the separator.
std::string_view take_until(std::string_view& text, std::string_view separator) {
    const std::string_view taken = text.substr(0, text.find(separator));
    text.remove_prefix(std::min(text.size(), taken.size() + separator.size()));
    return taken;
}

}  // namespace

block block_of(std::string_view bytes) {
    return {bytes.begin(), bytes.end()};
}

block terminated(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    block copy(text.size() + 1);
    text.copy(copy.data(), text.size());
    return copy;
}

block filled(size_t size, std::string_view pattern, size_t first) {
    block record(size);
    for (size_t at = 0; at < size && !pattern.empty();) {
        at += pattern.copy(&record[at], size - at, (first + at) % pattern.size());
    }
    return record;
}

Json::Value parsed(std::string_view text) {
    const auto document = qx::json::parse(text);
    return document.root().value();
}

uint64_t step::take_number() {
    uint64_t value = 0;
    for (; !rest_.empty() && rest_[0] >= '0' && rest_[0] <= '9'; rest_.remove_prefix(1)) {
        value = value * 10 + (rest_[0] - '0');
    }
    if (rest_.starts_with(' ')) rest_.remove_prefix(1);
    return value;
}

void run_steps(const uint8_t* data, size_t size, const std::vector<verb>& verbs) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.starts_with('#')) input.remove_prefix(1);
    if (input.ends_with('\n')) input.remove_suffix(1);
    while (!input.empty()) {
        std::string_view text = take_until(input, "\n#");
        const auto known = std::ranges::find(verbs, take_until(text, " "), &verb::name);
        if (step next(text); known != verbs.end()) known->run(next);
        // Every exception is turned into a failure, which would hide a fault such as a bad `at`.
        require(qx::exceptions_caught() == 0, "the library caught an exception");
    }
}

void read_bytes(const void* data, size_t size) {
    const block copy = block_of({static_cast<const char*>(data), size});
    // Keeps the optimiser from dropping the copy.
    [[maybe_unused]] const char* volatile used = copy.data();
}

void read_text(const char* text, void*) {
    if (text) read_bytes(text, std::strlen(text));
}

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

}  // namespace fuzz
