#pragma once

#include <atomic>

#include "platform/qxplay_port.h"

namespace qx {

// Owns a play instance of QXPlay. Whichever threads race to release it, it is destroyed once.
class port_handle {
public:
    port_handle() = default;
    ~port_handle() { release(); }
    port_handle(const port_handle&) = delete;
    port_handle& operator=(const port_handle&) = delete;

    uint64_t get() const noexcept { return port_; }
    explicit operator bool() const noexcept { return get() != 0; }

    // False when QXPlay refuses.
    bool create(play_kind kind) noexcept {
        port_ = QXPlayCreatePlayInstance(kind);
        return get() != 0;
    }

    // Destroys the instance, after `stop` if one is given. False when there was none.
    bool release(int32_t (*stop)(uint64_t port) = nullptr) noexcept {
        const uint64_t port = port_.exchange(0);
        if (port == 0) return false;
        if (stop) stop(port);
        QXPlayDestroyPlayInstance(port);
        return true;
    }

private:
    std::atomic<uint64_t> port_{0};
};

}  // namespace qx
