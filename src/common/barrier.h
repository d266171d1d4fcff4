// No exception may reach the application, QXNet or QXPlay: every export, callback and thread body
// runs inside `guarded`.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace qx {

namespace detail {
inline std::atomic<size_t> caught_exceptions{0};
}

// How many exceptions the barrier has caught, failed allocations aside. Each is a fault that a
// failure value hid, for the tests and fuzzers to find.
inline size_t exceptions_caught() noexcept {
    return detail::caught_exceptions.load(std::memory_order_relaxed);
}

// For a `catch (...)` that ends a call: counts what it caught. Rethrowing allocates nothing.
inline void count_caught_exception() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        // Expected wherever memory runs out.
    } catch (...) {
        detail::caught_exceptions.fetch_add(1, std::memory_order_relaxed);
    }
}

// The body's result, or `failure` when it throws.
template <class Result, class Body>
Result guarded(std::type_identity_t<Result> failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        count_caught_exception();
        return failure;
    }
}

template <class Body>
void guarded(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        count_caught_exception();  // nobody else is there to be told
    }
}

// Runs an action when the scope is left, by an exception too.
template <class Action>
class [[nodiscard]] at_exit {
public:
    explicit at_exit(Action action) noexcept : action_(std::move(action)) {}
    ~at_exit() { guarded(action_); }
    at_exit(const at_exit&) = delete;
    at_exit& operator=(const at_exit&) = delete;

private:
    Action action_;
};

}  // namespace qx
