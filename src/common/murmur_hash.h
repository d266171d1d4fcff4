#pragma once

#include "common/bytes.h"

namespace qx {

// MurmurHash3_x86_32.
inline uint32_t murmur_hash3(byte_view key, uint32_t seed) noexcept {
    const auto scrambled = [](byte_view block) {
        return std::rotl(load<uint32_t>(block) * 0xCC9E2D51U, 15) * 0x1B873593U;
    };
    uint32_t hash = seed;
    byte_cursor blocks(key);
    while (const auto block = blocks.take(4)) {
        hash = std::rotl(hash ^ scrambled(*block), 13) * 5 + 0xE6546B64U;
    }
    hash ^= scrambled(blocks.rest()) ^ static_cast<uint32_t>(key.size());
    hash = (hash ^ hash >> 16) * 0x85EBCA6BU;
    hash = (hash ^ hash >> 13) * 0xC2B2AE35U;
    return hash ^ hash >> 16;
}

}  // namespace qx
