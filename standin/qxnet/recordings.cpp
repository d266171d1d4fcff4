// The recorder holds one day, 2024-05-01: on each channel, ten minutes of every fourth hour.
#include <fstream>
#include <tuple>

#include "platform/qxnet_recordings.h"
#include "qxnet/recorder.h"

using namespace standin;
using namespace std::chrono_literals;

namespace {

enum : uint32_t { kDownloaded = 291, kCannotStore = 294, kPercent = 295 };

// Four pieces of 1024 bytes make the 4096 that recordings_in reports as a recording's size, so a
// finished file has the length that was listed. Progress moves in steps of 25.
constexpr uint32_t kPieces = 4;
constexpr uint32_t kPieceSize = 1024;
constexpr auto kPieceInterval = 10ms;

constexpr qx::date_time_record on_the_day(uint8_t hour, uint8_t minute) {
    return {2024, 5, 1, hour, minute};
}

// Tuples compare from the first member on, so with the year first and the second last, two times
// compare as moments do.
auto in_order(const qx::date_time_record& time) {
    return std::tuple(time.year, time.month, time.day, time.hour, time.minute, time.second);
}

// Gives the recordings that touch the range, in rising order; there are at most six, beginning at
// 0, 4, 8, 12, 16 and 20 hours. Both tests are strict, so touching at an end is enough: from 4:10
// to 8:00 finds those of 4 and 8, while from 4:11 to 7:59 finds none.
std::vector<qx::record_entry> recordings_in(const qx::time_range& range) {
    std::vector<qx::record_entry> found;
    for (uint8_t hour = 0; hour < 24; hour += 4) {
        const qx::time_range time{on_the_day(hour, 0), on_the_day(hour, 10)};
        if (in_order(time.begin) > in_order(range.end)) continue;
        if (in_order(time.end) < in_order(range.begin)) continue;
        // The id is the starting hour. It is unique within the day but the same on every channel,
        // and post_thumbnail names its file after it.
        found.push_back({.time = time, .type = 1, .size = kPieces * kPieceSize, .record_id = hour});
    }
    return found;
}

uint64_t query_day(const char* operation, uint64_t connection, const qx::day_query_record* query) {
    const auto made = request(operation, connection, query).text(query->type_text);
    return net().open_on(connection, made, [&](uint64_t handle) {
        // The caller's struct_version decides how long each entry is; a version that matches
        // neither layout below gets the basic size.
        uint32_t size = qx::kBasicRecords.size;
        for (const auto& layout : {qx::kDetailedRecords, qx::kRecordsWithText}) {
            if (query->struct_version == layout.struct_version) size = layout.size;
        }
        bytes list;
        for (auto record : recordings_in(query->time)) {
            // A channel the recorder doesn't have leaves the list empty, but the query is still
            // answered, with a count of 0.
            if (query->channel >= kRecorderChannels) break;
            record.struct_size = size;
            list.resize(list.size() + size);
            // Entries lie size bytes apart. A layout longer than record_entry keeps zeros at its
            // end, and a shorter one takes only the beginning.
            std::memcpy(&list[list.size() - size], &record, std::min<size_t>(size, sizeof record));
        }
        if (!net().is_open(connection)) return false;
        // The callback owns the list and a copy of the query, since the caller's record may be
        // gone when it runs. The list itself is valid only during on_records.
        net().post(handle, [copy = *query, list, size] {
            copy.on_records(list.data(), static_cast<uint32_t>(list.size() / size), copy.user);
        });
        return true;
    });
}

// Sends one piece and then posts the next, so a download is a chain of callbacks and not a loop.
// The options and the file name are copied into each link.
void post_piece(uint64_t download, const qx::download_options& to, const std::string& file_name,
                uint32_t number) {
    const auto send = [=] {
        // Each piece repeats its own digit, from 1024 times '1' to 1024 times '4', so a lost or
        // swapped piece shows in the file.
        const std::string piece(kPieceSize, static_cast<char>('0' + number));
        // Piece 1 replaces whatever an earlier download left under this name, and the later ones
        // are added at the end.
        std::ofstream file(file_name,
                           std::ios::binary | (number == 1 ? std::ios::out : std::ios::app));
        file << piece;
        // Closing writes out what is still buffered, so the test below also catches a write that
        // fails only then.
        file.close();
        // Returning here ends the chain: after a failed write no further piece is posted.
        if (!file) return to.on_status(kCannotStore, 0, 0, to.user);

        // The application may have stopped the download from inside any of these.
        to.on_data(piece.data(), kPieceSize, to.user);
        // The second piece reports 100 * 2 / 4 = 50. The last one reports 100 here before
        // kDownloaded follows.
        if (net().is_open(download)) to.on_status(kPercent, 100 * number / kPieces, 0, to.user);
        if (number < kPieces) return post_piece(download, to, file_name, number + 1);
        // Asked again, since the application may have stopped the download in the progress
        // callback just above.
        if (net().is_open(download)) to.on_status(kDownloaded, 100, 0, to.user);
    };
    net().post(download, send, kPieceInterval);
}

// Common end of both ways to start a download. The caller has already added to the request what
// only its own record holds.
uint64_t download(request& made, uint64_t connection, const qx::download_options& options,
                  const char* file_name) {
    made.text(options.password).text(options.type_text);
    return net().open_on(connection, made, [&](uint64_t handle) {
        if (!net().is_open(connection)) return false;
        // Numbering has to start at 1, the piece that begins the file anew and counts toward
        // kPieces.
        post_piece(handle, options, file_name, 1);
        return true;
    });
}

void post_thumbnail(uint64_t handle, const qx::thumbnail_request_record& to,
                    const qx::record_entry& record) {
    // Built now, while the caller's directory text is at hand, because the callback runs later.
    // Directory "a" and id 8 give "a/8.thumbnail".
    const std::string file_name =
        std::string(to.directory) + "/" + std::to_string(record.record_id) + ".thumbnail";
    net().post(handle, [=] {
        qx::thumbnail_item item{};
        std::memcpy(item.record, &record, sizeof item.record);
        const bool saved = static_cast<bool>(std::ofstream(file_name) << "no picture\n");
        // The item, the result and the name live only until the callback returns. When the file
        // can't be written, the name is null and the item is still delivered.
        const qx::thumbnail_result_record result{&item, {}, saved ? file_name.c_str() : nullptr};
        to.on_thumbnail(&result, to.user);
    });
}

}  // namespace

