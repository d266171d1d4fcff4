// The library's use of operator new: what it holds, and failures on demand. The allocations of the
// stand-ins and of the test are neither counted nor failed, not even inside a call of the library.
#pragma once

#include <cstddef>
#include <functional>

namespace test {

// Runs one step of a test, with something going wrong in it.
using fault = std::function<void(const std::function<void()>& step)>;

inline void no_fault(const std::function<void()>& step) {
    step();
}

#ifdef __linux__
size_t held_bytes();
#else
inline size_t held_bytes() {
    return 0;
}
#endif

// Runs `trial` to see what its step allocates, and then twice for each allocation: with that one
// failing, and with all from that one on. Of those that a loop repeats, with the very same call
// stack, the second only fails alone and later ones get no turn. Gives the number of trials in
// which an allocation failed.
size_t fail_each_allocation(const std::function<void(const fault&)>& trial);

}  // namespace test
