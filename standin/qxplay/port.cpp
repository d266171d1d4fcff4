/*
 * Simulates play instances, whose states lie on 64 shelves and are changed under the lock of their
 * shelf. Callbacks are posted through play() with a copy of the listener instead of being run
 * under that lock. The frames of a remote playback fill a buffer of five, whose drain asks for
 * more and so paces the sender. A port has to be created first, since an unknown one has no state
 * to change.
 */
#include "qxplay/port.h"

#include <array>

using namespace standin;
using namespace std::chrono_literals;

port_shelf& standin::shelf_of(uint64_t port) {
    auto& shelves = never_destroyed<std::array<port_shelf, 64>>();
    // Ports 1 and 65 both leave 1 when divided by 64, so they share a shelf and its lock.
    return shelves[port % shelves.size()];
}

namespace {

enum : uint32_t { kFileEnded = 11, kPictureShown = 40 };
enum : uint32_t { kPause = 3, kSingleFrame = 48 };

constexpr uint32_t kBufferFrames = 5;
constexpr auto kFrameInterval = 40ms;

void post_message(uint64_t port, const port_state& state, uint32_t code,
                  std::chrono::milliseconds delay = {}) {
    // Without a listener nothing is posted, so one that is set later does not get earlier
    // messages.
    if (!state.messages.function) return;
    play().post(
        port, [to = state.messages, code] { to.function(code, to.user); }, delay);
}

// Plays a full buffer in real time, then asks for more. A drain of frames that were cleared
// meanwhile does nothing, or every seek would add a drain and play faster.
void post_drain(uint64_t port, uint32_t filling) {
    const auto drain = [port, filling](port_state& state) {
        // The number was taken when the buffer became full. If it was 3 and a clear has made it 4,
        // this drain leaves the new filling alone.
        if (state.fillings != filling) return 0;
        if (state.paused) {
            // While paused the buffer stays full and the look is repeated after another 200 ms, so
            // data is asked for once play goes on.
            post_drain(port, filling);
        } else {
            state.waiting_frames = 0;
            post_message(port, state, qx::kPlayWantsData);
        }
        return 0;
    };
    // Five frames of 40 ms make 200 ms. The port is looked up again when the drain runs, so a port
    // that was destroyed by then ends the chain.
    play().post(
        port, [port, drain] { simulate_port(port, drain); }, kBufferFrames * kFrameInterval);
}

uint32_t take_frame(uint64_t port, port_state& state, const void* data, uint32_t length) {
    if (state.kind == qx::play_kind::remote_playback) {
        // A refused frame changes nothing: the sixth is neither counted nor read for its time.
        if (state.waiting_frames == kBufferFrames) return qx::kPlayBufferFull;
        // The step from four to five posts the drain, so one filling gets one drain.
        if (++state.waiting_frames == kBufferFrames) post_drain(port, state.fillings);
        // A recorded frame of the simulated recorder begins with its time.
        if (length >= sizeof state.played_time) {
            std::memcpy(&state.played_time, data, sizeof state.played_time);
        }
    }
    // A clear leaves this count as it is, so a port reports its first picture once and not again
    // after each seek.
    if (state.frames++ == 0) post_message(port, state, kPictureShown);
    state.frame_bytes += length;
    return 0;
}

// The microphone hears silence.
void post_audio(uint64_t port, const port_state& state) {
    // The state is a copy from the start of the talk, so listeners that are set later do not reach
    // it. Each run posts the next one 40 ms on and holds no shelf lock, so a listener may call
    // back into the port.
    const auto capture = [port, state] {
        const uint8_t samples[320] = {};
        if (state.audio.function) state.audio.function(sizeof samples, samples, state.audio.user);
        if (state.levels.function) state.levels.function(0, 0, state.levels.user);
        post_audio(port, state);
    };
    play().post(port, capture, kFrameInterval);
}

int32_t on_member(const call& made, uint64_t member) {
    const int32_t result = on_port(made);
    play().expect_open(made.name, member);
    return result;
}

}  // namespace

uint64_t qx::QXPlayCreatePlayInstance(play_kind kind) {
    const uint64_t port = play().open(request(__func__, kind), [](uint64_t) { return true; });
    // Zero means that no port was opened, so no state may be stored under it.
    if (port == 0) return 0;
    const std::lock_guard lock(shelf_of(port).mutex);
    shelf_of(port).ports[port] = {.kind = kind, .counted_since = std::chrono::steady_clock::now()};
    return port;
}

