// How a test watches and steers the stand-ins. The wrapper knows nothing of this.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#ifndef QX_IMPORTED_MARK
#define QX_IMPORTED_MARK
#endif

namespace standin {

using bytes = std::vector<uint8_t>;

// One call of an operation, with copies of everything it was given.
struct call {
    std::string name;
    // Every argument in order: integers widened, pointers as addresses, floats as their bits.
    std::vector<uint64_t> args;
    // Which of them are pointers, whose addresses change from run to run.
    std::vector<bool> pointers;
    // The arguments that are texts, in order; nothing for a null pointer.
    std::vector<std::optional<std::string>> texts;
    // The request record, or the data of a call that carries plain bytes.
    bytes record;
    // What the record's pointers lead to, by their offsets. Texts come without their terminator.
    std::map<size_t, bytes> targets;
    // The handle that a start opens or a stop closes.
    uint64_t handle = 0;
    // Set by the observer, it is the operation's result and nothing is simulated. For a start, 0
    // refuses and any other value accepts.
    std::optional<int64_t> result;

    template <class T>
    T arg(size_t index) const {
        T value;
        std::memcpy(&value, &args.at(index), sizeof value);
        return value;
    }

    template <class T>
    T field(size_t offset) const {
        T value;
        std::memcpy(&value, &record.at(offset + sizeof value - 1) - (sizeof value - 1),
                    sizeof value);
        return value;
    }

    std::optional<std::string> text_at(size_t offset) const {
        const auto target = targets.find(offset);
        if (target == targets.end()) return std::nullopt;
        return std::string(target->second.begin(), target->second.end());
    }
};

// How the stand-in QXNet behaves, within what its description allows. Every test begins with the
// default.
struct model {
    enum class threads {
        own,  // each callback on a thread of its own, several of a connection at once
        // One thread for each connection runs its callbacks and those of its streams and jobs, and
        // also answers the calls made on the connection from other threads, which wait for it.
        per_connection,
    };
    // What becomes of the callbacks that a start sends.
    enum class start_callbacks {
        as_due,  // they come when they fall due, which may be before the start has returned
        // They come after the start has returned, and so do those of a start that then refused,
        // with the user value that it was given. Such a start may still be sent callbacks.
        late,
        inside,  // the start waits for them, on other threads, and then returns or refuses
        inside_on_caller,  // the same, on the caller's thread
    };

    threads callbacks_on = threads::own;
    start_callbacks start = start_callbacks::as_due;
    // How long a call waits for its connection's thread, which may be busy, before it fails.
    std::chrono::milliseconds patience{4000};
};

class control {
public:
    // The behaviour of the calls and callbacks that come from now on.
    virtual void choose(const model& chosen) = 0;

    // The observer sees each call on the caller's thread, before the call takes effect. It may
    // block, send callbacks and choose the result.
    virtual void observe(std::function<void(call&)> observer) = 0;

    // Off, the stand-in still answers calls but sends no callback of its own accord.
    virtual void simulate(bool on) = 0;

    // Runs `body` as a callback of the handle, on a thread of its own, or on the connection's, and
    // waits for it. False, with nothing run, when the handle is not open. On that thread itself it
    // runs at once.
    virtual bool send(uint64_t handle, const std::function<void()>& body) = 0;

    // The same without waiting: the body comes after the callbacks of the handle that are due.
    virtual bool send_later(uint64_t handle, std::function<void()> body) = 0;

    // Runs `body` as callbacks of the handle from `senders` threads at once, each as fast as it
    // can, until the body answers false or the handle closes; under one thread per connection, the
    // senders' callbacks take turns on that thread. The future gives how many ran.
    virtual std::future<uint64_t> flood(uint64_t handle, size_t senders,
                                        std::function<bool()> body) = 0;

    // The operations whose handles are still open.
    virtual std::vector<std::string> open_handles() = 0;

    // The operations that were given a handle after its release; reading forgets them.
    virtual std::vector<std::string> take_misuses() = 0;

protected:
    ~control() = default;
};

extern "C" QX_IMPORTED_MARK control* QXNetStandIn();
extern "C" QX_IMPORTED_MARK control* QXPlayStandIn();

}  // namespace standin
