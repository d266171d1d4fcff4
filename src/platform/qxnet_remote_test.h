// QXNet: tests and other jobs that a device runs and answers later, on a thread of QXNet.
#pragma once

#include "platform/wire.h"

namespace qx {

struct RemoteTestRequest {
    uint16_t type;
    uint8_t reserved1[6];
    const void* data;
    uint32_t size;
    uint32_t reserved2;
    void* user;
    int32_t (*on_result)(uint16_t type, const void* data, uint32_t length, void* user);
    uint32_t timeout_ms;
    uint32_t reserved3;
};
QX_ASSERT_SIZE(RemoteTestRequest, 48);
QX_ASSERT_OFFSET(RemoteTestRequest, user, 24);

// Above 0 when accepted.
QX_IMPORTED int32_t QXNetRemoteTest(uint64_t connection, const RemoteTestRequest* request);

// The handle of the running test, or 0. The test also ends with its connection.
QX_IMPORTED uint32_t QXNetRemoteTestEx(uint64_t connection, const RemoteTestRequest* request);
// `request` may be null, and `test` 0 or the handle of a test that has ended.
QX_IMPORTED int32_t QXNetRemoteTestStopEx(uint64_t connection, const RemoteTestRequest* request,
                                          uint32_t test);

}  // namespace qx
