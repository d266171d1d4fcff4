#include "platform/qxplay_port.h"
#include "qxplay/play.h"

using namespace standin;

namespace {

// An operation whose first argument is a port, and which has nothing to simulate.
int32_t on_port(const call& made) {
    return play().answer_with(made,
                              [&] { return play().expect_open(made.name, made.args[0]) ? 0 : -1; });
}

}  // namespace

uint64_t qx::QXPlayCreatePlayInstance(play_kind kind) {
    return play().open(request(__func__, kind), [](uint64_t) { return true; });
}

int32_t qx::QXPlayDestroyPlayInstance(uint64_t port) {
    return play().close(request(__func__, port), port);
}

int32_t qx::QXPlayStartPlay(uint64_t port) {
    return on_port(request(__func__, port));
}

int32_t qx::QXPlayStopPlay(uint64_t port) {
    return on_port(request(__func__, port));
}

int32_t qx::QXPlaySetCallbackMessageEx(uint64_t port, play_message_callback on_message,
                                       void* user) {
    return on_port(request(__func__, port, on_message, user));
}

int32_t qx::QXPlaySetPlayWndEx(uint64_t port, void* window, const play_window_record* record) {
    return on_port(request(__func__, port, window, record));
}

int32_t qx::QXPlaySetCushionRange(uint64_t port, int32_t least, int32_t most) {
    return on_port(request(__func__, port, least, most));
}

int32_t qx::QXPlayRegisterSdkwrapperDrawCallback(uint64_t port, draw_callback on_draw, void* user) {
    return on_port(request(__func__, port, on_draw, user));
}

int32_t qx::QXPlaySetZoomCallback(uint64_t port, const play_zoom_record* record) {
    return on_port(request(__func__, port, record));
}

int32_t qx::QXPlayRegisterPictureCallback(uint64_t port, const play_picture_record* record) {
    return on_port(request(__func__, port, record));
}

int32_t qx::QXPlayRegisterManyCallbacks(uint64_t port, const play_callbacks_record* record) {
    return on_port(request(__func__, port, record));
}

uint32_t qx::QXPlayInputNetFrame(uint64_t port, const void* data, uint32_t length) {
    if (!play().observed()) return 0;
    return static_cast<uint32_t>(on_port(request(__func__, port, data, length).data(data, length)));
}

int32_t qx::QXPlayClearFrameBuffer(uint64_t port) {
    return on_port(request(__func__, port));
}

int32_t qx::QXPlayClearFlagEx(uint64_t port, int32_t flag) {
    return on_port(request(__func__, port, flag));
}
