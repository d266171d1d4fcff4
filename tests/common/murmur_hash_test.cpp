#include "common/murmur_hash.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(MurmurHash, GivesThePublishedValues) {
    using namespace std::string_view_literals;
    const std::tuple<std::string_view, uint32_t, uint32_t> vectors[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7},
        {"", 0xFFFFFFFF, 0x81F16F39},
        {"\0\0\0\0"sv, 0, 0x2362F9DE},
        {"\x21\x43\x65\x87", 0x5082EDEE, 0x2362F9DE},
        {"\x21\x43\x65", 0, 0x7E4A8634},
        {"Hello, world!", 0x9747B28C, 0x24884CBA},
        {"The quick brown fox jumps over the lazy dog", 0x9747B28C, 0x2FA826CD},
    };
    for (const auto& [key, seed, hash] : vectors) {
        EXPECT_EQ(murmur_hash3(as_bytes(key), seed), hash) << key;
    }
}

}  // namespace
}  // namespace qx
