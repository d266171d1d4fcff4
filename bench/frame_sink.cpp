// Takes the place of the stand-in's QXPlayInputNetFrame, whose time would hide the library's. It is
// a shared library as QXPlay is, so the baseline reaches it the way that the library does.
#include "frame_sink.h"

#include "platform/qxplay_port.h"

thread_local bench::played_frame bench::last_frame;

uint32_t qx::QXPlayInputNetFrame(uint64_t port, const void* data, uint32_t length) {
    bench::last_frame = {port, data, length};
    return 0;
}
