#include "platform/qxnet_stream.h"
#include "qxnet/recorder.h"

using namespace standin;
using namespace std::chrono_literals;

namespace {

enum : uint32_t { kOpening = 201, kOpened = 202, kOpenFailed = 203 };

constexpr auto kFrameInterval = 40ms;

void post_frames(uint64_t stream, const qx::preview_net_record& record) {
    net().post(
        stream,
        [stream, record] {
            const uint8_t frame[1024] = {};
            record.on_data(frame, sizeof frame, record.user);
            post_frames(stream, record);
        },
        kFrameInterval);
}

}  // namespace

uint64_t qx::QXNetStartPreviewV1(uint64_t connection, const preview_net_record* record) {
    return net().open(request(__func__, connection, record), [&](uint64_t stream) {
        if (!net().is_open(connection)) return false;
        const bool exists = record->channel < kRecorderChannels;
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