uint64_t qx::QXNetAsyncQueryRecordFileByMonthV1(uint64_t connection,
                                                const month_query_record* query) {
    return net().open_on(connection, request(__func__, connection, query), [&](uint64_t handle) {
        if (!net().is_open(connection)) return false;
        // The remainder keeps the low four bits, one for each channel: 0x12 leaves 2, while 0x10
        // leaves 0 and means no known channel.
        const bool has_channel = query->channel_mask[0] % (1U << kRecorderChannels) != 0;
        const uint32_t count = has_channel && !recordings_in(query->time).empty() ? 1 : 0;
        // The callback comes even when nothing was found. The count is then 0, though the pointer
        // still leads to the day.
        net().post(handle, [copy = *query, count] {
            const month_result_record day{sizeof day, on_the_day(0, 0)};
            copy.on_records(&day, count, copy.user);
        });
        return true;
    });
}

uint64_t qx::QXNetAsyncQueryRecordFileByDayV1(uint64_t connection, const day_query_record* query) {
    return query_day(__func__, connection, query);
}

int32_t qx::QXNetAsyncQueryRecordFileStopV1(uint64_t connection, uint64_t query) {
    return net().close(request(__func__, connection, query), query);
}

uint32_t qx::QXNetAsyncQueryRecordFileByDay(uint64_t connection, const day_query_record* query) {
    return static_cast<uint32_t>(query_day(__func__, connection, query));
}

int32_t qx::QXNetAsyncQueryRecordFileStop(uint64_t connection, uint32_t query) {
    return net().close(request(__func__, connection, query), query);
}

uint64_t qx::QXNetStartDownloadByFile(uint64_t connection, const download_by_file_record* record) {
    request made(__func__, connection, record);
    // The entry's struct_size must be filled in by the caller, since it tells how many bytes
    // belong to the record.
    made.target(record->record, record->record->entry.struct_size).text(record->file_name);
    return download(made, connection, record->options, record->file_name);
}

uint64_t qx::QXNetStartDownloadByTime(uint64_t connection, const download_by_time_record* record) {
    request made(__func__, connection, record);
    return download(made, connection, record->options, record->file_name);
}

int32_t qx::QXNetStopDownloadFile(uint64_t* download) {
    return net().close(request(__func__, download), *download);
}

uint64_t qx::QXNetStartGetPlaybackThumbnails(uint64_t connection,
                                             const thumbnail_request_record* record) {
    request made(__func__, connection, record);
    made.target(record->records, record->count * sizeof(record_entry)).text(record->directory);
    return net().open_on(connection, made, [&](uint64_t handle) {
        if (!net().is_open(connection)) return false;
        for (uint32_t i = 0; i < record->count; ++i) {
            post_thumbnail(handle, *record, record->records[i]);
        }
        // Posted after the thumbnails on the same handle, a null result marks the end. With a
        // count of 0 it is the only callback.
        net().post(handle, [to = *record] { to.on_thumbnail(nullptr, to.user); });
        return true;
    });
}

int32_t qx::QXNetStopGetPlaybackThumbnails(uint64_t* thumbnails) {
    return net().close(request(__func__, thumbnails), *thumbnails);
}
