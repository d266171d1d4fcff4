// How an object that other threads call into is stopped.
//
// Callbacks and controls pass the object's gate. A stop on a thread of the application closes it,
// waits until everybody has left and only then releases the object's handles, so the teardown has
// the object to itself and nothing is delivered after it. A stop on a thread of QXNet or QXPlay,
// inside a callback, waits for nobody, since whoever is inside may be waiting for it, inside those
// libraries too: it closes the gate, and the last to leave releases the handles. From inside one of
// the object's own callbacks it releases them at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/barrier.h"
#include "platform/system.h"

namespace qx {

// The teardowns of one family that have begun and are not over, whoever runs them or has yet to: a
// thread of the application that must outlast them all waits for them.
class teardowns {
public:
    void add() noexcept;
    void done() noexcept;
    void wait() noexcept;

private:
    std::mutex lock_;
    std::condition_variable ended_;
    int count_ = 0;
};

class gate {
public:
    // The gates of one device, its logins' and its sessions', have its teardowns as their family.
    explicit gate(teardowns* family = nullptr) noexcept : family_(family) {}

    // Whether this thread runs a callback of QXNet or QXPlay, or is inside a gate, where whoever
    // closes it may be waiting for this very thread: then it must not wait for others.
    static bool on_callback_thread() noexcept;
    class [[nodiscard]] callback_scope {
    public:
        callback_scope() noexcept;
        ~callback_scope();
        callback_scope(const callback_scope&) = delete;
        callback_scope& operator=(const callback_scope&) = delete;
    };

    // Being inside. False, without waiting, once the gate is closed.
    class [[nodiscard]] pass {
    public:
        explicit pass(gate& through) noexcept;
        ~pass();
        pass(const pass&) = delete;
        pass& operator=(const pass&) = delete;

        explicit operator bool() const noexcept { return gate_ != nullptr; }

    private:
        friend class gate;

        gate* gate_ = nullptr;
        const pass* outer_ = nullptr;
    };

    // The gates that a thread is inside. Any thread may ask, until that one has left one of them.
    class trail {
    public:
        static trail of_this_thread() noexcept;
        bool enters(const gate& through) const noexcept;
        bool enters_family(const teardowns* family) const noexcept;

    private:
        const pass* innermost_ = nullptr;
    };

    // For deliveries that must reach the application one at a time. Re-entrant.
    class [[nodiscard]] turn {
    public:
        explicit turn(gate& at) noexcept : gate_(at) { gate_.take_turn(); }
        ~turn() { gate_.give_turn(); }
        turn(const turn&) = delete;
        turn& operator=(const turn&) = delete;

    private:
        gate& gate_;
    };

    bool is_open() const noexcept { return open_; }
    // Whether a `close` has run its teardown, or is running it.
    bool is_closed() const noexcept { return torn_down_; }
    // Once a `close` has been called, until its teardown is over, whoever runs it.
    void await_teardown() noexcept { wait_until_torn_down(); }

    // Lets nobody in any more, and leaves the rest to `close`.
    void shut() noexcept { open_ = false; }

    // The first caller has the teardown run. On a thread of the application, later ones return
    // when it is over; in a callback, every caller returns at once. The teardown must hold no
    // reference to its caller's frame, since it may run after that has returned.
    template <class Teardown>
    void close(Teardown&& teardown) noexcept {
        shut();
        const bool inside = trail::of_this_thread().enters(*this);
        const bool waits = !inside && !on_callback_thread();
        std::unique_lock closing(closing_lock_, std::defer_lock);
        if (waits) {
            closing.lock();
        } else if (!closing.try_lock()) {
            return;  // Whoever is closing may be waiting for this very thread.
        }
        const bool first = !torn_down_.exchange(true);
        if (first && family_) family_->add();  // done when the teardown is over
        if (waits) {
            wait_until_empty();
            first ? tear_down(teardown) : wait_until_torn_down();
        } else if (first && (inside || !leave_to_last(teardown))) {
            tear_down(teardown);
        }
    }

    // Shuts the gate for a thread that waits until nobody is inside. A callback inside may be
    // waiting for that very thread; whoever knows lets the waiter off.
    class [[nodiscard]] vigil {
    public:
        explicit vigil(gate& at) noexcept : gate_(at) { gate_.shut(); }
        vigil(const vigil&) = delete;
        vigil& operator=(const vigil&) = delete;

        // False once nobody is inside; true when let off, before or during the wait.
        bool wait() noexcept;
        void let_off() noexcept;

    private:
        gate& gate_;
        bool let_off_ = false;  // guarded by the gate's count lock
    };

