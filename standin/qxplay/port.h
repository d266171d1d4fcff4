// A simulated play instance. It decodes nothing: it counts frames and keeps what it is told.
#pragma once

#include "platform/qxplay_file.h"
#include "platform/qxplay_port.h"
#include "qxplay/play.h"

namespace standin {

template <class Function>
struct listener_of {
    Function function;
    void* user;
};

struct port_state {
    qx::play_kind kind;
    listener_of<qx::play_message_callback> messages;
    listener_of<qx::captured_audio_callback> audio;
    listener_of<qx::audio_level_callback> levels;
    listener_of<qx::captured_picture_callback> pictures;

    uint64_t frames;
    uint64_t frame_bytes;
    std::chrono::steady_clock::time_point counted_since;
    uint32_t waiting_frames;
    uint32_t fillings;  // of the buffer; a clear starts a new one, whose drain is its own
    uint64_t played_time;
    bool paused;
    int32_t uploaded_pictures;
    int32_t volume = 50;
};

// The ports are spread over shelves, so that the frames of different streams seldom meet at a lock.
struct port_shelf {
    std::mutex mutex;
    std::map<uint64_t, port_state> ports;
};
port_shelf& shelf_of(uint64_t port);

// The simulation's result for the port's state, or 0. It may post callbacks, but runs none.
template <class Simulation>
auto simulate_port(uint64_t port, Simulation simulation) {
    port_shelf& shelf = shelf_of(port);
    const std::lock_guard lock(shelf.mutex);
    const auto found = shelf.ports.find(port);
    using result = decltype(simulation(found->second));
    return found == shelf.ports.end() ? result() : simulation(found->second);
}

// An operation whose first argument is a port. Using a destroyed one is noted as a misuse, also
// when the observer chooses the result.
template <class Simulation>
auto on_port(const call& made, Simulation simulation) {
    const uint64_t port = made.args[0];
    const auto result = play().answer_with(made, [&] { return simulate_port(port, simulation); });
    play().expect_open(made.name, port);
    return result;
}

inline int32_t on_port(const call& made) {
    return on_port(made, [](port_state&) { return 0; });
}

// The same for an operation that only changes the state.
template <class T>
int32_t keep(const call& made, T port_state::*member, std::type_identity_t<T> value) {
    return on_port(made, [&](port_state& state) {
        state.*member = value;
        return 0;
    });
}

}  // namespace standin
