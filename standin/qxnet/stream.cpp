/*
 * Simulates the streams of the recorder: live preview, talk and recorded playback. Each is a chain
 * of posted callbacks in which one frame posts the next. Live streams send blank frames at a fixed
 * interval, while playback goes as fast as the application takes frames and pauses when it holds
 * one. The state of a playback is kept by its handle, so that a later request can find it and
 * resume, and is dropped when the playback is stopped.
 */
#include <utility>

#include "platform/qxnet_stream.h"
#include "qxnet/recorder.h"

using namespace standin;
using namespace std::chrono_literals;

namespace {

enum : uint32_t { kOpening = 201, kOpened = 202, kOpenFailed = 203 };

constexpr auto kFrameInterval = 40ms;

// Blank video or silent audio, in real time.
template <class Request>
void post_frames(uint64_t stream, const Request& record) {
    const auto send = [stream, record] {
        const uint8_t frame[1024] = {};
        record.on_data(frame, sizeof frame, record.user);
        // Posted only after on_data returns, so a slow callback delays the next frame and frames
        // don't pile up.
        post_frames(stream, record);
    };
    net().post(stream, send, kFrameInterval);
}

enum : int32_t {
    kRecordClosed = 300,
    kNoRecord = 301,
    kRecordOpening = 303,
    kRecordOpened = 304,
};

// Counts from the epoch of the system clock and applies no time zone, so the times serve to order
// frames and to measure between them. One minute is 60,000,000.
uint64_t microseconds_of(const qx::date_time_record& time) {
    using namespace std::chrono;
    const sys_days date = year(time.year) / month(time.month) / day(time.day);
    const auto moment = date + hours(time.hour) + minutes(time.minute) + seconds(time.second);
    return duration_cast<microseconds>(moment.time_since_epoch()).count();
}

// Only the callbacks of its stream touch it, and they run one at a time.
struct recorded_stream {
    qx::record_play_request request;
    // The time of the frame to send next, starting at the beginning of the requested range.
    uint64_t next_frame_time;
    // True while the application has refused a frame and nothing is posted to send the next.
    bool held;
};
using recorded_stream_ptr = std::shared_ptr<recorded_stream>;

struct recorded_streams {
    // Guards the map only; the streams in it follow the rule above. They are shared pointers, so a
    // callback that has begun can finish after its entry is erased.
    std::mutex mutex;
    std::map<uint64_t, recorded_stream_ptr> by_handle;
};

// Sends frames, each beginning with its time, as fast as they are taken.
void post_recorded_frames(uint64_t handle, const recorded_stream_ptr& stream) {
    net().post(handle, [handle, stream] {
        const qx::record_play_request& to = stream->request;
        // The end is exclusive: a range of 100 ms sends the frames at 0, 40 and 80 ms, and then
        // reports kRecordClosed.
        if (stream->next_frame_time >= microseconds_of(to.end_time)) {
            return to.on_status(kRecordClosed, to.user);
        }
        uint8_t frame[1024] = {};
        // The time fills the first eight bytes, in the machine's own byte order; the rest stays
        // zero.
        std::memcpy(frame, &stream->next_frame_time, sizeof stream->next_frame_time);
        stream->held = to.on_data(frame, sizeof frame, to.user) == qx::kFrameHeld;
        // Leaves before the time moves on, so the frame that was held is the first one sent after
        // resuming.
        if (stream->held) return;
        stream->next_frame_time += std::chrono::microseconds(kFrameInterval).count();
        post_recorded_frames(handle, stream);
    });
}

}  // namespace

uint64_t qx::QXNetStartPreviewV1(uint64_t connection, const preview_net_record* record) {
    return net().open_on(connection, request(__func__, connection, record), [&](uint64_t stream) {
        if (!net().is_open(connection)) return false;
        const bool exists = record->channel < kRecorderChannels;
        // The statuses are posted before the first frame, and each callback has its own copy of
        // the record. A missing channel still yields a stream, and the failure is told through
        // on_status.
        for (const uint32_t status : {kOpening, exists ? kOpened : kOpenFailed}) {
            net().post(stream, [copy = *record, status] { copy.on_status(status, copy.user); });
        }
        if (exists) post_frames(stream, *record);
        return true;
    });
}

