// Tests that a device runs on one of its settings, and answers later.
#pragma once

#include "device/device.h"

namespace qx {

// One per device. The results of all its tests go to the callback of the latest.
class CParamRemoteTest {
public:
    struct listener {
        RemoteTestJsonCallback on_result;
        void* user;
    };

    explicit CParamRemoteTest(std::weak_ptr<device> owner) : owner_(std::move(owner)) {}

    // QXNet can reach the object from `open` until `close`.
    static std::shared_ptr<CParamRemoteTest> open(device& owner);
    void close() noexcept;

    // Whether QXNet accepted the test.
    bool Start(uint64_t connection, uint32_t type, json::view parameters, listener results);

private:
    struct extended_test {
        uint64_t starts;
        uint32_t handle;
    };

    int32_t OnResult(uint16_t type, const void* data, uint32_t length);

    const std::weak_ptr<device> owner_;
    void* ticket_ = nullptr;
    synchronized<listener> listener_;
    synchronized<extended_test> extended_;
};

}  // namespace qx
