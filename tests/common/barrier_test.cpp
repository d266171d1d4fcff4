#include "common/barrier.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <new>
#include <stdexcept>

namespace qx {
namespace {

TEST(Barrier, CountsWhatItCatchesButAFailedAllocation) {
    const size_t before = exceptions_caught();
    EXPECT_EQ(guarded<int>(-1, []() -> int { throw std::out_of_range("at"); }), -1);
    guarded([] { Json::Value("text").asInt(); });
    EXPECT_EQ(exceptions_caught(), before + 2);

    EXPECT_EQ(guarded<int>(-1, []() -> int { throw std::bad_alloc(); }), -1);
    guarded([] { throw std::bad_array_new_length(); });
    EXPECT_EQ(guarded<int>(-1, [] { return 7; }), 7);
    EXPECT_EQ(exceptions_caught(), before + 2);
}

}  // namespace
}  // namespace qx