int32_t qx::QXPlayDestroyPlayInstance(uint64_t port) {
    // The shelf's lock is not held during the close, so a drain that runs meanwhile can still take
    // it.
    const int32_t result = play().close(request(__func__, port), port);
    const std::lock_guard lock(shelf_of(port).mutex);
    shelf_of(port).ports.erase(port);
    return result;
}

int32_t qx::QXPlayStartPlay(uint64_t port) {
    return on_port(request(__func__, port), [&](port_state& state) {
        // For the other kinds the message about the picture waits for the first frame, in
        // take_frame.
        if (state.kind == play_kind::local_file) {
            post_message(port, state, kPictureShown);
            post_message(port, state, kFileEnded, 200ms);
        }
        return 0;
    });
}

int32_t qx::QXPlayStopPlay(uint64_t port) {
    return on_port(request(__func__, port));
}

int32_t qx::QXPlaySetCallbackMessageEx(uint64_t port, play_message_callback on_message,
                                       void* user) {
    return keep(request(__func__, port, on_message, user), &port_state::messages,
                {on_message, user});
}

int32_t qx::QXPlaySetPlayWndEx(uint64_t port, void* window, const play_window_record* record) {
    return on_port(request(__func__, port, window, record));
}

int32_t qx::QXPlaySetCushionRange(uint64_t port, int32_t least, int32_t most) {
    return on_port(request(__func__, port, least, most));
}

int32_t qx::QXPlayRegisterSdkwrapperDrawCallback(uint64_t port, draw_callback on_draw, void* user) {
    return on_port(request(__func__, port, on_draw, user));
}

int32_t qx::QXPlaySetZoomCallback(uint64_t port, const play_zoom_record* record) {
    return on_port(request(__func__, port, record));
}

int32_t qx::QXPlayRegisterPictureCallback(uint64_t port, const play_picture_record* record) {
    return on_port(request(__func__, port, record));
}

int32_t qx::QXPlayRegisterManyCallbacks(uint64_t port, const play_callbacks_record* record) {
    return on_port(request(__func__, port, record));
}

uint32_t qx::QXPlayInputNetFrame(uint64_t port, const void* data, uint32_t length) {
    const auto take = [&](port_state& state) { return take_frame(port, state, data, length); };
    // Without an observer no request is made for the frame, which spares work on a busy path. A
    // closed port then gives 0 and is not noted as a misuse.
    if (!play().observed()) return simulate_port(port, take);
    return on_port(request(__func__, port, data, length).data(data, length), take);
}

int32_t qx::QXPlayClearFrameBuffer(uint64_t port) {
    return on_port(request(__func__, port), [](port_state& state) {
        state.waiting_frames = 0;
        ++state.fillings;
        return 0;
    });
}

int32_t qx::QXPlayClearFlagEx(uint64_t port, int32_t flag) {
    return on_port(request(__func__, port, flag));
}

int32_t qx::QXPlayClearTime(uint64_t port) {
    return keep(request(__func__, port), &port_state::played_time, 0);
}

int32_t qx::QXPlaySetPlayMode(uint64_t port, uint32_t mode, int32_t option) {
    // Any other mode ends the pause, which lets a waiting drain empty the buffer.
    return keep(request(__func__, port, mode, option), &port_state::paused,
                mode == kPause || mode == kSingleFrame);
}

uint64_t qx::QXPlayGetCurPlayedTime(uint64_t port) {
    return on_port(request(__func__, port), [](port_state& state) { return state.played_time; });
}

int32_t qx::QXPlayAddSyncPlayInstance(uint64_t port, uint64_t member) {
    return on_member(request(__func__, port, member), member);
}

int32_t qx::QXPlayDelSyncPlayInstance(uint64_t port, uint64_t member) {
    return on_member(request(__func__, port, member), member);
}

int32_t qx::QXPlayRegisterSetDualCallback(uint64_t port, captured_audio_callback on_audio,
                                          void* user) {
    return keep(request(__func__, port, on_audio, user), &port_state::audio, {on_audio, user});
}

int32_t qx::QXPlayRegisterSetAudioDbCallback(uint64_t port, audio_level_callback on_level,
                                             void* user) {
    return keep(request(__func__, port, on_level, user), &port_state::levels, {on_level, user});
}

int32_t qx::QXPlayStartDualTalk_V1(uint64_t port, const talk_play_request* record) {
    return on_port(request(__func__, port, record), [&](port_state& state) {
        post_audio(port, state);
        return 0;
    });
}

int32_t qx::QXPlaySendDualTalkData(uint64_t port, const void* data, uint32_t length) {
    return on_port(request(__func__, port, data, length).data(data, length));
}

int32_t qx::QXPlayStopDualTalk(uint64_t port) {
    return on_port(request(__func__, port));
}
