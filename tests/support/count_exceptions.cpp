// Every throw of the process begins with this function of the C++ run-time library, and the dynamic
// linker prefers a program's own definition.
#include <dlfcn.h>

#include "support/hostile_json.h"

extern "C" __attribute__((visibility("default"))) void* __cxa_allocate_exception(
    size_t size) noexcept {
    static const auto allocate = reinterpret_cast<void* (*)(size_t)>(dlsym(RTLD_NEXT, __func__));
    ++test::exceptions_thrown;
    return allocate(size);
}
