// QXPlay, the imported library that decodes, renders and records: start-up, logs and volume. The
// headers beside this one declare the rest, by area.
#pragma once

#include "platform/wire.h"

namespace qx {

struct play_info_record {
    const char* aec_model1_file;
    const char* aec_model2_file;
    const char* aec_model_key;
    int32_t near_vol;
    uint8_t hardware_render;
    uint8_t reserved[251];
};
QX_ASSERT_SIZE(play_info_record, 280);
QX_ASSERT_OFFSET(play_info_record, hardware_render, 28);

struct play_log_record {
    char path[256];
    const char* directory;
    uint8_t reserved[256];
};
QX_ASSERT_SIZE(play_log_record, 520);

QX_IMPORTED int32_t QXPlayInitPlayLib(int32_t mode, int32_t option1, int32_t option2);
QX_IMPORTED int32_t QXPlayDeinitPlayLib();
QX_IMPORTED int32_t QXPlaySetMaxHardwareDecodeNumber(int32_t number);
QX_IMPORTED int32_t QXPlayRegisterPlayInfo(const play_info_record* record);
QX_IMPORTED int32_t QXPlayInitLog(const play_log_record* record);

// The volume that belongs to no play instance.
QX_IMPORTED int32_t QXPlayGetPlayVolume();
QX_IMPORTED int32_t QXPlaySetPlayVolume(int32_t volume);

}  // namespace qx
