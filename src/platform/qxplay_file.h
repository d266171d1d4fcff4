// QXPlay: local media files. Unless a comment says otherwise, 0 is success.
#pragma once

#include "platform/wire.h"

namespace qx {

struct play_file_entry {
    char path[1024];
    uint64_t begin_time;
    uint64_t end_time;
    uint8_t reserved1[16];
    char password[64];
    uint8_t reserved2[256];
};
QX_ASSERT_SIZE(play_file_entry, 1376);
QX_ASSERT_OFFSET(play_file_entry, password, 1056);

struct play_file_list_record {
    const play_file_entry* entries;
    uint32_t count;
    uint8_t reserved[260];
};
QX_ASSERT_SIZE(play_file_list_record, 272);

enum class picture_kind : int32_t { png = 1, other = 2 };

using captured_picture_callback = void (*)(const void* data, uint32_t length, uint64_t unused,
                                           void* user);
using convert_progress_callback = int32_t (*)(int32_t progress, void* user);

QX_IMPORTED int32_t QXPlayOpenPlayFile(uint64_t port, const char* path);
QX_IMPORTED int32_t QXPlayNewOpenPlayFileListExV1(uint64_t port,
                                                  const play_file_list_record* record);
QX_IMPORTED int32_t QXPlayClosePlayFile(uint64_t port);

// In microseconds since 1970.
QX_IMPORTED int32_t QXPlayGetPlayFileTimeRange(uint64_t port, uint64_t* begin, uint64_t* end);
QX_IMPORTED int32_t QXPlaySetCurPlayedTimeEX(uint64_t port, int64_t microseconds);
QX_IMPORTED int32_t QXPlaySetCurPlayedTime(uint64_t port, uint64_t microseconds);

// The count.
QX_IMPORTED int32_t QXPlayGetKeyFrameCount(uint64_t port);
QX_IMPORTED int32_t QXPlaySeekByKeyFrameIndex(uint64_t port, uint32_t index);

QX_IMPORTED int32_t QXPlaySetCapturePictureCallback(uint64_t port, picture_kind kind,
                                                    captured_picture_callback on_picture,
                                                    void* user);

QX_IMPORTED int32_t QXPlayConvertFileStart(uint64_t port, const char* source, const char* target,
                                           void* user, convert_progress_callback on_progress);
QX_IMPORTED int32_t QXPlayConvertFileStop(uint64_t port);

}  // namespace qx
