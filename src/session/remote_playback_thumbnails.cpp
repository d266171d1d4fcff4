#include "session/remote_playback_thumbnails.h"

#include "common/result.h"
#include "platform/qxnet_remote_test.h"
#include "session/base_instance.h"
#include "session/record_cache.h"

namespace qx {
namespace {

constexpr const char* kStart = "remote_playback_thumbnails start";

constexpr uint32_t kDefaultPicture = 5;
constexpr uint32_t kPngPicture = 6;
constexpr uint32_t kDeleteTimeoutMs = 10000;

// Numbers the recordings of every day list of the process.
std::atomic<uint32_t> thumbnail_index_counter{10};

// Those of the elements that can be an index: one beyond 32 bits names none.
std::vector<uint32_t> indexes_of(json::view list) {
    std::vector<uint32_t> indexes;
    indexes.reserve(list.size());
    for (const json::view each : list) {
        if (const auto index = each.within<uint32_t>()) indexes.push_back(*index);
    }
    return indexes;
}

Json::Value thumbnail_report(const char* callback_type, Json::Value details) {
    Json::Value report = json::object_of("callback type", json::literal(callback_type));
    if (!details.empty()) json::put(report, "detail info", std::move(details));
    return report;
}

// The same text for a long list, which is never a document in memory.
json::styled_list thumbnail_list(const char* callback_type) {
    return {json::object_of("callback type", json::literal(callback_type)), "detail info"};
}

class remote_playback_thumbnails final : public base_instance {
public:
    using selection = qx_error_code (remote_playback_thumbnails::*)(json::view);

    remote_playback_thumbnails(device& owner, json_callback on_json, void* user)
        : base_instance("remote_playback_thumbnails", &owner, on_json, user) {}

    qx_error_code start(const char* json, selection kind) {
        const auto request = json::parse(json);
        if (!request) return log_error(tag(), kStart, qx_parse_json_error);
        directory_ = request["file directory"].text();
        picture_type_ = request["picture type"].text() == "png" ? kPngPicture : kDefaultPicture;
        return (this->*kind)(request.root());
    }

    qx_error_code by_day(json::view request) {
        auto query = day_query_of(request);
        if (!query || !request["channel"].within<uint8_t>()) {
            return log_error(tag(), kStart, qx_invalid_argument);
        }
        query->struct_version = kDetailedRecords.struct_version;
        query->on_records = relay<&remote_playback_thumbnails::on_thumbnail_day_records>;
        query->user = user_value();
        channel_ = query->channel;
        reverse_ = request["reverse callback"].boolean();

        const bool started = run_with(
            query_, [&] { return QXNetAsyncQueryRecordFileByDay(connection_handle(), &*query); });
        log_result(tag(channel_), kStart, started);
        return success_if(started);
    }

    qx_error_code by_index(json::view request) {
        if (request["index"].size() == 0) return qx_invalid_argument;
        const auto channel = request["channel"].within<uint8_t>();
        if (!channel) return qx_index_not_found;
        std::vector<record_entry> records;
        for (const auto& [index, record] : owner()->record_caches().record_cache_collect(
                 *channel, indexes_of(request["index"]))) {
            known_.lock()->index_by_begin.emplace(seconds_of(record.time.begin), index);
            records.push_back(record);
        }
        if (records.empty()) return qx_index_not_found;

        const bool started = run_with(pictures_, [&] { return request_pictures(records); });
        log_result(tag(channel_), "remote_playback_thumbnails start_index", started);
        return success_if(started);
    }

    qx_error_code delete_playback_thumbnails(const char* json) override {
        const auto request = json::parse(json);
        if (!request) return log_error(tag(), "delete_playback_thumbnails", qx_parse_json_error);
        if (request["index"].size() == 0) return qx_invalid_argument;
        const auto items = delete_items(indexes_of(request["index"]));
        if (items.empty()) return qx_index_not_found;

        deletion_.release();
        if (!connection_handle() || !running()) return qx_failed;
        const RemoteTestRequest deletion{
            .type = kDeleteThumbnails,
            .data = items.data(),
            .size = static_cast<uint32_t>(items.size() * sizeof(thumbnail_delete_item)),
            .user = user_value(),
            .on_result = relay<&remote_playback_thumbnails::on_thumbnail_delete_result>,
            .timeout_ms = kDeleteTimeoutMs,
        };
        return success_if(deletion_.keep(
            starting([&] { return QXNetRemoteTestEx(connection_handle(), &deletion); })));
    }

    void stop() noexcept override {
        set_running(false);
        // The query first: its stop waits for a day list, which may yet request the pictures.
        const bool had_query = query_.release();
        const bool had_pictures = pictures_.release();
        deletion_.release();
        if (had_query || had_pictures) {
            log_result(tag(channel_), "remote_playback_thumbnails stop", true);
        }
    }

private:
    // A recording for every second of a day and half as many again: more is a damaged list.
    static constexpr size_t kMaxKnownRecordings = 1 << 17;

    struct known_recordings {
        // QXNet's answers name a recording by its time alone.
        std::map<int64_t, uint32_t> index_by_begin;
        std::map<uint32_t, record_entry> day_list;
    };

