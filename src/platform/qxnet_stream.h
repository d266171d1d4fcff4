// QXNet: live streams, recorded streams and talk.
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

// What a record_play_request's data callback answers. After kFrameHeld nothing more comes until
// QXNetReqRecordData.
inline constexpr int32_t kFrameHeld = 0;
inline constexpr int32_t kFrameTaken = 1;

struct record_play_request {
    uint32_t channel;
    uint32_t record_type;
    date_time_record begin_time;
    date_time_record end_time;
    int32_t (*on_data)(const void* data, uint32_t length, void* user);
    void (*on_status)(int32_t code, void* user);
    void* user;
    uint8_t reserved1[12];
    uint8_t stream_type;
    uint8_t speed_code;
    uint8_t mode_change;
    uint8_t seek;
    uint8_t reserved2[8];
    void (*on_text)(const char* text, void* user);
    date_time_record first_begin_time;
    date_time_record first_end_time;
    uint32_t record_type_ex[4];
    uint8_t dst_flag;
    uint8_t reserved3[7];
    const char* record_type_list;
    uint8_t reserved4[240];
};
QX_ASSERT_SIZE(record_play_request, 368);
QX_ASSERT_OFFSET(record_play_request, stream_type, 60);
QX_ASSERT_OFFSET(record_play_request, on_text, 72);
QX_ASSERT_OFFSET(record_play_request, record_type_list, 120);

struct talk_net_request {
    void (*on_data)(const void* data, uint32_t length, void* user);
    void* user;
    uint8_t reserved1[12];
    uint8_t duplex;
    uint8_t full_duplex;
    uint8_t analogue;
    uint8_t reserved2;
    uint32_t channel;
    uint32_t reserved3;
    void (*on_status)(uint32_t code, void* user);
    void (*on_text)(const char* text, void* user);
    uint8_t reserved4[16];
};
QX_ASSERT_SIZE(talk_net_request, 72);
QX_ASSERT_OFFSET(talk_net_request, duplex, 28);
QX_ASSERT_OFFSET(talk_net_request, on_status, 40);

QX_IMPORTED uint64_t QXNetStartPreviewV1(uint64_t connection, const preview_net_record* record);
QX_IMPORTED int32_t QXNetStopPreview(uint64_t connection, uint64_t* stream);

QX_IMPORTED uint64_t QXNetStartRecordPlayV2(uint64_t connection, const record_play_request* record);
QX_IMPORTED int32_t QXNetReqRecordData(uint64_t stream);
QX_IMPORTED int32_t QXNetStopRecordPlay(uint64_t* stream);

QX_IMPORTED uint64_t QXNetStartDualtalk(uint64_t connection, const talk_net_request* record);
QX_IMPORTED int32_t QXNetSendDualtalkData(uint64_t talk, const void* data, uint32_t length);
QX_IMPORTED int32_t QXNetStopDualtalk(uint64_t* talk);

}  // namespace qx
