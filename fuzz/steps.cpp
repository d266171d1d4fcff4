#include "steps.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/barrier.h"
#include "common/json.h"

namespace fuzz {
namespace {

// The memory that is held, and its height since the input began. Atomic, for the threads of jobs.
std::atomic<int64_t> held{0};
std::atomic<int64_t> height{0};
thread_local bool counting = true;

// What the input has sent and been told, and what that allows.
struct input_account {
    std::atomic<uint64_t> payloads{0};
    std::atomic<uint64_t> bytes{0};
    std::atomic<uint64_t> delivered{0};

    uint64_t allowance() const {
        // What one call of the application may take whatever the device sends, such as a set of
        // the largest page, and what the first use of anything may leave.
        constexpr uint64_t kFixedCost = 4 << 20;
        return kGrowth * bytes + kFixedCostPerPayload * payloads + kFixedCost;
    }
};
input_account account;

void note_held(int64_t change) {
    const int64_t now = held += change;
    for (int64_t high = height; now > high && !height.compare_exchange_weak(high, now);) {
    }
}

// Takes what comes before the separator, and the separator.
std::string_view take_until(std::string_view& text, std::string_view separator) {
    const std::string_view taken = text.substr(0, text.find(separator));
    text.remove_prefix(std::min(text.size(), taken.size() + separator.size()));
    return taken;
}

}  // namespace

count_allocations::count_allocations(bool on) noexcept : was_on_(std::exchange(counting, on)) {}
count_allocations::~count_allocations() {
    counting = was_on_;
}

void sent(size_t bytes) {
    ++account.payloads;
    account.bytes += bytes;
}

block block_of(std::string_view bytes) {
    const count_allocations harness(false);
    return {bytes.begin(), bytes.end()};
}

block terminated(std::string_view text) {
    const count_allocations harness(false);
    text = text.substr(0, text.find('\0'));
    block copy(text.size() + 1);
    text.copy(copy.data(), text.size());
    return copy;
}

block filled(size_t size, std::string_view pattern, size_t first) {
    const count_allocations harness(false);
    block record(size);
    for (size_t at = 0; at < size && !pattern.empty();) {
        at += pattern.copy(&record[at], size - at, (first + at) % pattern.size());
    }
    return record;
}

block expanded(step& s) {
    constexpr size_t kMostBytes = 16 << 20;
    const uint64_t count = s.number<uint64_t>();
    std::string_view rest = s.rest();
    const std::string_view head = take_until(rest, "|");
    const std::string_view unit = take_until(rest, "|");
    const count_allocations harness(false);
    block text = block_of(head);
    const size_t room = kMostBytes - std::min(kMostBytes, head.size() + rest.size());
    const size_t units = unit.empty() ? 0 : std::min<uint64_t>(count, room / unit.size());
    text.reserve(head.size() + units * unit.size() + rest.size());
    for (size_t i = 0; i < units; ++i) text.insert(text.end(), unit.begin(), unit.end());
    text.insert(text.end(), rest.begin(), rest.end());
    return text;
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

void run_steps(const uint8_t* data, size_t size, const std::vector<verb>& verbs,
               const std::function<void()>& then) {
    account.payloads = account.bytes = account.delivered = 0;
    const int64_t at_start = height = held.load();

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
    if (then) then();

    const auto used = static_cast<uint64_t>(height - at_start);
    if (used <= account.allowance() && account.delivered <= account.allowance()) return;
    std::fprintf(stderr, "sent %llu bytes in %llu payloads; held %llu bytes more, delivered %llu\n",
                 static_cast<unsigned long long>(account.bytes.load()),
                 static_cast<unsigned long long>(account.payloads.load()),
                 static_cast<unsigned long long>(used),
                 static_cast<unsigned long long>(account.delivered.load()));
    require(false, "the library spent more than the rule allows on what it was sent");
}

void read_bytes(const void* data, size_t size) {
    account.delivered += size;
    const count_allocations application(false);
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

namespace test {
namespace {

// Each block begins with what it counts for, which keeps the alignment of operator new.
struct header {
    int64_t counted;
    int64_t unused;
};
static_assert(sizeof(header) == __STDCPP_DEFAULT_NEW_ALIGNMENT__);

void* allocate(size_t size, const void* /*caller*/) noexcept {
    auto* block = static_cast<header*>(std::malloc(size + sizeof(header)));
    if (!block) return nullptr;
    *block = {fuzz::counting ? static_cast<int64_t>(size) : 0, 0};
    fuzz::note_held(block->counted);
    return block + 1;
}

void release(void* block) noexcept {
    if (!block) return;
    header* start = static_cast<header*>(block) - 1;
    // Whoever frees it: it counts as it did when it was made.
    fuzz::note_held(-start->counted);
    std::free(start);
}

}  // namespace
}  // namespace test

#include "support/replaced_new.h"
