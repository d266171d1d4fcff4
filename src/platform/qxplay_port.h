// QXPlay: play instances, their wiring and their input. Callbacks come on QXPlay's threads, and
// none of a port runs after QXPlayDestroyPlayInstance has returned.
#pragma once

#include "platform/wire.h"
#include "qx_sdk_wrapper.h"

namespace qx {

enum class play_kind : int32_t {
    local_file = 0,
    remote_playback = 1,
    preview = 2,
    talk = 3,
    sync_playback = 4,
    local_thumbnails = 7,
};

using play_message_callback = void (*)(uint32_t code, void* user);

struct play_window_record {
    uint8_t reserved1[4];
    uint8_t disable_hardware_decode;
    uint8_t reserved2[255];
};
QX_ASSERT_SIZE(play_window_record, 260);

struct play_zoom_area {
    int32_t picture_width;
    int32_t picture_height;
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

struct play_zoom_record {
    void (*on_zoom)(const play_zoom_area* area, void* user);
    void* user;
    uint8_t reserved[64];
};
QX_ASSERT_SIZE(play_zoom_record, 80);

struct play_picture_record {
    picture_callback on_picture;
    void* user;
    picture_callback on_second_picture;
    uint32_t second_picture_value;
    uint8_t reserved[244];
};
QX_ASSERT_SIZE(play_picture_record, 272);

struct play_callbacks_record {
    void* user;
    play_callback many_callbacks[4];
    uint8_t reserved[1984];
};
QX_ASSERT_SIZE(play_callbacks_record, 2024);

struct talk_play_request {
    uint32_t sample_rate;
    uint32_t bits_per_sample;
    uint32_t audio_format;
    uint32_t no_echo_cancel;
    uint32_t reserved1;
    uint32_t disable_record;
    uint32_t duplex_kind;
    uint32_t echo_canceller;
    uint8_t reserved2[248];
};
QX_ASSERT_SIZE(talk_play_request, 280);

using captured_audio_callback = int32_t (*)(uint32_t length, const void* data, void* user);
using audio_level_callback = void (*)(uint32_t record_level, uint32_t play_level, void* user);

// QXPlayInputNetFrame's answer when it has no room. Message kPlayWantsData follows once it has.
inline constexpr uint32_t kPlayBufferFull = 0x8007000E;
inline constexpr uint32_t kPlayWantsData = 1;

// The port, or 0.
QX_IMPORTED uint64_t QXPlayCreatePlayInstance(play_kind kind);
QX_IMPORTED int32_t QXPlayDestroyPlayInstance(uint64_t port);
QX_IMPORTED int32_t QXPlayStartPlay(uint64_t port);
QX_IMPORTED int32_t QXPlayStopPlay(uint64_t port);

QX_IMPORTED int32_t QXPlaySetCallbackMessageEx(uint64_t port, play_message_callback on_message,
                                               void* user);
QX_IMPORTED int32_t QXPlaySetPlayWndEx(uint64_t port, void* window,
                                       const play_window_record* record);
QX_IMPORTED int32_t QXPlaySetCushionRange(uint64_t port, int32_t least, int32_t most);
QX_IMPORTED int32_t QXPlayRegisterSdkwrapperDrawCallback(uint64_t port, draw_callback on_draw,
                                                         void* user);
QX_IMPORTED int32_t QXPlaySetZoomCallback(uint64_t port, const play_zoom_record* record);
QX_IMPORTED int32_t QXPlayRegisterPictureCallback(uint64_t port, const play_picture_record* record);
QX_IMPORTED int32_t QXPlayRegisterManyCallbacks(uint64_t port, const play_callbacks_record* record);

QX_IMPORTED uint32_t QXPlayInputNetFrame(uint64_t port, const void* data, uint32_t length);
QX_IMPORTED int32_t QXPlayClearFrameBuffer(uint64_t port);
QX_IMPORTED int32_t QXPlayClearFlagEx(uint64_t port, int32_t flag);
QX_IMPORTED int32_t QXPlayClearTime(uint64_t port);
QX_IMPORTED int32_t QXPlaySetPlayMode(uint64_t port, uint32_t mode, int32_t option);
// Microseconds since 1970, or 0 when it is not known.
QX_IMPORTED uint64_t QXPlayGetCurPlayedTime(uint64_t port);

QX_IMPORTED int32_t QXPlayAddSyncPlayInstance(uint64_t port, uint64_t member);
QX_IMPORTED int32_t QXPlayDelSyncPlayInstance(uint64_t port, uint64_t member);

QX_IMPORTED int32_t QXPlayRegisterSetDualCallback(uint64_t port, captured_audio_callback on_audio,
                                                  void* user);
QX_IMPORTED int32_t QXPlayRegisterSetAudioDbCallback(uint64_t port, audio_level_callback on_level,
                                                     void* user);
// 0 is success.
QX_IMPORTED int32_t QXPlayStartDualTalk_V1(uint64_t port, const talk_play_request* record);
QX_IMPORTED int32_t QXPlaySendDualTalkData(uint64_t port, const void* data, uint32_t length);
QX_IMPORTED int32_t QXPlayStopDualTalk(uint64_t port);

}  // namespace qx