    uint64_t request_pictures(const std::vector<record_entry>& records) {
        const thumbnail_request_record request{
            .records = records.data(),
            .count = static_cast<uint32_t>(records.size()),
            .on_thumbnail = relay<&remote_playback_thumbnails::on_thumbnail_result>,
            .user = user_value(),
            .directory = directory_.c_str(),
            .picture_type = picture_type_,
        };
        return QXNetStartGetPlaybackThumbnails(connection_handle(), &request);
    }

    std::vector<thumbnail_delete_item> delete_items(const std::vector<uint32_t>& indexes) {
        std::vector<thumbnail_delete_item> items;
        const auto known = known_.lock();
        for (const uint32_t index : indexes) {
            const auto found = known->day_list.find(index);
            if (found == known->day_list.end()) continue;
            items.push_back(
                {.struct_size = sizeof(thumbnail_delete_item), .record = found->second});
        }
        return items;
    }

    uint32_t enter_in_day_list(const record_entry& record) {
        const uint32_t index = ++thumbnail_index_counter;
        const auto known = known_.lock();
        known->index_by_begin.emplace(seconds_of(record.time.begin), index);
        known->day_list.emplace(index, record);
        return index;
    }

    Json::Value summary_of(const record_entry& record) {
        const auto known = known_.lock();
        const auto found = known->index_by_begin.find(seconds_of(record.time.begin));
        return record_summary(record, found == known->index_by_begin.end() ? 0 : found->second);
    }

    void on_thumbnail_day_records(const void* first, uint32_t count) {
        const self_sized_records delivered(first, count, kLeastRecordStep);
        if (!running() || delivered.size() == 0) return;
        // The session keeps every day list, however many the device sends. One that would take it
        // past the bound is dropped as a whole, as a day of no recordings sends nothing.
        if (known_.lock()->day_list.size() + delivered.size() > kMaxKnownRecordings) {
            return log_result(tag(channel_), "remote_playback_thumbnails day search", false);
        }

        std::vector<record_entry> records(delivered.size());
        json::styled_list details = thumbnail_list("day search");
        for (size_t i = 0; i < records.size(); ++i) {
            const size_t position = reverse_ ? records.size() - 1 - i : i;
            records[i] = record_in_layout(delivered[position], kDetailedRecords).entry;
            details.append(record_summary(records[i], enter_in_day_list(records[i])));
        }
        deliver(std::move(details).finish().c_str());
        if (running()) pictures_.keep(starting([&] { return request_pictures(records); }));
    }

    void on_thumbnail_result(const thumbnail_result_record* result) {
        if (!result) return deliver(nullptr);
        const auto item = load<thumbnail_item>(payload_of(result->item, sizeof(thumbnail_item)));
        Json::Value details;
        details.append(summary_of(load<record_entry>(item.record)));
        Json::Value report = thumbnail_report("thumbnail search", std::move(details));
        json::put(report, "file name", result->file_name ? result->file_name : "");
        deliver(report);
    }

    int32_t on_thumbnail_delete_result(uint16_t code, const void* data, uint32_t length) {
        if (code != kDeleteThumbnails) return 0;
        constexpr size_t kLeastItem = offsetof(thumbnail_delete_item, record) + kLeastRecordStep;
        const self_sized_records items(payload_of(data, length), kLeastItem);
        if (items.size() == 0) {
            deliver(thumbnail_report("thumbnail delete", {}));
            return 0;
        }
        json::styled_list details = thumbnail_list("thumbnail delete");
        for (size_t i = 0; i < items.size(); ++i) {
            const auto item = load<thumbnail_delete_item>(items[i]);
            Json::Value summary = summary_of(item.record);
            json::put(summary, "status", json::literal(item.result == 0 ? "success" : "fail"));
            details.append(summary);
        }
        deliver(std::move(details).finish().c_str());
        return 0;
    }

    void stop_query(uint64_t query) const {
        if (!connection_handle()) return;
        QXNetAsyncQueryRecordFileStop(connection_handle(), static_cast<uint32_t>(query));
    }

    void stop_deletion(uint64_t deletion) const {
        QXNetRemoteTestStopEx(connection_handle(), nullptr, static_cast<uint32_t>(deletion));
    }

    std::string directory_;
    uint32_t picture_type_ = kDefaultPicture;
    uint32_t channel_ = 0;
    bool reverse_ = false;
    synchronized<known_recordings> known_;
    net_handle query_{entrance(), [this](uint64_t& query) { stop_query(query); }};
    net_handle pictures_{entrance(),
                         [](uint64_t& pictures) { QXNetStopGetPlaybackThumbnails(&pictures); }};
    net_handle deletion_{entrance(), [this](uint64_t& deletion) { stop_deletion(deletion); }};
};

}  // namespace

session_handle remote_playback_thumbnails_start(device& owner, const char* json,
                                                json_callback on_json, void* user) {
    return start_session(std::make_shared<remote_playback_thumbnails>(owner, on_json, user), json,
                         &remote_playback_thumbnails::by_day);
}

session_handle remote_playback_thumbnails_start_index(device& owner, const char* json,
                                                      json_callback on_json, void* user) {
    return start_session(std::make_shared<remote_playback_thumbnails>(owner, on_json, user), json,
                         &remote_playback_thumbnails::by_index);
}

}  // namespace qx