int32_t qx::QXNetStopPreview(uint64_t connection, uint64_t* stream) {
    return net().close(request(__func__, connection, stream), *stream);
}

uint64_t qx::QXNetStartRecordPlayV2(uint64_t connection, const record_play_request* record) {
    request made(__func__, connection, record);
    made.text(record->record_type_list);
    return net().open_on(connection, made, [&](uint64_t handle) {
        if (!net().is_open(connection)) return false;
        const uint64_t begin = microseconds_of(record->begin_time);
        // The range must not be empty: equal begin and end count as no record.
        const bool exists =
            record->channel < kRecorderChannels && begin < microseconds_of(record->end_time);
        for (const int32_t status : {kRecordOpening, exists ? kRecordOpened : kNoRecord}) {
            net().post(handle, [copy = *record, status] { copy.on_status(status, copy.user); });
        }
        // Keeps the handle, so that the two statuses posted above can still be delivered.
        if (!exists) return true;

        auto& all = never_destroyed<recorded_streams>();
        const std::lock_guard lock(all.mutex);
        // Stored under the lock before any frame is posted. A request for data that comes from the
        // first frame's callback waits for the mutex and then finds the entry.
        all.by_handle[handle] = std::make_shared<recorded_stream>(recorded_stream{*record, begin});
        post_recorded_frames(handle, all.by_handle[handle]);
        return true;
    });
}

int32_t qx::QXNetReqRecordData(uint64_t stream) {
    return net().answer_with(request(__func__, stream), [&] {
        auto& all = never_destroyed<recorded_streams>();
        const std::lock_guard lock(all.mutex);
        const auto found = all.by_handle.find(stream);
        // The name is written out because __func__ inside a lambda names the lambda's own
        // operator.
        if (!net().expect_open("QXNetReqRecordData", stream) || found == all.by_handle.end()) {
            return -1;
        }
        // Resuming is posted to the stream and not done here, so that held is touched only by the
        // stream's own callbacks and needs no lock.
        net().post(stream, [stream, state = found->second] {
            // Clearing the flag as it is read means that two requests for one held frame restart
            // the chain once. A second chain would send frames twice over. If nothing is held, the
            // request does nothing.
            if (std::exchange(state->held, false)) post_recorded_frames(stream, state);
        });
        return 0;
    });
}

int32_t qx::QXNetStopRecordPlay(uint64_t* stream) {
    // Closed first and erased after, so the entry is still there while the stream can be open. The
    // result of the close is what the caller gets.
    const int32_t result = net().close(request(__func__, stream), *stream);
    auto& all = never_destroyed<recorded_streams>();
    const std::lock_guard lock(all.mutex);
    all.by_handle.erase(*stream);
    return result;
}

uint64_t qx::QXNetStartDualtalk(uint64_t connection, const talk_net_request* record) {
    return net().open_on(connection, request(__func__, connection, record), [&](uint64_t talk) {
        if (!net().is_open(connection)) return false;
        // Talk sends silence at the same pace as preview, but reports no status first.
        post_frames(talk, *record);
        return true;
    });
}

int32_t qx::QXNetSendDualtalkData(uint64_t talk, const void* data, uint32_t length) {
    return net().answer_with(request(__func__, talk, data, length).data(data, length), [&] {
        // What is said is noted in the request and goes no further; the answer is 0 for an open
        // talk and -1 otherwise.
        return net().expect_open("QXNetSendDualtalkData", talk) ? 0 : -1;
    });
}

int32_t qx::QXNetStopDualtalk(uint64_t* talk) {
    return net().close(request(__func__, talk), *talk);
}
