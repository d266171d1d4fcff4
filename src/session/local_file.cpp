#include "session/local_file.h"

#include "common/calendar.h"
#include "common/json.h"
#include "common/result.h"
#include "common/text.h"
#include "session/port_handle.h"

namespace qx {
namespace {

template <class Open>
qx_error_code write_file_time(Open open, char* buffer, int32_t size) {
    port_handle port;
    if (!port.create(play_kind::local_file)) return qx_failed;
    if (const int32_t refusal = open(port.get())) return play_open_result_map(refusal);
    uint64_t begin = 0;
    uint64_t end = 0;
    QXPlayGetPlayFileTimeRange(port.get(), &begin, &end);
    port.release(QXPlayClosePlayFile);

    Json::Value range;
    json::put(range, "begin time", format_date_time(date_time_at(begin)));
    json::put(range, "end time", format_date_time(date_time_at(end)));
    json::put(range, "begin time millisecond", milliseconds_of(begin));
    json::put(range, "end time millisecond", milliseconds_of(end));
    return copy_out(json::styled(range), buffer, size);
}

}  // namespace

void fill_entry(play_file_entry& entry, std::string_view path, std::string_view password) noexcept {
    fill_terminated(entry.path, path);
    fill_terminated(entry.password, password);
}

int32_t open_files(uint64_t port, std::span<const play_file_entry> entries) {
    const play_file_list_record list{entries.data(), static_cast<uint32_t>(entries.size())};
    return QXPlayNewOpenPlayFileListExV1(port, &list);
}

int32_t open_file(uint64_t port, std::string_view path, std::string_view password) {
    play_file_entry entry{};
    fill_entry(entry, path, password);
    return open_files(port, {&entry, 1});
}

qx_error_code get_file_time(const char* path, char* buffer, int32_t size) {
    if (!path) return qx_invalid_argument;
    return write_file_time([&](uint64_t port) { return QXPlayOpenPlayFile(port, path); }, buffer,
                           size);
}

qx_error_code get_file_time(const file_time_v1_record& record) {
    const auto request = json::parse(record.json);
    if (!request) return qx_failed;
    const auto open = [&](uint64_t port) {
        return open_file(port, request["filename"].text(), request["password"].text());
    };
    return write_file_time(open, record.buffer, record.size);
}

int32_t get_file_key_frame_count(const char* path) {
    port_handle port;
    if (!path || !port.create(play_kind::local_file)) return 0;
    if (QXPlayOpenPlayFile(port.get(), path) != 0) return 0;
    const int32_t count = QXPlayGetKeyFrameCount(port.get());
    port.release(QXPlayClosePlayFile);
    return count;
}

}  // namespace qx
