// No exception may reach the application, QXNet or QXPlay: every export, callback and thread body
// runs inside `guarded`.
#pragma once

#include <type_traits>
#include <utility>

namespace qx {

// The body's result, or `failure` when it throws.
template <class Result, class Body>
Result guarded(std::type_identity_t<Result> failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

template <class Body>
void guarded(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        // Nobody is there to be told.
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
