#pragma once

#include <atomic>

#include "platform/qxplay_port.h"

namespace qx {

// Owns a play instance of QXPlay. Whichever threads race to release it, it is destroyed once.
//
// A port usually goes with its session's stop, when the gate is empty. One that goes sooner is
// withdrawn first, which refuses new uses, and released once it is abandoned. Nobody waits for a
// use to end: the waiter could be the very callback that the user is waiting for.
class port_handle {
public:
    using operation = int32_t (*)(uint64_t port);

    // Keeps the port from being abandoned. False when there is none or it is withdrawn.
    class [[nodiscard]] use {
    public:
        explicit use(port_handle& handle) noexcept : handle_(handle) {
            uint32_t uses = handle.uses_;
            do {
                if (uses & kWithdrawn) return;
            } while (!handle.uses_.compare_exchange_weak(uses, uses + 1));
            port_ = handle.get();
            if (port_ == 0) --handle.uses_;
        }
        ~use() {
            if (port_ != 0) --handle_.uses_;
        }
        use(const use&) = delete;
        use& operator=(const use&) = delete;

        uint64_t get() const noexcept { return port_; }
        explicit operator bool() const noexcept { return port_ != 0; }

    private:
        port_handle& handle_;
        uint64_t port_ = 0;
    };

    port_handle() = default;
    ~port_handle() { release(); }
    port_handle(const port_handle&) = delete;
    port_handle& operator=(const port_handle&) = delete;

    uint64_t get() const noexcept { return port_; }
    explicit operator bool() const noexcept { return get() != 0; }

    // Only while there is no port. False when QXPlay refuses.
    bool create(play_kind kind) noexcept {
        port_ = QXPlayCreatePlayInstance(kind);
        uses_ &= ~kWithdrawn;
        return get() != 0;
    }

    // False when there is no port or it is withdrawn already.
    bool withdraw() noexcept { return get() != 0 && !(uses_.fetch_or(kWithdrawn) & kWithdrawn); }
    bool withdrawn() const noexcept { return (uses_ & kWithdrawn) != 0; }
    bool abandoned() const noexcept { return uses_ == kWithdrawn; }

    // Destroys the instance, after `stop` if one is given. False when there was none.
    bool release(operation stop = nullptr) noexcept {
        const uint64_t port = port_.exchange(0);
        if (port == 0) return false;
        if (stop) stop(port);
        QXPlayDestroyPlayInstance(port);
        return true;
    }

private:
    static constexpr uint32_t kWithdrawn = 1U << 31;

    std::atomic<uint64_t> port_{0};
    std::atomic<uint32_t> uses_{0};  // their number, and kWithdrawn
};

}  // namespace qx
