// QXNet: live streams.
#pragma once

#include "platform/wire.h"

namespace qx {

struct preview_net_record {
    uint32_t channel;
    uint8_t stream_type;
    uint8_t reserved1[7];
    uint32_t auto_connect;
    void (*on_data)(const void* data, uint32_t length, void* user);
    void* user;
    uint8_t reserved2[16];
    void (*on_status)(uint32_t code, void* user);
    void (*on_text)(const char* text, void* user);
    uint8_t reserved3[256];
};
QX_ASSERT_SIZE(preview_net_record, 320);
QX_ASSERT_OFFSET(preview_net_record, auto_connect, 12);
QX_ASSERT_OFFSET(preview_net_record, on_status, 48);

QX_IMPORTED uint64_t QXNetStartPreviewV1(uint64_t connection, const preview_net_record* record);
QX_IMPORTED int32_t QXNetStopPreview(uint64_t connection, uint64_t* stream);

}  // namespace qx
