// QXNet: a device's event log. A search delivers on the caller's thread, before it returns.
#pragma once

#include "platform/wire.h"

namespace qx {

// The log's times run backwards, from the second to the year.
struct DevlogTime {
    uint8_t reserved;
    uint8_t second;
    uint8_t minute;
    uint8_t hour;
    uint8_t day;
    uint8_t month;
    uint16_t year;
};
QX_ASSERT_SIZE(DevlogTime, 8);

struct DevlogSearchCondition {
    DevlogTime start;
    DevlogTime end;
    uint32_t main_type;
    uint16_t sub_type;
    uint16_t reserved;
};
QX_ASSERT_SIZE(DevlogSearchCondition, 24);

// The entries follow it.
struct DevlogBlockHeader {
    uint32_t entry_count;
    uint32_t entry_size;
};
QX_ASSERT_SIZE(DevlogBlockHeader, 8);

using DevlogRecordCallback = void (*)(const void* block, int32_t length, void* user);

struct LogQueryRequest {
    const DevlogSearchCondition* condition;
    void* user;
    DevlogRecordCallback on_block;
};
QX_ASSERT_SIZE(LogQueryRequest, 24);

// 0 for a failure.
QX_IMPORTED int32_t QXNetQueryLog(uint64_t connection, const LogQueryRequest* request);

}  // namespace qx
