#include "session/local_playback.h"

#include "common/calendar.h"
#include "common/result.h"
#include "common/words.h"
#include "session/local_file.h"
#include "session/play_mode.h"
#include "session/playing_session.h"

namespace qx {
namespace {

constexpr const char* kStart = "local_playback start";

constexpr word<uint32_t> local_play_message_words[] = {
    {"net file not enough", 1}, {"file play end", 11},          {"create decoder failed", 21},
    {"file create failed", 31}, {"file write failed", 32},      {"fisheye frame", 34},
    {"normal frame", 35},       {"decode failed", 36},          {"check crc failed", 37},
    {"need password", 38},      {"network frame arrieved", 39}, {"render picture", 40},
};

// A playback tells two more reasons apart than the other users of a file.
qx_error_code local_open_result(int32_t open_result) {
    if (open_result == -7) return qx_decode_failed;
    if (open_result == -8) return qx_frame_check_crc_failed;
    return play_open_result_map(open_result);
}

std::optional<int64_t> time_text_to_microseconds(const char* text) {
    const auto time = scan_date_time(text ? text : "");
    if (!time || time->month < 1 || time->month > 12) return std::nullopt;
    // A date before 1970 counts from the start of its own year.
    const int64_t seconds =
        seconds_since_epoch(*time) - seconds_since_epoch({std::min(time->year, 1970), 1, 1});
    constexpr int64_t kMicroseconds = 1'000'000;
    if (std::abs(seconds) > INT64_MAX / kMicroseconds) return std::nullopt;
    return seconds * kMicroseconds;
}

qx_error_code fail_start(const char* reason) {
    wrapper_log("[:] call <%s> result:%s\n", kStart, reason);
    return qx_failed;
}

class local_playback final : public playing_session {
public:
    explicit local_playback(const local_playback_start_record& record)
        : playing_session("local_playback", nullptr, record) {}

    qx_error_code start(const local_playback_start_record& record) {
        const auto request = json::parse(record.json);
        if (!request) return log_error(tag(), kStart, qx_parse_json_error);
        if (!port_.create(play_kind::local_file)) return fail_start("fail");
        bind_window(record.window, request.root());
        if (const qx_error_code error = open(request.root())) return error;

        QXPlaySetCallbackMessageEx(play_port(), relay<&local_playback::on_local_play_message>,
                                   user_value());
        register_draw_and_zoom();
        register_many_callbacks();
        set_running(true);
        if (!request["sync play"].boolean()) QXPlayStartPlay(play_port());
        log_result(tag(), kStart, true);
        return qx_success;
    }

    qx_error_code seek_by_time(const char* text) override {
        const auto time = time_text_to_microseconds(text);
        const auto port = use_port();
        return success_if(time && port && QXPlaySetCurPlayedTimeEX(port.get(), *time) == 0);
    }

    qx_error_code seek_by_key_frame_index(uint32_t index) override {
        const auto port = use_port();
        return success_if(port && QXPlaySeekByKeyFrameIndex(port.get(), index) == 0);
    }

    qx_error_code set_play_mode(const char* json) override {
        return set_forward_play_mode(use_port().get(), json);
    }

    bool is_playback() const noexcept override { return true; }

    void halt() noexcept override {
        set_running(false);
        const bool was_playing = port_.withdraw();
        release_withdrawn_port(QXPlayStopPlay);
        if (was_playing) log_result(tag(), "local_playback stop", true);
    }

    void stop() noexcept override { halt(); }

private:
    qx_error_code open(json::view request) {
        const std::string name = request["file name"].text();
        const std::string password = request["password"].text();
        if (!name.empty()) return opened(open_file(play_port(), name, password));

        // An object lists its files as its members, in the order of their keys.
        const json::view list = request["file list"];
        const bool has_elements = list.is_array() || list.is_object();
        const size_t count = has_elements ? list.value().size() : 0;
        if (count == 0) return fail_start("\"file list\" is empty");
        std::vector<play_file_entry> entries;
        guarded([&] { entries.resize(count); });
        if (entries.empty()) return fail_start("new failed");
        auto entry = entries.begin();
        for (const Json::Value& element : list.value()) {
            const json::view file(element);
            fill_entry(*entry, file["path"].text(), password);
            entry->begin_time = file["begin time"].u64();
            entry->end_time = file["end time"].u64();
            ++entry;
        }
        return opened(open_files(play_port(), entries));
    }

    qx_error_code opened(int32_t result) const {
        return result == 0 ? qx_success : log_error(tag(), kStart, local_open_result(result));
    }

    void on_local_play_message(uint32_t code) {
        deliver(status_json(word_of(local_play_message_words, code, "unknown error")));
    }
};

}  // namespace

session_handle local_playback_start(const local_playback_start_record& record) {
    return start_session(std::make_shared<local_playback>(record), record);
}

}  // namespace qx
