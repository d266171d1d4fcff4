// Replaces operator new for the whole process, the library included, to count its calls.
#include <cstdlib>
#include <new>

#include "rig.h"

namespace {

thread_local uint64_t allocations = 0;

}  // namespace

uint64_t bench::allocations_of_this_thread() {
    return allocations;
}

void* operator new(size_t size) {
    ++allocations;
    if (void* memory = std::malloc(size)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}
