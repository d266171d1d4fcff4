#include "common/gate.h"

namespace qx {
namespace {

// The passes that this thread holds, innermost first.
thread_local const gate::pass* innermost_pass = nullptr;

}  // namespace

gate::pass::pass(gate& through) noexcept {
    const std::lock_guard lock(through.count_lock_);
    if (!through.open_) return;
    ++through.inside_;
    gate_ = &through;
    outer_ = std::exchange(innermost_pass, this);
}

gate::pass::~pass() {
    if (!gate_) return;
    innermost_pass = outer_;
    const std::lock_guard lock(gate_->count_lock_);
    if (--gate_->inside_ == 0 && !gate_->open_) gate_->emptied_.notify_all();
}

bool gate::any_entered_by_this_thread() noexcept {
    return innermost_pass != nullptr;
}

bool gate::entered_by_this_thread() const noexcept {
    for (const pass* held = innermost_pass; held; held = held->outer_) {
        if (held->gate_ == this) return true;
    }
    return false;
}

void gate::wait_until_empty() noexcept {
    std::unique_lock lock(count_lock_);
    emptied_.wait(lock, [&] { return inside_ == 0; });
}

void gate::take_turn() noexcept {
    turn_lock_.lock();
    turn_holder_ = std::this_thread::get_id();
    ++turn_depth_;
}

void gate::give_turn() noexcept {
    if (--turn_depth_ == 0) turn_holder_ = std::thread::id();
    turn_lock_.unlock();
}

int gate::turns_of_this_thread() const noexcept {
    return turn_holder_ == std::this_thread::get_id() ? turn_depth_ : 0;
}

bool net_handle::adopt(uint64_t handle) noexcept {
    stop(word_.exchange(handle));
    if (!gate_.is_open()) release();
    return handle != 0;
}

bool net_handle::stop(uint64_t word) noexcept {
    if (word == 0) return false;
    gate_.without_turn([&] { stop_(word); });
    return true;
}

}  // namespace qx
