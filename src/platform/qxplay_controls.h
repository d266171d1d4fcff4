// QXPlay: what can be done to any play instance. Unless a comment says otherwise, 0 is success.
#pragma once

#include "platform/wire.h"

namespace qx {

struct local_record_request {
    const char* file_name;
    const char* picture_name;
    uint32_t max_single_file_size;
    uint8_t reserved1[12];
    const char* password;
    uint8_t reserved2[240];
};
QX_ASSERT_SIZE(local_record_request, 280);
QX_ASSERT_OFFSET(local_record_request, password, 32);

struct switch_record_request {
    const char* file_name;
    uint8_t reserved1[8];
    const char* password;
    uint8_t reserved2[256];
};
QX_ASSERT_SIZE(switch_record_request, 280);

struct fisheye_control_record {
    struct mouse_event {
        uint32_t event;
        float x;
        float y;
        float delta;
    };
    struct ptz_move {
        uint32_t operation;
        float speed;
        float zoom;
        uint8_t start;
        uint8_t reserved[3];
    };

    uint32_t reserved1;
    uint32_t by_mouse;
    uint8_t reserved2[8];
    union {
        mouse_event mouse;
        ptz_move ptz;
    };
    uint8_t reserved3[256];
};
QX_ASSERT_SIZE(fisheye_control_record, 288);
QX_ASSERT_OFFSET(fisheye_control_record, reserved3, 32);

struct frame_info_record {
    int32_t frame_rate;
    int32_t bit_rate;
    uint8_t reserved[268];
};
QX_ASSERT_SIZE(frame_info_record, 276);

QX_IMPORTED int32_t QXPlayStartlocalrecordFileEx(uint64_t port, const local_record_request* record);
QX_IMPORTED int32_t QXPlaySwitchRecordFileV1(uint64_t port, const switch_record_request* record);
QX_IMPORTED int32_t QXPlayStoplocalrecord(uint64_t port, uint64_t* first, uint64_t* second);
QX_IMPORTED int32_t QXPlayCapturePicture(uint64_t port, const char* picture_name);
QX_IMPORTED int32_t QXPlayCapturePictureToBuf(uint64_t port, void* buffer, uint64_t size,
                                              uint32_t format);

QX_IMPORTED int32_t QXPlayGetFrameInfo(uint64_t port, frame_info_record* info);
QX_IMPORTED int32_t QXPlayGetNetFrameInfo(uint64_t port, frame_info_record* info);
QX_IMPORTED int32_t QXPlayGetPlayPicSize(uint64_t port, uint32_t* width, uint32_t* height);

QX_IMPORTED int32_t QXPlayRenderActualProportion(uint64_t port, int32_t proportion);
QX_IMPORTED int32_t QXPlayAdjustViewArea(uint64_t port, int32_t left, int32_t right, int32_t top,
                                         int32_t bottom);
QX_IMPORTED bool QXPlayWindowInZoomStatus(uint64_t port);
QX_IMPORTED int32_t QXPlayFishSetMode(uint64_t port, int32_t mode);
QX_IMPORTED int32_t QXPlayFishControl(uint64_t port, const fisheye_control_record* record);

QX_IMPORTED int32_t QXPlayOpenSound(uint64_t port);
QX_IMPORTED int32_t QXPlayCloseSound(uint64_t port);
QX_IMPORTED int32_t QXPlaySetMute_s(uint64_t port, int32_t mute);
QX_IMPORTED int32_t QXPlaySetPlayVolume_s(uint64_t port, int32_t volume);
// The volume.
QX_IMPORTED int32_t QXPlayGetPlayVolume_s(uint64_t port);

QX_IMPORTED int32_t QXPlaySetColor(uint64_t port, uint32_t color);
QX_IMPORTED int32_t QXPlayDrawLine(uint64_t port, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
QX_IMPORTED int32_t QXPlayDrawRect(uint64_t port, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom);
QX_IMPORTED int32_t QXPlayDrawSolidRect(uint64_t port, int32_t left, int32_t top, int32_t right,
                                        int32_t bottom);
QX_IMPORTED int32_t QXPlayDrawHollowCircle(uint64_t port, int32_t x, int32_t y, int32_t radius);
QX_IMPORTED int32_t QXPlayDrawText(uint64_t port, int32_t x, int32_t y, const char* text);
// The picture's id, which is positive.
QX_IMPORTED int32_t QXPlayUploadPictureFromMemory(uint64_t port, const void* data, uint32_t length);
QX_IMPORTED int32_t QXPlayDrawPicture(uint64_t port, int32_t picture, int32_t left, int32_t top,
                                      int32_t right, int32_t bottom);
QX_IMPORTED int32_t QXPlayDeletePicture(uint64_t port, int32_t picture);

}  // namespace qx
