// Any file that exists holds the same made-up minute. Nothing is read or written.
#include <filesystem>

#include "qxplay/port.h"

using namespace standin;

namespace {

// The count is in microseconds since 1970 in UTC, the unit in which the port's played time is kept
// too.
constexpr uint64_t kFileBegin = 1'714'564'800'000'000;  // 2024-05-01 12:00:00
// 60'000'000 microseconds are the one minute from 12:00:00 to 12:01:00.
constexpr uint64_t kFileEnd = kFileBegin + 60'000'000;
constexpr int32_t kKeyFrames = 30;
constexpr int32_t kFileNotFound = -2;

int32_t open_result(const char* path) {
    std::error_code ignored;
    // The name is read as UTF-8, whatever the platform's narrow encoding is. With an error code
    // exists does not throw, and a path that cannot be looked at counts as not found.
    return std::filesystem::exists(reinterpret_cast<const char8_t*>(path), ignored) ? 0
                                                                                    : kFileNotFound;
}

}  // namespace

int32_t qx::QXPlayOpenPlayFile(uint64_t port, const char* path) {
    return on_port(request(__func__, port, path), [&](port_state&) { return open_result(path); });
}

// The first entry alone decides the simulated result: a list whose second file is absent still
// opens with 0. The whole list goes with the request, count times the size of an entry.
int32_t qx::QXPlayNewOpenPlayFileListExV1(uint64_t port, const play_file_list_record* record) {
    return on_port(request(__func__, port, record)
                       .target(record->entries, record->count * sizeof(play_file_entry)),
                   [&](port_state&) { return open_result(record->entries->path); });
}

int32_t qx::QXPlayClosePlayFile(uint64_t port) {
    return on_port(request(__func__, port));
}

int32_t qx::QXPlayGetPlayFileTimeRange(uint64_t port, uint64_t* begin, uint64_t* end) {
    // The outputs are written inside the simulation, so for an unknown port they keep what the
    // caller put there.
    return on_port(request(__func__, port, begin, end), [&](port_state&) {
        *begin = kFileBegin;
        *end = kFileEnd;
        return 0;
    });
}

int32_t qx::QXPlaySetCurPlayedTimeEX(uint64_t port, int64_t microseconds) {
    return keep(request(__func__, port, microseconds), &port_state::played_time, microseconds);
}

int32_t qx::QXPlaySetCurPlayedTime(uint64_t port, uint64_t microseconds) {
    return on_port(request(__func__, port, microseconds), [&](port_state& state) {
        state.played_time = microseconds;
        // The listener is copied under the port's lock and called later from that copy, so a
        // capture callback that is set after the seek does not get this picture.
        play().post(port, [to = state.pictures] {
            const uint8_t picture[256] = {};
            if (to.function) to.function(picture, sizeof picture, 0, to.user);
        });
        return 0;
    });
}

int32_t qx::QXPlayGetKeyFrameCount(uint64_t port) {
    return on_port(request(__func__, port), [](port_state&) { return kKeyFrames; });
}

int32_t qx::QXPlaySeekByKeyFrameIndex(uint64_t port, uint32_t index) {
    return on_port(request(__func__, port, index));
}

int32_t qx::QXPlaySetCapturePictureCallback(uint64_t port, picture_kind kind,
                                            captured_picture_callback on_picture, void* user) {
    return keep(request(__func__, port, kind, on_picture, user), &port_state::pictures,
                {on_picture, user});
}

int32_t qx::QXPlayConvertFileStart(uint64_t port, const char* source, const char* target,
                                   void* user, convert_progress_callback on_progress) {
    return play().answer_with(request(__func__, port, source, target, user, on_progress), [&] {
        // A closed port gives -1 here, where on_port would simulate 0. The source must exist,
        // while the target is not looked at.
        if (!play().is_open(port) || open_result(source) != 0) return -1;
        for (const int32_t progress : {0, 50, 100}) {
            // The progress, the callback and its user are captured by value, since a posted
            // function can outlive this call.
            play().post(port, [=] { on_progress(progress, user); });
        }
        return 0;
    });
}

int32_t qx::QXPlayConvertFileStop(uint64_t port) {
    return on_port(request(__func__, port));
}
