#pragma once

#include <mutex>

#include "platform/system.h"

namespace qx {

// A value that can only be reached under its lock.
template <class T>
class synchronized {
public:
    class [[nodiscard]] access {
    public:
        explicit access(synchronized& owner) : lock_(owner.lock_), value_(owner.value_) {}
        T* operator->() const noexcept { return &value_; }
        T& operator*() const noexcept { return value_; }

    private:
        std::lock_guard<recursive_lock> lock_;
        T& value_;
    };

    access lock() { return access(*this); }

private:
    recursive_lock lock_;
    T value_{};
};

}  // namespace qx
