// A device's lists of recordings, and the downloads and thumbnails that are made from them.
#include <string>

#include "device.h"
#include "platform/qxnet_recordings.h"
#include "platform/qxnet_remote_test.h"

using namespace fuzz;

namespace {

// COUNT STRIDE pattern
struct record_list {
    explicit record_list(step& s)
        : count(s.number<uint8_t>()),
          stride(s.number<uint8_t>()),
          bytes(filled(std::max<size_t>(count * stride, sizeof stride), s.rest())) {
        std::memcpy(bytes.data(), &stride, sizeof stride);
    }

    // In the widest layout a record ends with an address, which is QXNet's and not the device's.
    void point_at(const char* text) {
        if (stride < sizeof(qx::record_entry_with_text)) return;
        for (size_t i = 0; i < count; ++i) {
            std::memcpy(&bytes[i * stride + sizeof(qx::record_entry)], &text, sizeof text);
        }
    }

    uint32_t count;
    uint32_t stride;
    block bytes;
};

// No input could guess an index, so '$' in its JSON stands for the latest that was reported.
class latest_index {
public:
    static void note(const char* json, void* self) {
        constexpr std::string_view kKey = R"("index" : )";
        const std::string_view text = json ? json : "";
        if (const size_t at = text.rfind(kKey); at != text.npos) {
            static_cast<latest_index*>(self)->index_ = step(text.substr(at + kKey.size())).number();
        }
    }

    block put_in(const step& s) const {
        std::string json(s.rest());
        for (size_t at = 0; (at = json.find('$', at)) != json.npos;) {
            json.replace(at, 1, std::to_string(index_));
        }
        return terminated(json);
    }

private:
    uint32_t index_ = 0;
};

}  // namespace

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    latest_index index;
    device device;
    session_handle session = nullptr;
    block type_text;

    // JSON. Earlier sessions run on until the logout.
    const auto start = [&](auto function) {
        return [&, function](step& s) {
            session = function(device.handle(), index.put_in(s).data(), latest_index::note, &index);
        };
    };
    const auto delete_thumbnails = [&](step& s) {
        qx_delete_playback_thumbnails(session, index.put_in(s).data());
    };

    const auto days = [&](step& s) {
        const auto to =
            device.request<qx::month_query_record>("QXNetAsyncQueryRecordFileByMonthV1");
        const record_list list(s);
        if (to) to->on_records(list.bytes.data(), list.count, to->user);
    };
    const auto recordings = [&](const char* operation) {
        return [&, operation](step& s) {
            const auto to = device.request<qx::day_query_record>(operation);
            if (!to) return;
            record_list list(s);
            if (to->struct_version == qx::kRecordsWithText.struct_version) {
                list.point_at(type_text.data());
            }
            to->on_records(list.bytes.data(), list.count, to->user);
        };
    };
    // pattern
    const auto picture = [&](step& s) {
        const auto to =
            device.request<qx::thumbnail_request_record>("QXNetStartGetPlaybackThumbnails");
        const block item = filled(sizeof(qx::thumbnail_item), s.rest());
        const block name = s.text();
        const qx::thumbnail_result_record result{
            reinterpret_cast<const qx::thumbnail_item*>(item.data()), {}, name.data()};
        if (to) to->on_thumbnail(s.rest().empty() ? nullptr : &result, to->user);
    };
    // bytes
    const auto deleted = [&](step& s) {
        const auto to = device.request<qx::RemoteTestRequest>("QXNetRemoteTestEx");
        const block items = s.bytes();
        if (to)
            to->on_result(to->type, items.data(), static_cast<uint32_t>(items.size()), to->user);
    };

    device.run(data, size,
               {{"month", start(qx_search_record_by_month)},
                {"day", start(qx_search_record_by_day)},
                {"download-file", start(qx_start_download_by_file)},
                {"download-time", start(qx_start_download_by_time)},
                {"thumbnails-day", start(qx_start_playback_thumbnails)},
                {"thumbnails-index", start(qx_start_playback_thumbnails_index)},
                {"delete", delete_thumbnails},
                {"types", [&](step& s) { type_text = s.text(); }},
                {"days", days},
                {"recordings", recordings("QXNetAsyncQueryRecordFileByDayV1")},
                {"pictured", recordings("QXNetAsyncQueryRecordFileByDay")},
                {"picture", picture},
                {"deleted", deleted}});
    return 0;
}
