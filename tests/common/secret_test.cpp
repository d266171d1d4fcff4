// A program of its own, since it replaces operator new to make one allocation fail.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "common/secret.h"

namespace test {
namespace {

std::atomic<bool> next_fails{false};

void* allocate(size_t size, const void* /*caller*/) noexcept {
    if (next_fails.exchange(false)) return nullptr;
    return std::malloc(size > 0 ? size : 1);
}

void release(void* block) noexcept {
    std::free(block);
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
}  // namespace test

#include "support/replaced_new.h"
