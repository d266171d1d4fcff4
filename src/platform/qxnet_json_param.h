// QXNet: parameter requests that are JSON texts, and the device's replies to them.
#pragma once

#include "platform/wire.h"
#include "qx_sdk_wrapper.h"

namespace qx {

template <class ReplyCallback, size_t Size>
struct JsonParamRequest {
    uint32_t code;
    uint32_t reserved1;
    const char* text;
    uint32_t length;  // without the terminator
    uint32_t reserved2;
    ReplyCallback on_reply;
    void* user;
    uint8_t async;
    uint8_t reserved3[Size - 41];
};

using JsonQueryRequest = JsonParamRequest<JsonQueryReplyCallback, 296>;
QX_ASSERT_SIZE(JsonQueryRequest, 296);
QX_ASSERT_OFFSET(JsonQueryRequest, async, 40);

using JsonSetRequest = JsonParamRequest<JsonSetReplyCallback, 288>;
QX_ASSERT_SIZE(JsonSetRequest, 288);

// The reply, if there is one, comes before these return. A set gives 0 for a failure.
QX_IMPORTED int32_t QXNetQueryParamJson(uint64_t connection, const JsonQueryRequest* request);
QX_IMPORTED int32_t QXNetSetParamJson(uint64_t connection, const JsonSetRequest* request);

// The handle of the running request, or 0. The reply comes on a thread of QXNet.
QX_IMPORTED uint64_t QXNetAsyncStartQueryParamJson(uint64_t connection,
                                                   const JsonQueryRequest* request);
QX_IMPORTED uint32_t QXNetAsyncStartSetParamJson(uint64_t connection,
                                                 const JsonSetRequest* request);
QX_IMPORTED int32_t QXNetAsyncStopQueryParamJson(uint64_t connection, uint64_t request);

}  // namespace qx
