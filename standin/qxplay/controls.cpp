/*
 * Answers the calls that control what a player's port does: recording to a file, pictures, view,
 * sound and drawing. Each call is described as a request and handed on with its port. Calls that
 * have something to work out also pass a function that runs on the port's state, where the frame
 * counts, the volume and the number of uploaded pictures are kept. The rest only pass their
 * arguments along.
 */
#include <cmath>

#include "platform/qxplay_controls.h"
#include "qxplay/port.h"

using namespace standin;

namespace {

// The rates since the port was made; the bit rate in kbit/s.
int32_t measure(const call& made, qx::frame_info_record& info) {
    return on_port(made, [&](port_state& state) {
        // Covers the whole time since counting began and not the last moments, so a stream that
        // stalls sinks slowly toward 0. The steady clock isn't moved when the system time is
        // changed.
        const std::chrono::duration<double> time =
            std::chrono::steady_clock::now() - state.counted_since;
        const auto per_second = [&](uint64_t count) {
            // At least a millisecond is assumed, so asking right after the start doesn't divide by
            // zero. 50 frames in 2 seconds give 25.
            return static_cast<int32_t>(
                std::lround(static_cast<double>(count) / std::max(time.count(), 0.001)));
        };
        info.frame_rate = per_second(state.frames);
        // Bytes become whole kilobits before the rate is taken: 51200 bytes are 409 kbit, and over
        // 2 seconds that is 204.5, rounded to 205.
        info.bit_rate = per_second(state.frame_bytes * 8 / 1000);
        return 0;
    });
}

}  // namespace

// The three texts are added to the request by name, because the record holds only pointers to
// them.
int32_t qx::QXPlayStartlocalrecordFileEx(uint64_t port, const local_record_request* record) {
    return on_port(request(__func__, port, record)
                       .text(record->file_name)
                       .text(record->picture_name)
                       .text(record->password));
}

// Takes no picture name, unlike the call that starts a recording; otherwise the two are described
// alike.
int32_t qx::QXPlaySwitchRecordFileV1(uint64_t port, const switch_record_request* record) {
    return on_port(request(__func__, port, record).text(record->file_name).text(record->password));
}

int32_t qx::QXPlayStoplocalrecord(uint64_t port, uint64_t* first, uint64_t* second) {
    return on_port(request(__func__, port, first, second));
}

// The name is an argument itself and not a field of a record, so it needs no separate text.
int32_t qx::QXPlayCapturePicture(uint64_t port, const char* picture_name) {
    return on_port(request(__func__, port, picture_name));
}

int32_t qx::QXPlayCapturePictureToBuf(uint64_t port, void* buffer, uint64_t size, uint32_t format) {
    return on_port(request(__func__, port, buffer, size, format));
}

int32_t qx::QXPlayGetFrameInfo(uint64_t port, frame_info_record* info) {
    return measure(request(__func__, port, info), *info);
}

int32_t qx::QXPlayGetNetFrameInfo(uint64_t port, frame_info_record* info) {
    return measure(request(__func__, port, info), *info);
}

int32_t qx::QXPlayGetPlayPicSize(uint64_t port, uint32_t* width, uint32_t* height) {
    return on_port(request(__func__, port, width, height), [&](port_state& state) {
        // Before the first frame there is no picture to measure: the answer is -1, and width and
        // height are left as they were.
        if (state.frames == 0) return -1;
        *width = 1920;
        *height = 1080;
        return 0;
    });
}

int32_t qx::QXPlayRenderActualProportion(uint64_t port, int32_t proportion) {
    return on_port(request(__func__, port, proportion));
}

int32_t qx::QXPlayAdjustViewArea(uint64_t port, int32_t left, int32_t right, int32_t top,
                                 int32_t bottom) {
    return on_port(request(__func__, port, left, right, top, bottom));
}

bool qx::QXPlayWindowInZoomStatus(uint64_t port) {
    return on_port(request(__func__, port)) != 0;
}

int32_t qx::QXPlayFishSetMode(uint64_t port, int32_t mode) {
    return on_port(request(__func__, port, mode));
}

int32_t qx::QXPlayFishControl(uint64_t port, const fisheye_control_record* record) {
    return on_port(request(__func__, port, record));
}

// Opening, closing and muting the sound pass no function for the state, so they don't set the
// volume that QXPlayGetPlayVolume_s reads.
int32_t qx::QXPlayOpenSound(uint64_t port) {
    return on_port(request(__func__, port));
}

int32_t qx::QXPlayCloseSound(uint64_t port) {
    return on_port(request(__func__, port));
}

int32_t qx::QXPlaySetMute_s(uint64_t port, int32_t mute) {
    return on_port(request(__func__, port, mute));
}

int32_t qx::QXPlaySetPlayVolume_s(uint64_t port, int32_t volume) {
    // Goes to the same field that QXPlayGetPlayVolume_s returns. No range is applied here; the
    // value is passed on as given.
    return keep(request(__func__, port, volume), &port_state::volume, volume);
}

int32_t qx::QXPlayGetPlayVolume_s(uint64_t port) {
    return on_port(request(__func__, port), [](port_state& state) { return state.volume; });
}

int32_t qx::QXPlaySetColor(uint64_t port, uint32_t color) {
    return on_port(request(__func__, port, color));
}

// This and the other shapes below go through as plain arguments, in the order of their parameters.
// Keep that order when changing one, since the request is all that tells what was drawn.
int32_t qx::QXPlayDrawLine(uint64_t port, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return on_port(request(__func__, port, x1, y1, x2, y2));
}

int32_t qx::QXPlayDrawRect(uint64_t port, int32_t left, int32_t top, int32_t right,
                           int32_t bottom) {
    return on_port(request(__func__, port, left, top, right, bottom));
}

int32_t qx::QXPlayDrawSolidRect(uint64_t port, int32_t left, int32_t top, int32_t right,
                                int32_t bottom) {
    return on_port(request(__func__, port, left, top, right, bottom));
}

int32_t qx::QXPlayDrawHollowCircle(uint64_t port, int32_t x, int32_t y, int32_t radius) {
    return on_port(request(__func__, port, x, y, radius));
}

int32_t qx::QXPlayDrawText(uint64_t port, int32_t x, int32_t y, const char* text) {
    return on_port(request(__func__, port, x, y, text));
}

int32_t qx::QXPlayUploadPictureFromMemory(uint64_t port, const void* data, uint32_t length) {
    // The count after adding serves as the picture's number: with 2 uploaded so far, the next
    // upload answers 3. The picture's bytes have no part in the number, so uploading the same
    // picture twice gives two numbers.
    return on_port(request(__func__, port, data, length),
                   [](port_state& state) { return ++state.uploaded_pictures; });
}

int32_t qx::QXPlayDrawPicture(uint64_t port, int32_t picture, int32_t left, int32_t top,
                              int32_t right, int32_t bottom) {
    // The number should be one that an upload returned, but it isn't compared with the count here.
    return on_port(request(__func__, port, picture, left, top, right, bottom));
}

int32_t qx::QXPlayDeletePicture(uint64_t port, int32_t picture) {
    // Doesn't lower the count of uploads, so the number of a deleted picture isn't given out again
    // by the next upload.
    return on_port(request(__func__, port, picture));
}
