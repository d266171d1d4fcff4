// What the two stand-ins share: the record of a call, handles, and the threads of their callbacks.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <type_traits>

#include "qx_standin_control.h"

namespace standin {

// Describes a call: `request(__func__, connection, record).text(record->name)`. A pointer to a
// constant struct among the arguments is taken as the request record.
class request : public call {
public:
    template <class... Args>
    explicit request(const char* operation, Args... arguments) {
        name = operation;
        (add(arguments), ...);
    }

    // Plain bytes in the record's place.
    request& data(const void* data, size_t size);

    // Copies what a pointer of the request record leads to.
    template <class T>
    request& target(T* const& member, size_t size) {
        return copy_target(&member, member, size);
    }
    request& text(const char* const& member);

private:
    template <class T>
    void add(T argument) {
        static_assert(sizeof(T) <= sizeof(uint64_t));
        uint64_t word = 0;
        if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            word = static_cast<uint64_t>(argument);
        } else {
            std::memcpy(&word, &argument, sizeof argument);
        }
        args.push_back(word);
        pointers.push_back(std::is_pointer_v<T>);

        using pointee = std::remove_pointer_t<T>;
        if constexpr (std::is_same_v<T, const char*>) {
            texts.push_back(argument ? std::optional<std::string>(argument) : std::nullopt);
        } else if constexpr (std::is_class_v<pointee> && std::is_const_v<pointee>) {
            origin_ = argument;
            data(argument, sizeof(pointee));
        }
    }

    request& copy_target(const void* member, const void* target, size_t size);

    const void* origin_ = nullptr;
};

class library final : public control {
public:
    using job = std::function<void()>;

    // An operation without a handle of its own: the observer's result, else the simulation's.
    int32_t answer(call made, int32_t result);
    template <class Simulation>
    auto answer_with(call made, Simulation simulation) {
        show(made);
        using result = decltype(simulation());
        return made.result ? static_cast<result>(*made.result) : simulation();
    }

    // The same for an operation on a connection, which its thread may have to answer. It gives 0
    // when that thread is busy for too long.
    template <class Simulation>
    auto answer_on(uint64_t connection, call made, Simulation simulation) {
        show(made);
        using result = decltype(simulation());
        result answer{};
        run_on_connection(connection, [&] {
            answer = made.result ? static_cast<result>(*made.result) : simulation();
        });
        return answer;
    }

    // A start. `accept` is given the new handle and may post its callbacks; false refuses.
    uint64_t open(call made, const std::function<bool(uint64_t)>& accept) {
        return open_on(0, std::move(made), accept);
    }
    // The same for a stream or job of a connection, which goes with it.
    uint64_t open_on(uint64_t connection, call made, const std::function<bool(uint64_t)>& accept);

    // A stop. Returns when no callback of the handle runs, but for the caller's own.
    int32_t close(call made, uint64_t handle);

    // The same for a job that also ends with `parent`, and is refused without it. Its caller cannot
    // know whether it still runs, so a stop with any other handle is no misuse.
    uint64_t open_within(uint64_t parent, call made, const std::function<void(uint64_t)>& begin);
    int32_t close_within(uint64_t parent, call made, uint64_t handle);

    bool is_open(uint64_t handle);

    // Whether the handle is open; notes a misuse when it is not.
    bool expect_open(const std::string& operation, uint64_t handle);

    // A callback of the simulation. Those of one handle run one at a time, in the order they fall
    // due, and end with the handle.
    void post(uint64_t handle, job body, std::chrono::milliseconds delay = {});

    // Drops what is posted and ends the threads.
    void shut_down();

    bool simulating() const { return simulating_; }

    // Lets a hot operation skip describing its call.
    bool observed() const { return observed_; }

    void choose(const model& chosen) override;
    void observe(std::function<void(call&)> observer) override;
    void simulate(bool on) override { simulating_ = on; }
    bool send(uint64_t handle, const job& body) override;
    bool send_later(uint64_t handle, job body) override;
    std::future<uint64_t> flood(uint64_t handle, size_t senders,
                                std::function<bool()> body) override;
    std::vector<std::string> open_handles() override;
    std::vector<std::string> take_misuses() override;

private:
    using clock = std::chrono::steady_clock;

    struct open_handle {
        std::string operation;
        std::list<std::thread::id> in_callback;
        bool busy = false;  // with a posted callback
    };

    // A call or callback that waits for a connection's thread.
    struct awaited {
        bool begun = false, done = false, dropped = false;
        std::condition_variable changed;
    };

    struct posted {
        uint64_t handle;  // 0 for a call, or for a callback of a start that refused
        job body;
        awaited* waiter = nullptr;
    };

    // The thread of a connection, which serves the handles opened on it.
    struct strand {
        std::multimap<clock::time_point, posted> jobs;
        std::condition_variable changed;
        std::thread::id thread;
        size_t handles = 0;
        bool ended = false;
    };

    // The callbacks that a start posts while it runs, where the model does not let them go at once.
    struct collected {
        uint64_t handle;
        std::vector<std::pair<std::chrono::milliseconds, job>> jobs;
    };

    void show(call& made);
    void release(uint64_t handle);
    void release_children(uint64_t parent);
    void run_callback(std::unique_lock<std::mutex>& lock, open_handle& handle, const job& body);
    void work();

    // Runs `effect` on the connection's thread, unless there is none or it is this one. False when
    // that thread did not take it up within the model's patience, and it did not run.
    bool run_on_connection(uint64_t connection, const job& effect);
    // The strands are guarded by the mutex: the caller holds it.
    // Joins a new handle to the thread of `connection`, or of its own when that is 0.
    void attach(uint64_t handle, uint64_t connection);
    void detach(uint64_t handle);
    void end_strand(strand& on);
    static void drop(const posted& job);
    void start_workers();
    std::shared_ptr<strand> strand_of(uint64_t handle);
    void serve(const std::shared_ptr<strand>& on);
    // Queues on the handle's strand and waits; false when the handle closed first.
    bool send_on(std::unique_lock<std::mutex>& lock, strand& on, uint64_t handle, const job& body);
    // Runs the body as a callback of the handle on this thread, or on its strand.
    bool send_here(uint64_t handle, const job& body);

    // Where the model holds back what the start that this thread runs posts.
    static thread_local collected* collecting_;

    std::mutex mutex_;
    std::condition_variable callback_ended_;
    std::condition_variable work_changed_;
    std::shared_ptr<const std::function<void(call&)>> observer_;
    std::atomic<bool> observed_{false};
    std::atomic<bool> simulating_{true};
    model model_;
    std::map<uint64_t, std::shared_ptr<open_handle>> handles_;
    std::map<uint64_t, uint64_t> parents_;                 // of the open handles that have one
    std::map<uint64_t, std::shared_ptr<strand>> strands_;  // of the open handles, by handle
    std::set<uint64_t> refused_;  // the starts that refused, which the late model still sends
    uint64_t last_handle_ = 1000;
    std::multimap<clock::time_point, posted> queue_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
    std::vector<std::string> misuses_;
};

// State that threads of the stand-in may still use while the process exits.
template <class T>
T& never_destroyed() {
    static T& instance = *new T;
    return instance;
}

}  // namespace standin
