// A device's lists of recordings, and the downloads and thumbnails that are made from them.
#include <string>

#include "device.h"
#include "platform/qxnet_recordings.h"
#include "platform/qxnet_remote_test.h"

using namespace fuzz;

namespace {

// Enough for every cap, and not so much that a fuzzer's inputs take minutes.
constexpr size_t kMostListBytes = 16 << 20;

// COUNT STRIDE pattern
struct record_list {
    // Allocates what the count and stride claim, within limits, then lowers the count to the
    // records that fit. Count 3 and stride 8 give 24 bytes; count 10000000 and stride 255 hit the
    // 16 MiB cap, which leaves 65793 records.
    explicit record_list(step& s)
        : count(s.number()),
          stride(s.number<uint8_t>()),
          bytes(filled(std::clamp<size_t>(size_t{count} * stride, sizeof stride, kMostListBytes),
                       s.rest())) {
        // The first record opens with its own size, while later ones keep the pattern there. The
        // lower limit of the clamp makes this copy fit even when the count is 0.
        std::memcpy(bytes.data(), &stride, sizeof stride);
        // A stride of 0 cannot divide, so the count then stays as the input gave it.
        if (stride > 0)
            count = static_cast<uint32_t>(std::min<size_t>(count, bytes.size() / stride));
    }

    // In the widest layout a record ends with an address, which is QXNet's and not the device's.
    // Gives the bytes of the texts that the records now point at.
    size_t point_at(const block& text) {
        // A narrower record has no room for the address, so its bytes stay as they are.
        if (stride < sizeof(qx::record_entry_with_text)) return 0;
        for (size_t i = 0; i < count; ++i) {
            const char* address = text.data();
            // Copied bytewise, since an arbitrary stride need not leave the address aligned. All
            // records share the one text, which must outlive the delivery.
            std::memcpy(&bytes[i * stride + sizeof(qx::record_entry)], &address, sizeof address);
        }
        // Counts the shared text once per record, as each one refers to it: 3 records and a block
        // of 5 bytes give 15.
        return size_t{count} * text.size();
    }

    // Members are initialised in the order of their declaration, and that is also the order in
    // which the step is read; `bytes` needs the other two, so it stays last.
    uint32_t count;
    uint32_t stride;
    block bytes;
};

// No input could guess an index, so '$' in its JSON stands for the latest that was reported.
class latest_index {
public:
    // Static, to serve as a plain callback; the object comes back through the user pointer.
    static void note(const char* json, void* self) {
        read_text(json);
        // From here on, what this function allocates is not charged to the library.
        const count_allocations harness(false);
        constexpr std::string_view kKey = R"("index" : )";
        const std::string_view text = json ? json : "";
        // The last match wins, so a text with index 4 and then 7 leaves 7. The key must match to
        // the space before its colon, and a text without it keeps the earlier index.
        if (const size_t at = text.rfind(kKey); at != text.npos) {
            static_cast<latest_index*>(self)->index_ = step(text.substr(at + kKey.size())).number();
        }
    }