    // While a start of QXNet runs, its object's first callbacks may come inside it, and QXNet may
    // wait for them there, on the starting thread, which may itself be in a callback. What such a
    // callback would do that can wait for callbacks of other handles, it leaves to the start,
    // which runs it once QXNet has returned, as that callback would have: inside no gate and
    // waiting for nobody. False when this thread is in no such callback.
    static bool leave_to_start(std::function<void()>& work) noexcept;
    class [[nodiscard]] start_scope {
    public:
        explicit start_scope(gate& at) noexcept;
        ~start_scope();
        start_scope(const start_scope&) = delete;
        start_scope& operator=(const start_scope&) = delete;

    private:
        gate& gate_;
    };

    // For a call that waits for the object's callbacks: those may be waiting for the turn that this
    // thread holds when the application has called back in from a delivery.
    template <class Wait>
    void without_turn(Wait&& wait) noexcept {
        const int turns = turns_of_this_thread();
        for (int i = 0; i < turns; ++i) give_turn();
        guarded(wait);
        for (int i = 0; i < turns; ++i) take_turn();
    }

private:
    void wait_until_empty() noexcept;
    void wait_until_torn_down() noexcept;
    template <class Teardown>
    void tear_down(Teardown& teardown) noexcept {
        teardowns* const family = family_;  // the gate may be gone once the teardown is over
        guarded(teardown);
        finish_teardown();
        if (family) family->done();
    }
    void finish_teardown() noexcept;
    // False when nobody is inside, or the teardown cannot be kept: then the caller runs it.
    template <class Teardown>
    bool leave_to_last(Teardown& teardown) noexcept {
        const std::lock_guard lock(count_lock_);
        if (inside_ == 0) return false;
        return guarded<bool>(false, [&] { return (left_to_last_ = teardown) != nullptr; });
    }
    void take_turn() noexcept;
    void give_turn() noexcept;
    int turns_of_this_thread() const noexcept;

    teardowns* const family_;
    std::atomic<bool> open_{true};
    recursive_lock closing_lock_;
    std::atomic<bool> torn_down_{false};

    std::mutex count_lock_;
    std::condition_variable emptied_;
    int inside_ = 0;
    std::function<void()> left_to_last_;  // what the last to leave runs
    bool teardown_over_ = false;
    int starts_ = 0;                                  // under way
    std::vector<std::function<void()>> after_start_;  // what their callbacks left to them

    recursive_lock turn_lock_;
    std::atomic<std::thread::id> turn_holder_{};
    int turn_depth_ = 0;
};

// Owns a handle of QXNet whose callbacks pass a gate. Whichever threads race to release it, it is
// stopped once.
class net_handle {
public:
    // `stop` is given the handle word, by address or by value as its operation wants it.
    net_handle(gate& callbacks, std::function<void(uint64_t&)> stop)
        : gate_(callbacks), stop_(std::move(stop)) {}
    ~net_handle() { release(); }
    net_handle(const net_handle&) = delete;
    net_handle& operator=(const net_handle&) = delete;

    uint64_t get() const noexcept { return word_; }
    explicit operator bool() const noexcept { return get() != 0; }

    // Takes a start's result; false for a refusal. A handle that comes after the gate has closed is
    // stopped at once, and so is one that this replaces.
    bool adopt(uint64_t handle) noexcept;

    // The same for a start made inside the gate, where stopping a late handle could wait for the
    // very callback that is closing. It is left to the teardown or else to the destructor.
    bool keep(uint64_t handle) noexcept {
        stop(word_.exchange(handle));
        return handle != 0;
    }

    // False when there was nothing to stop.
    bool release() noexcept { return stop(word_.exchange(0)); }

private:
    bool stop(uint64_t word) noexcept;

    gate& gate_;
    std::function<void(uint64_t&)> stop_;
    std::atomic<uint64_t> word_{0};
};

namespace detail {
struct user_cell;
}

// An object whose callbacks QXNet and QXPlay make. It is always owned by a shared_ptr.
//
// They name it by its user value, a number that names it while it lives and never another, since
// QXNet may call back after the object has gone: a start that it refuses, and so never stops, may
// still deliver what it had begun. Such a callback finds nothing.
class callback_target : public std::enable_shared_from_this<callback_target> {
public:
    gate& entrance() noexcept { return gate_; }
    const gate& entrance() const noexcept { return gate_; }
    bool is_open() const noexcept { return gate_.is_open(); }

    // The user value to give with its callbacks; never null. Not from a constructor, since it
    // names the object through its owner.
    void* user_value();

    // Runs a start of QXNet that is given the user value, and gives its result, the handle. Until
    // it returns, and for good once a start has been refused, the callbacks hold the object while
    // they run, since one that no stop will end may come while it goes.
    template <class Start>
    uint64_t starting(Start start) {
        detail::user_cell& cell = begin_start();
        uint64_t handle = 0;
        const at_exit settle([&] { end_start(cell, handle != 0); });
        const gate::start_scope under_way(gate_);
        // QXNet may wait for the first callbacks, which may want the turn that a delivery holds.
        gate_.without_turn([&] { handle = start(); });
        return handle;
    }

protected:
    explicit callback_target(teardowns* family = nullptr) noexcept : gate_(family) {}
    ~callback_target();

private:
    detail::user_cell& begin_start();
    static void end_start(detail::user_cell& cell, bool accepted) noexcept;

