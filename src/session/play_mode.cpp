#include "session/play_mode.h"

#include "common/words.h"
#include "platform/qxplay_port.h"

namespace qx {
namespace {

using enum play_mode;

constexpr word<play_mode> play_mode_words[] = {
    {"normal", normal},
    {"pause", play_mode::pause},
    {"2 times slower", slower_2},
    {"4 times slower", slower_4},
    {"8 times slower", slower_8},
    {"16 times slower", slower_16},
    {"2 times faster", faster_2},
    {"4 times faster", faster_4},
    {"8 times faster", faster_8},
    {"16 times faster", faster_16},
    {"single frame", single_frame},
    {"1 times reverse", reverse_1},
    {"2 times reverse", reverse_2},
    {"4 times reverse", reverse_4},
    {"8 times reverse", reverse_8},
    {"16 times reverse", reverse_16},
};

// The speeds that a device streams itself; every other stream has code 0.
constexpr struct {
    uint8_t level;
    play_mode mode;
    uint8_t code;
} device_speeds[] = {
    {1, faster_4, 1},   {1, faster_8, 1},   {1, faster_16, 1},   {2, faster_4, 2},
    {2, faster_8, 4},   {2, faster_16, 5},  {2, reverse_1, 20},  {2, reverse_2, 20},
    {2, reverse_4, 21}, {2, reverse_8, 22}, {2, reverse_16, 23},
};

enum class play_mode_group { device_speed, fast, reverse };

play_mode_group group_of(play_mode moving) {
    if (is_reverse(moving)) return play_mode_group::reverse;
    return moving >= faster_4 ? play_mode_group::fast : play_mode_group::device_speed;
}

}  // namespace

std::optional<play_mode> play_mode_of(json::view request) {
    return code_of(play_mode_words, request["operation type"].text());
}

uint32_t play_mode_to_play_speed(play_mode mode) {
    constexpr play_mode as_fast_forward[] = {normal, faster_2, faster_4, faster_8, faster_16};
    if (is_reverse(mode)) {
        mode = as_fast_forward[static_cast<size_t>(mode) - static_cast<size_t>(reverse_1)];
    }
    return static_cast<uint32_t>(mode);
}

uint8_t stream_speed_code(play_mode mode, stream_speed speed) {
    if (is_still(mode)) return speed.running;
    for (const auto& row : device_speeds) {
        if (row.level == speed.level && row.mode == mode) return row.code;
    }
    return 0;
}

bool play_mode_needs_restart(play_mode next, play_mode current, stream_speed speed) {
    const bool changes_group =
        !is_still(next) && !is_still(current) && group_of(next) != group_of(current);
    return (speed.level != 0 && changes_group) ||
           stream_speed_code(next, speed) != stream_speed_code(current, speed);
}

qx_error_code set_forward_play_mode(uint64_t port, const char* json) {
    if (port == 0) return qx_failed;
    const auto request = json::parse(json);
    if (!request) return qx_parse_json_error;
    const auto mode = play_mode_of(request.root());
    if (!mode || is_reverse(*mode)) return qx_failed;
    QXPlaySetPlayMode(port, play_mode_to_play_speed(*mode), 0);
    return qx_success;
}

}  // namespace qx
