// A program of its own, since it replaces operator new to make one allocation fail.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "common/secret.h"

namespace {

std::atomic<bool> next_fails{false};

void* allocate(size_t size) noexcept {
    if (next_fails.exchange(false)) return nullptr;
    return std::malloc(size > 0 ? size : 1);
}

TEST(Secret, WipesTheTextThatItTakesAlsoWhenMemoryRunsOut) {
    // Longer than a string object holds inside itself.
    std::string password = "the recorder's own password, 0123456789";
    const size_t size = password.size();
    next_fails = true;
    EXPECT_THROW(qx::secret{std::move(password)}, std::bad_alloc);
    ASSERT_FALSE(next_fails);
    EXPECT_EQ(password, std::string(size, '\0'));

    std::string key = "another password, just as long as the first";
    const qx::secret kept(std::move(key));
    EXPECT_EQ(kept.text(), "another password, just as long as the first");
    EXPECT_EQ(key, std::string(kept.text().size(), '\0'));
}

}  // namespace

// Every form, because a sanitizer's own do not call each other.
void* operator new(size_t size) {
    void* block = allocate(size);
    return block ? block : throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