    gate gate_;
    std::atomic<uint64_t> name_{0};
};

namespace detail {

// What a user value names. Cells are never freed, and one is named anew each time it is reused.
// Plain data that is zero to begin with, so that the table costs nothing until used and needs no
// destructor at exit, when QXNet's threads may still call back. Its words are read and written as
// atomics, through std::atomic_ref.
struct alignas(64) user_cell {
    static constexpr uint32_t kRefused = 1U << 31;

    uint64_t name;          // 0 while free
    uint64_t settled_name;  // the name while no start is under way and none was refused, else 0
    callback_target* target;
    uint32_t busy;  // a spin lock of what follows
    // The starts under way, and kRefused once one has been refused.
    uint32_t unsettled;
    uint32_t generation;  // guarded by the pool instead
    bool has_owner;
    alignas(
        std::weak_ptr<callback_target>) unsigned char owner[sizeof(std::weak_ptr<callback_target>)];

    std::weak_ptr<callback_target>& owner_ptr() noexcept {
        return *std::launder(reinterpret_cast<std::weak_ptr<callback_target>*>(owner));
    }
};
static_assert(std::is_trivially_default_constructible_v<user_cell> &&
              std::is_trivially_destructible_v<user_cell>);

inline uint64_t load_word(uint64_t& word,
                          std::memory_order order = std::memory_order_acquire) noexcept {
    return std::atomic_ref<uint64_t>(word).load(order);
}

// More than a process needs at once: each device has a login and at most a few hundred sessions.
inline constexpr size_t kUserCells = size_t{1} << 18;
extern user_cell user_cells[kUserCells];

inline user_cell* cell_of(uintptr_t name) noexcept {
    const size_t index = static_cast<uint32_t>(name) - size_t{1};
    return index < kUserCells ? &user_cells[index] : nullptr;
}

// The target while its starts have settled, else null.
inline callback_target* settled_target(void* user) noexcept {
    const auto name = reinterpret_cast<uintptr_t>(user);
    user_cell* cell = cell_of(name);
    return cell && load_word(cell->settled_name) == name ? cell->target : nullptr;
}

// Null once the target has gone.
std::shared_ptr<callback_target> find_target(void* user) noexcept;

template <auto Method, int Refusal>
struct callbacks_of;

template <class Target, class Result, class... Args, Result (Target::*Method)(Args...), int Refusal>
struct callbacks_of<Method, Refusal> {
    static Result direct(Args... args, void* user) noexcept {
        const auto call = [&] { return (static_cast<Target*>(user)->*Method)(args...); };
        if (!user) return static_cast<Result>(Refusal);
        if constexpr (std::is_void_v<Result>) {
            guarded(call);
        } else {
            return guarded<Result>(Refusal, call);
        }
    }

    static Result gated(Args... args, void* user) noexcept {
        const gate::callback_scope scope;
        // The application may end the target from inside the call.
        const std::shared_ptr<callback_target> target = find_target(user);
        if (!target) return static_cast<Result>(Refusal);
        const gate::pass pass(target->entrance());
        return direct(args..., pass ? static_cast<Target*>(target.get()) : nullptr);
    }

    // No lock and no count once the target's starts have settled: then only a stop that waits for
    // these callbacks ends it. While a start is under way or after a refusal, no stop waits for
    // them, and `Unsettled` runs inside the gate.
    template <auto Unsettled>
    static Result framed(Args... args, void* user) noexcept {
        if (callback_target* settled = settled_target(user)) {
            return direct(args..., static_cast<Target*>(settled));
        }
        return unsettled<Unsettled>(args..., user);
    }

private:
    template <auto Unsettled>
    QX_NOINLINE static Result unsettled(Args... args, void* user) noexcept {
        return callbacks_of<Unsettled, Refusal>::gated(args..., user);
    }
};

}  // namespace detail

// A member function of a callback_target as a C callback whose last argument is the object's user
// value. It runs inside the barrier and the gate; `Refusal` is its result when it does not run or
// throws.
template <auto Method, int Refusal = 0>
inline constexpr auto relay = &detail::callbacks_of<Method, Refusal>::gated;

// The same inside the barrier alone, for frames, which take no lock and pass no gate; those that
// come while a start is under way or after a refusal run `Unsettled`, inside the gate.
template <auto Method, int Refusal = 0, auto Unsettled = Method>
inline constexpr auto frame_relay =
    &detail::callbacks_of<Method, Refusal>::template framed<Unsettled>;

// A member function of any object as a C callback whose last argument is the object's address, for
// callbacks that run inside the call that was given them.
template <auto Method, int Refusal = 0>
inline constexpr auto direct_relay = &detail::callbacks_of<Method, Refusal>::direct;

}  // namespace qx
