// How a recording plays, and which changes need a new stream from the device.
#pragma once

#include <optional>

#include "common/json.h"
#include "qx_sdk_wrapper.h"

namespace qx {

// The forward modes have the values that QXPlaySetPlayMode takes.
enum class play_mode : uint32_t {
    normal = 1,
    pause = 3,
    slower_2 = 4,
    slower_4 = 5,
    slower_8 = 6,
    slower_16 = 7,
    faster_2 = 16,
    faster_4 = 17,
    faster_8 = 18,
    faster_16 = 19,
    single_frame = 48,
    reverse_1 = 50,
    reverse_2 = 51,
    reverse_4 = 52,
    reverse_8 = 53,
    reverse_16 = 54,
};

// The mode that "operation type" names.
std::optional<play_mode> play_mode_of(json::view request);

constexpr bool is_reverse(play_mode mode) {
    return mode >= play_mode::reverse_1;
}

// Such a mode keeps the direction and the stream of the one before it.
constexpr bool is_still(play_mode mode) {
    return mode == play_mode::pause || mode == play_mode::single_frame;
}

// QXPlay is told the direction apart from the speed.
uint32_t play_mode_to_play_speed(play_mode mode);

struct stream_speed {
    uint8_t level;    // how far the device itself streams at other speeds: 0, 1 or 2
    uint8_t running;  // the code of the latest stream
};

uint8_t stream_speed_code(play_mode mode, stream_speed speed);
bool play_mode_needs_restart(play_mode next, play_mode current, stream_speed speed);

// For local files and groups, which only play forward.
qx_error_code set_forward_play_mode(uint64_t port, const char* json);

}  // namespace qx
