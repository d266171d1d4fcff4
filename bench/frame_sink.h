#pragma once

#include <cstdint>

namespace bench {

struct played_frame {
    uint64_t port;
    const void* data;
    uint32_t length;

    bool operator==(const played_frame&) const = default;
};

// What this thread gave QXPlay last.
extern thread_local played_frame last_frame;

}  // namespace bench
