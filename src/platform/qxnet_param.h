// QXNet: parameter records. A query delivers its records on the caller's thread, before it returns.
#pragma once

#include "platform/wire.h"

namespace qx {

// Results of the queries and sets; any other value is success.
inline constexpr int32_t kParamFailed = 0;
inline constexpr int32_t kParamNoRight = 2;

// QXNet wants this beside every query for default values.
inline constexpr int32_t kDefaultParamSource = 217;

struct ChannelSelector {
    uint32_t size;
    uint32_t channels[8];
};
QX_ASSERT_SIZE(ChannelSelector, 36);

using ParamRecordCallback = void (*)(const void* record, void* user);

struct ParamQueryRequest {
    uint32_t code;
    uint32_t reserved1;
    const void* selector;  // begins with its own size
    uint64_t header_size;
    ParamRecordCallback on_header;
    uint64_t record_size;
    ParamRecordCallback on_record;
    void* user;
    uint64_t reserved2;
};
QX_ASSERT_SIZE(ParamQueryRequest, 64);

// QXNet fills the records in place.
struct ParamQueryExRequest {
    uint32_t code;
    uint32_t reserved1;
    const void* selector;
    void* main_record;
    uint32_t main_size;
    uint32_t reserved2;
    void* records;
    uint32_t record_size;
    uint32_t record_count;
    uint64_t reserved3;
};
QX_ASSERT_SIZE(ParamQueryExRequest, 56);

// Every record begins with its own size.
struct ParamSetRequest {
    uint32_t code;
    uint32_t reserved;
    const void* main_record;
    const void* records;
    uint32_t record_count;
    uint32_t timeout;
};
QX_ASSERT_SIZE(ParamSetRequest, 32);

QX_IMPORTED int32_t QXNetQueryParam(uint64_t connection, const ParamQueryRequest* request);
QX_IMPORTED int32_t QXNetQueryDefaultParam(uint64_t connection, const ParamQueryRequest* request,
                                           int32_t source);
QX_IMPORTED int32_t QXNetQueryParamEx(uint64_t connection, const ParamQueryExRequest* request);
QX_IMPORTED int32_t QXNetQueryDefaultParamEx(uint64_t connection,
                                             const ParamQueryExRequest* request, int32_t source);
QX_IMPORTED int32_t QXNetSetParam(uint64_t connection, const ParamSetRequest* request);

}  // namespace qx
