#pragma once

#include <atomic>

namespace qx {

// Leave to replace a session's stream or a group's members, which one thread has at a time. Another
// is refused rather than kept waiting, since the holder may be waiting for its callback to end.
class [[nodiscard]] claim {
public:
    explicit claim(std::atomic<bool>& taken) noexcept
        : taken_(taken.exchange(true) ? nullptr : &taken) {}
    ~claim() {
        if (taken_) *taken_ = false;
    }
    claim(const claim&) = delete;
    claim& operator=(const claim&) = delete;

    explicit operator bool() const noexcept { return taken_ != nullptr; }

private:
    std::atomic<bool>* const taken_;
};

}  // namespace qx
