// Every form of operator new and delete, replaced for a test program. Include it once, at the end
// of the one file that defines, in namespace test, the two functions that it declares.
#pragma once

#include <cstddef>
#include <new>

namespace test {
namespace {

// Null when the allocation is to fail. `caller` is the address that the allocation returns to.
void* allocate(size_t size, const void* caller) noexcept;
void release(void* block) noexcept;

void* or_throw(void* block) {
    return block ? block : throw std::bad_alloc();
}

}  // namespace
}  // namespace test

// Every form, because a sanitizer's own do not call each other.
void* operator new(size_t size) {
    return test::or_throw(test::allocate(size, __builtin_return_address(0)));
}
void* operator new[](size_t size) {
    return test::or_throw(test::allocate(size, __builtin_return_address(0)));
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return test::allocate(size, __builtin_return_address(0));
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return test::allocate(size, __builtin_return_address(0));
}
void operator delete(void* block) noexcept {
    test::release(block);
}
void operator delete[](void* block) noexcept {
    test::release(block);
}
void operator delete(void* block, size_t) noexcept {
    test::release(block);
}
void operator delete[](void* block, size_t) noexcept {
    test::release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    test::release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    test::release(block);
}
