#include "refusals/heap.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unwind.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <span>
#include <vector>

namespace test {
namespace {

// The code of one loaded file.
struct code_range {
    uintptr_t begin, end;

    bool holds(uintptr_t address) const { return address >= begin && address < end; }
};

code_range code_of(const void* function) {
    code_range found{.begin = reinterpret_cast<uintptr_t>(function)};
    const auto search = [](dl_phdr_info* file, size_t, void* data) {
        code_range& wanted = *static_cast<code_range*>(data);
        for (const auto& segment : std::span(file->dlpi_phdr, file->dlpi_phnum)) {
            const uintptr_t begin = file->dlpi_addr + segment.p_vaddr;
            const code_range candidate{begin, begin + segment.p_memsz};
            if (segment.p_type != PT_LOAD || !candidate.holds(wanted.begin)) continue;
            wanted = candidate;
            return 1;
        }
        return 0;
    };
    if (!dl_iterate_phdr(search, &found)) std::abort();
    return found;
}

code_range code_of(const char* function) {
    return code_of(dlsym(RTLD_NEXT, function));
}

// Empty while the loaded files run their own initialisers.
const code_range library = code_of("qx_create_device");
const std::array exempt = {code_of("QXNetStandIn"), code_of("QXPlayStandIn"),
                           code_of(reinterpret_cast<const void*>(held_bytes))};

// Gives `visit` the return addresses, innermost first, for as long as it answers true.
template <class Visit>
void walk_stack(Visit visit) {
    const auto step = [](_Unwind_Context* frame, void* data) {
        return (*static_cast<Visit*>(data))(_Unwind_GetIP(frame)) ? _URC_NO_REASON
                                                                  : _URC_END_OF_STACK;
    };
    _Unwind_Backtrace(step, &visit);
}

// The innermost frame of the library decides, by whom it has called: a stand-in or the test, or
// else a dependency, which allocates for it. The frames further in tell nothing, since a dependency
// may be bound to the test's copy of a standard template.
bool is_for_library(uintptr_t caller) {
    if (library.holds(caller)) return true;
    bool verdict = false;
    uintptr_t callee = 0;
    walk_stack([&](uintptr_t address) {
        if (library.holds(address)) {
            verdict = std::ranges::none_of(exempt, [&](auto& each) { return each.holds(callee); });
            return false;
        }
        callee = address;
        return true;
    });
    return verdict;
}

uint64_t hash_of_stack() {
    uint64_t hash = 0;
    walk_stack([&](uintptr_t address) {
        hash = (hash ^ address) * 0x100000001B3;
        return true;
    });
    return hash;
}

// What becomes of the library's allocations during one step, which numbers them from 0.
struct plan {
    size_t first_failure = SIZE_MAX;
    size_t last_failure = SIZE_MAX;
    std::span<uint64_t> stacks;  // filled with their hashes
    std::atomic<size_t> count{0};

    bool grants_next() {
        const size_t number = count++;
        if (number < stacks.size()) stacks[number] = hash_of_stack();
        return number < first_failure || number > last_failure;
    }
};

std::atomic<plan*> current_plan{nullptr};
std::atomic<size_t> held{0};

// No thread of the library may outlive the step.
fault following(plan& chosen) {
    return [&chosen](const std::function<void()>& step) {
        current_plan = &chosen;
        step();
        current_plan = nullptr;
    };
}

struct alignas(std::max_align_t) block_header {
    size_t counted_size;
};

void* allocate(size_t size, const void* caller) noexcept {
    const bool counts = is_for_library(reinterpret_cast<uintptr_t>(caller));
    if (plan* active = counts ? current_plan.load() : nullptr) {
        if (!active->grants_next()) return nullptr;
    }
    auto* header = static_cast<block_header*>(std::malloc(sizeof(block_header) + size));
    if (!header) return nullptr;
    held += header->counted_size = counts ? size : 0;
    return header + 1;
}

void release(void* block) noexcept {
    if (!block) return;
    block_header* header = static_cast<block_header*>(block) - 1;
    held -= header->counted_size;
    std::free(header);
}

}  // namespace

size_t held_bytes() {
    return held;
}

size_t fail_each_allocation(const std::function<void(const fault&)>& trial) {
    std::vector<uint64_t> stacks(1 << 17);
    plan survey{.stacks = stacks};
    trial(following(survey));

    size_t struck = 0;
    std::map<uint64_t, int> turns;
    for (size_t number = 0; number < survey.count; ++number) {
        const int turn = ++turns[stacks.at(number)];
        for (const size_t last : {number, SIZE_MAX}) {
            if (turn > (last == number ? 2 : 1)) continue;
            if (testing::Test::HasFailure()) return struck;
            SCOPED_TRACE("allocation " + std::to_string(number) + (last == number ? "" : " on"));
            plan failing{number, last};
            trial(following(failing));
            if (failing.count > number) ++struck;
        }
    }
    return struck;
}

}  // namespace test

#include "support/replaced_new.h"