    block put_in(const step& s) const {
        std::string json(s.rest());
        // `at` may stay on the replaced spot because digits never contain '$'. With index 12,
        // "[$,$]" becomes "[12,12]".
        for (size_t at = 0; (at = json.find('$', at)) != json.npos;) {
            json.replace(at, 1, std::to_string(index_));
        }
        return terminated(json);
    }

private:
    // Stands in for '$' until a first index is reported.
    uint32_t index_ = 0;
};

}  // namespace

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Declared before the device and so destroyed after it, because sessions hold its address as
    // their user pointer.
    latest_index index;
    device device;
    session_handle session = nullptr;
    // Kept outside the steps because records of later lists point into it; only the "types" step
    // replaces it.
    block type_text;

    // JSON. Earlier sessions run on until the logout.
    const auto start = [&](auto function) {
        // `function` is captured by value, as it is a parameter of the outer lambda and is gone
        // when the step runs.
        return [&, function](step& s) {
            // Overwrites the handle of the session before, so a later "delete" step acts on the
            // latest start, of whatever kind.
            session = function(device.handle(), index.put_in(s).data(), latest_index::note, &index);
        };
    };
    const auto delete_thumbnails = [&](step& s) {
        qx_delete_playback_thumbnails(session, index.put_in(s).data());
    };

    const auto days = [&](step& s) {
        const auto to =
            device.request<qx::month_query_record>("QXNetAsyncQueryRecordFileByMonthV1");
        // Built before the request is tested, unlike in `recordings`, but delivered only if there
        // is one.
        const record_list list(s);
        if (to)
            deliver(list.bytes.size(),
                    [&] { to->on_records(list.bytes.data(), list.count, to->user); });
    };
    const auto recordings = [&](const char* operation) {
        return [&, operation](step& s) {
            const auto to = device.request<qx::day_query_record>(operation);
            if (!to) return;
            record_list list(s);
            size_t texts = 0;
            // Only this version of the request has records with an address. For others the pattern
            // stays untouched, and no text is added to the size.
            if (to->struct_version == qx::kRecordsWithText.struct_version) {
                texts = list.point_at(type_text);
            }
            deliver(list.bytes.size() + texts,
                    [&] { to->on_records(list.bytes.data(), list.count, to->user); });
        };
    };
    // pattern
    const auto picture = [&](step& s) {
        const auto to =
            device.request<qx::thumbnail_request_record>("QXNetStartGetPlaybackThumbnails");
        const block item = filled(sizeof(qx::thumbnail_item), s.rest());
        const block name = s.text();
        // Holds only pointers into `item` and `name`, so both must live until the callback
        // returns.
        const qx::thumbnail_result_record result{
            reinterpret_cast<const qx::thumbnail_item*>(item.data()), {}, name.data()};
        if (!to) return;
        // An empty pattern reports a null result instead of a picture.
        deliver(item.size() + name.size(),
                [&] { to->on_thumbnail(s.rest().empty() ? nullptr : &result, to->user); });
    };
    // What the latest download is given.
    const auto download = [&](auto feed) {
        return [&, feed](step& s) {
            // Both kinds of request carry the same options, so they are copied out here and one
            // `feed` serves either kind. Without a download the step does nothing.
            std::optional<qx::download_options> to;
            if (const auto file =
                    device.request<qx::download_by_file_record>("QXNetStartDownloadByFile")) {
                to = file->options;
            } else if (const auto time = device.request<qx::download_by_time_record>(
                           "QXNetStartDownloadByTime")) {
                to = time->options;
            }
            if (to) feed(*to, s);
        };
    };
    // COUNT head|unit|tail
    const auto downloaded = download([](const qx::download_options& to, step& s) {
        const block bytes = expanded(s);
        deliver(bytes.size(),
                [&] { to.on_data(bytes.data(), static_cast<uint32_t>(bytes.size()), to.user); });
    });
    // STATUS PERCENT
    const auto download_status = download([](const qx::download_options& to, step& s) {
        // Two statements, so that the status is surely read before the percentage.
        const uint32_t status = s.number();
        const uint32_t percent = s.number();
        deliver(0, [&] { to.on_status(status, percent, 0, to.user); });
    });
    // text
    const auto download_text = download([](const qx::download_options& to, step& s) {
        const block text = s.text();
        deliver(text.size(), [&] { to.on_text(text.data(), to.user); });
    });
    // FLAG: the device's answer that the user may not search
    const auto no_authority = [&](step& s) {
        const uint8_t flag = s.number<uint8_t>();
        // One step answers the day queries of both operations, and the month query below, wherever
        // such a request exists.
        for (const char* by :
             {"QXNetAsyncQueryRecordFileByDayV1", "QXNetAsyncQueryRecordFileByDay"}) {
            if (const auto to = device.request<qx::day_query_record>(by)) {
                deliver(1, [&] { to->on_no_authority(&flag, to->user); });
            }
        }
        if (const auto to =
                device.request<qx::month_query_record>("QXNetAsyncQueryRecordFileByMonthV1")) {
            deliver(1, [&] { to->on_no_authority(&flag, to->user); });
        }
    };

    const auto delete_reply = [&](const block& items) {
        const auto to = device.request<qx::RemoteTestRequest>("QXNetRemoteTestEx");
        if (!to) return;
        deliver(items.size(), [&] {
            // Returns the type of the request itself, so the input controls only the items.
            to->on_result(to->type, items.data(), static_cast<uint32_t>(items.size()), to->user);
        });
    };
    // bytes
    const auto deleted = [&](step& s) { delete_reply(s.bytes()); };
    // COUNT STRIDE pattern, as the items of a list
    const auto deleted_items = [&](step& s) { delete_reply(record_list(s).bytes); };

    // "recordings" and "pictured" differ only in the operation whose request they answer, and that
    // request's version decides whether texts are attached.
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
                {"deleted", deleted},
                {"deleted-items", deleted_items},
                {"downloaded", downloaded},
                {"download-status", download_status},
                {"download-text", download_text},
                {"no-authority", no_authority}});
    return 0;
}
