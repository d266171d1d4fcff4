#include "session/download_record.h"

#include "common/text.h"
#include "common/words.h"
#include "session/net_session.h"
#include "session/record_cache.h"

namespace qx {
namespace {

constexpr word<uint32_t> download_status_words[] = {
    {"download close", 290},   {"download ok", 291},
    {"no file", 292},          {"storage record file err", 294},
    {"download percent", 295}, {"device playback", 306},
    {"hdd format", 307},       {"not enough bandwidth", 308},
    {"no authority", 310},     {"modify hdd", 311},
};

constexpr size_t kMaxFileName = 255;

// What QXNet is told about data that the application was not asked about.
constexpr int32_t kDataTaken = 1;

class download_record final : public net_session {
public:
    using download = qx_error_code (download_record::*)(json::view, record_lookup_result&);

    download_record(device& owner, const device_start_record_v1& record)
        : net_session("download_record", &owner, record.on_json, record.user,
                      QXNetStopDownloadFile),
          on_data_(record.on_data) {}

    qx_error_code start(const char* json, download kind) {
        const auto request = json::parse(json);
        if (!request["channel"].reads_as_number()) return qx_invalid_argument;
        const auto channel = request["channel"].within<uint8_t>();
        const auto index = request["index"].within<uint32_t>();
        if (!channel || !index) return qx_index_not_found;
        auto found = owner()->record_caches().record_cache_lookup(*channel, *index);
        return found ? (this->*kind)(request.root(), *found) : qx_index_not_found;
    }

    qx_error_code by_file(json::view request, record_lookup_result& found) {
        const std::string password = request["password"].text();
        char file_name[512];
        fill_text(file_name, request["file name"].text().substr(0, kMaxFileName));
        const download_by_file_record record{
            .channel = found.channel,
            .stream_type = found.stream_type,
            .layout_number = found.layout.number,
            .record = &found.record,
            .file_name = file_name,
            .fixed = 1,
            .options = options_for(request, found, password),
        };
        set_type_text(found.record, record.options.type_text);
        return open(tag(found.channel),
                    [&] { return QXNetStartDownloadByFile(connection_handle(), &record); });
    }

    qx_error_code by_time(json::view request, record_lookup_result& found) {
        const auto time = time_range_of(request);
        if (!time) return qx_invalid_argument;
        if (std::string types = record_types_text(request);
            found.layout == kRecordsWithText && !types.empty()) {
            found.type_text = std::move(types);
        }

        const json::view type = request["type"];
        const json::view stream = request["streamtype"];
        const std::string password = request["password"].text();
        download_by_time_record record{
            .channel = found.channel,
            .record_type = type.reads_as_number()
                               ? type.fitting<uint32_t>().value_or(found.record.entry.type)
                               : found.record.entry.type,
            // A stream that none is, like an absent one, is that of the recording.
            .stream_type = stream.reads_as_number()
                               ? stream.within<uint8_t>().value_or(found.stream_type)
                               : found.stream_type,
            .time = *time,
            .fixed = 1,
            .estimated_size = owner()->record_caches().record_cache_bytes_in_range(
                found.channel, found.layout, *time),
            .options = options_for(request, found, password),
        };
        fill_terminated(record.file_name, request["file name"].text());
        take_numbers(record.options.type_words, request["new type"]);
        return open(tag(found.channel),
                    [&] { return QXNetStartDownloadByTime(connection_handle(), &record); });
    }

private:
    // Points into `found` and `password`.
    download_options options_for(json::view request, const record_lookup_result& found,
                                 const std::string& password) {
        return {
            .on_status = relay<&download_record::on_download_status>,
            .user = user_value(),
            .max_single_file_size = request["max single file size"].u32(),
            .on_text = relay<&download_record::on_download_json>,
            .on_data = relay<&download_record::on_download_data, kDataTaken>,
            .password = null_if_empty(password),
            .type_words =
                load<record_type_words>(bytes_of(found.record), found.layout.type_words_offset),
            .type_text = found.type_text ? found.type_text->c_str() : nullptr,
        };
    }

    void on_download_status(uint32_t code, uint32_t percent, uint64_t /*unused*/) {
        Json::Value status = status_json(word_of(download_status_words, code, "unknown error"));
        json::put(status, "percent", percent);
        deliver(status);
    }

    void on_download_json(const char* text) {
        if (text) deliver(text);
    }

    int32_t on_download_data(const void* data, uint32_t length) {
        return data && on_data_ && running() ? on_data_(data, length, user()) : kDataTaken;
    }

    const download_data_callback on_data_;
};

}  // namespace

session_handle device_start_download_by_file(device& owner, const device_start_record_v1& record) {
    return start_session(std::make_shared<download_record>(owner, record), record.json,
                         &download_record::by_file);
}

session_handle device_start_download_by_time(device& owner, const device_start_record_v1& record) {
    return start_session(std::make_shared<download_record>(owner, record), record.json,
                         &download_record::by_time);
}

}  // namespace qx
