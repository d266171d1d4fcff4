// A frame's way from QXNet's callback into QXPlay, in a preview and in a remote playback.
#include <optional>
#include <utility>

#include "frame_sink.h"
#include "platform/qxnet_stream.h"
#include "platform/qxplay_port.h"
#include "rig.h"

namespace bench {
namespace {

constexpr uint32_t kFrameSize = 16 << 10;

// Where QXNet sends a stream's frames.
struct outlet {
    // Takes its type from QXNet's own record, so it follows any change to the callback there.
    decltype(qx::preview_net_record::on_data) on_data;
    void* user;

    void send(const byte_buffer& frame) const { on_data(frame.data(), kFrameSize, user); }
};

// The baseline's callback. It gets the address of the port, not its value, so an outlet can be
// made before the port is known.
void forward(const void* data, uint32_t length, void* port) {
    qx::QXPlayInputNetFrame(*static_cast<const uint64_t*>(port), data, length);
}

// The baseline's user pointer is the address of port in this same object, so a stream must not be
// moved or copied once it has started.
struct stream {
    outlet library;
    outlet baseline;
    uint64_t port;
};

// The streams of one device, since those have the most to share.
struct previews {
    // The vector gets its full size at once and does not grow afterwards, which keeps the
    // addresses inside the streams valid.
    explicit previews(size_t count) : streams(count) {
        for (size_t channel = 0; channel < count; ++channel) start(channel, streams[channel]);
    }

    // Starts a preview and takes the library's callback from the call that it makes to QXNet. One
    // frame through it then reveals the port, which the baseline needs to do the same job.
    void start(size_t channel, stream& started) const {
        const std::string json = R"({"channel": )" + std::to_string(channel) + "}";
        const preview_start_record record{device.handle(), json.c_str()};
        const standin::call made =
            call_during("QXNetStartPreviewV1", [&] { qx_start_preview(&record); });
        const auto request = made.field<qx::preview_net_record>(0);
        started.library = {request.on_data, request.user};
        started.baseline = {forward, &started.port};

        started.library.send(frame);
        // Clears the record of the last frame, so the comparison below sees what the baseline sent
        // and not what the library left.
        const played_frame played = std::exchange(last_frame, {});
        started.port = played.port;
        started.baseline.send(frame);
        // Equality includes the data pointer, so the library has to pass on the very buffer that
        // it was given and not a copy.
        require(played.port != 0 && last_frame == played,
                "the frame did not arrive as it was sent");
    }

    const recorder device{16};
    const byte_buffer frame = noise(kFrameSize);
    std::vector<stream> streams;
};

void preview_frame(benchmark::State& state, outlet stream::*side) {
    // The threads wait for each other where the loop begins and where it ends.
    static std::optional<previews> running;
    // The other threads touch the streams only inside the loop, so they find them ready. Each
    // thread uses the stream of its own index, and so there are as many streams as threads.
    if (state.thread_index() == 0) running.emplace(state.threads());
    // Read after the set-up, whose allocations therefore do not count.
    const uint64_t before = allocations_of_this_thread();
    for (auto _ : state) (running->streams[state.thread_index()].*side).send(running->frame);
    const uint64_t allocated = allocations_of_this_thread() - before;
    // A total for the whole run, not per frame, and the library adds up the counters of all
    // threads. A single allocation among all the frames is enough to miss the target of 0.
    state.counters["allocations"] = static_cast<double>(allocated);
    if (state.thread_index() == 0) running.reset();
}

BENCHMARK_CAPTURE(preview_frame, library, &stream::library)->Threads(1)->Threads(8);
BENCHMARK_CAPTURE(preview_frame, baseline, &stream::baseline)->Threads(1)->Threads(8);

// A recorded stream answers each frame, so that QXNet can hold the stream back.
struct playback_outlet {
    decltype(qx::record_play_request::on_data) on_data;
    void* user;

    int32_t send(const byte_buffer& frame) const { return on_data(frame.data(), kFrameSize, user); }
};

// Answers 1 for a frame taken, the answer that playback's constructor requires of the library too.
int32_t forward_taken(const void* data, uint32_t length, void* port) {
    forward(data, length, port);
    return 1;
}

// The same arrangement as a preview stream, with a session that has to be stopped. Copying is
// ruled out because the copy's baseline would still point to the port of the original.
struct playback {
    playback() {
        const remote_playback_start_record record{device.handle(), R"({"channel": 0})"};
        const standin::call made = call_during(
            "QXNetStartRecordPlayV2", [&] { session = qx_start_remote_playback(&record); });
        const auto request = made.field<qx::record_play_request>(0);
        library = {request.on_data, request.user};
        // The port is still 0 here. It is read at each call, and the first baseline frame is sent
        // after it has been set.
        baseline = {forward_taken, &port};

        require(library.send(frame) == 1, "the frame was not taken");
        const played_frame played = std::exchange(last_frame, {});
        port = played.port;
        require(baseline.send(frame) == 1 && played.port != 0 && last_frame == played,
                "the frame did not arrive as it was sent");
    }
    // Runs before the members are destroyed, so the device is still logged in when its session
    // stops.
    ~playback() { qx_stop_playback(session); }
    playback(const playback&) = delete;
    playback& operator=(const playback&) = delete;

    const recorder device{1};
    const byte_buffer frame = noise(kFrameSize);
    session_handle session = nullptr;
    playback_outlet library;
    playback_outlet baseline;
    uint64_t port = 0;
};

void playback_frame(benchmark::State& state, playback_outlet playback::*side) {
    const playback running;
    const playback_outlet& outlet = running.*side;
    const uint64_t before = allocations_of_this_thread();
    // Keeps the compiler from dropping the answer, which nothing else uses.
    for (auto _ : state) benchmark::DoNotOptimize(outlet.send(running.frame));
    const uint64_t allocated = allocations_of_this_thread() - before;
    state.counters["allocations"] = static_cast<double>(allocated);
}

BENCHMARK_CAPTURE(playback_frame, library, &playback::library);
BENCHMARK_CAPTURE(playback_frame, baseline, &playback::baseline);

}  // namespace
}  // namespace bench
