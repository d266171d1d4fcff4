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

gate::trail gate::trail::of_this_thread() noexcept {
    trail current;
    current.innermost_ = innermost_pass;
    return current;
}

bool gate::trail::enters(const gate& through) const noexcept {
    for (const pass* held = innermost_; held; held = held->outer_) {
        if (held->gate_ == &through) return true;
    }
    return false;
}

bool gate::trail::enters_family(const void* family) const noexcept {
    for (const pass* held = innermost_; held; held = held->outer_) {
        if (held->gate_->family_ == family) return true;
    }
    return false;
}

void gate::wait_until_empty() noexcept {
    std::unique_lock lock(count_lock_);
    emptied_.wait(lock, [&] { return inside_ == 0; });
}

bool gate::vigil::wait() noexcept {
    std::unique_lock lock(gate_.count_lock_);
    gate_.emptied_.wait(lock, [&] { return gate_.inside_ == 0 || let_off_; });
    return let_off_;
}

void gate::vigil::let_off() noexcept {
    const std::lock_guard lock(gate_.count_lock_);
    let_off_ = true;
    gate_.emptied_.notify_all();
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
