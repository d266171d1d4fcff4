#include "session/remote_playback.h"

#include "common/calendar.h"
#include "common/claim.h"
#include "common/result.h"
#include "common/text.h"
#include "common/words.h"
#include "platform/qxnet_stream.h"
#include "session/play_mode.h"
#include "session/playing_session.h"
#include "session/recordings.h"

namespace qx {
namespace {

constexpr word<int32_t> playback_status_words[] = {
    {"preivew closed", 300},
    {"record no data", 301},
    {nullptr, 302},
    {"start open stream", 303},
    {"open stream success", 304},
    {"open stream failed", 305},
    {"device playback", 306},
    {"hdd format", 307},
    {"not enough bandwidth", 308},
    {"record I frame end", 309},
    {"no authority", 310},
    {"modify hdd", 311},
    {"preview active failed", 323},
    {"network frame arrieved", 324},
    {"max playback number", 325},
};

constexpr word<uint32_t> playback_message_words[] = {
    {"file play end", 11},     {"create decoder failed", 21}, {"file create failed", 31},
    {"file write failed", 32}, {"fisheye frame", 34},         {"normal frame", 35},
    {"render picture", 40},
};

// QXPlay's message that the stream and the port are to go.
constexpr uint32_t kPlayIsOver = 33;

// What a raw_frame_callback answers to have the frame offered again later.
constexpr int32_t kHoldFrame = 2;

// Values of QXPlaySetPlayMode that only turn the direction.
constexpr uint32_t kTurnForward = 2;
constexpr uint32_t kTurnBackward = 50;

class remote_playback final : public playing_session {
public:
    remote_playback(device& owner, const remote_playback_start_record& record)
        : playing_session("remote_playback", &owner, record) {}

    log_tag own_tag() const noexcept override { return tag(channel_); }

    qx_error_code start(const remote_playback_start_record& record) {
        // Readers of the log know a playback by a stop line before its start and two at its end.
        log_stop();
        const auto request = json::parse(record.json);
        if (!request) return log_error(tag(), "remote_playback start", qx_parse_json_error);
        const auto channel = request["channel"].within<uint8_t>();
        if (!channel) return log_error(tag(), "remote_playback start", qx_invalid_argument);
        if (!port_.create(play_kind::remote_playback)) return qx_failed;
        channel_ = *channel;

        return with_port([&] {
            QXPlaySetCallbackMessageEx(
                play_port(), relay<&remote_playback::on_playback_play_message>, user_value());
            bind_window(record.window, request.root());
            register_draw_and_zoom();
            register_many_callbacks();
            const bool waits_for_group = request["sync play"].boolean();
            if (!waits_for_group) QXPlayStartPlay(play_port());
            if (!fill_request(request.root())) return qx_failed;

            set_running(true);
            const bool started = waits_for_group || open_stream(request_) == qx_success;
            set_running(started);
            needs_halt_ = started;
            log_result(tag(channel_), "remote_playback start", started);
            return success_if(started);
        });
    }

    qx_error_code switch_stream_type(const char* json) override {
        return replace_stream([&] {
            if (!stream_) return qx_failed;
            const auto request = json::parse(json);
            if (!request) return qx_parse_json_error;
            const uint8_t stream_type = recorded_stream_of(request.root());
            if (stream_type == request_.stream_type) return qx_success;

            request_.stream_type = stream_type;
            drop_stream();
            resume_at_played_time();
            return open_stream(request_);
        });
    }

    qx_error_code seek_by_time(const char* time) override {
        return replace_stream([&] {
            const auto target = parse_date_time(time ? time : "");
            if (!stream_ || !target) return qx_failed;

            date_time_record& end = request_.end_time;
            end = {end.year, end.month, end.day, 23, 59, 59};
            request_.begin_time = *target;
            drop_stream();
            QXPlayClearTime(play_port());
            request_.speed_code = stream_speed_code(mode_, speed());
            return open_stream_marked(&record_play_request::seek);
        });
    }

    qx_error_code set_play_mode(const char* json) override {
        return with_port([&] {
            const auto request = json::parse(json);
            if (!request) return qx_parse_json_error;
            const auto mode = play_mode_of(request.root());
            if (!mode) return qx_failed;
            if (is_reverse(*mode) && !connection().facts().reverse_playback) {
                return qx_not_supported;
            }
            if (play_mode_needs_restart(*mode, mode_, speed())) return restart_in(*mode);
            play_in(*mode);
            return qx_success;
        });
    }

    qx_error_code request_more_frame() override {
        const std::lock_guard asking(asking_lock_);
        const uint64_t stream = stream_.get();
        if (stream != 0) QXNetReqRecordData(stream);
        return success_if(stream != 0);
    }

    bool is_playback() const noexcept override { return true; }

    qx_error_code start_net_stream() override {
        return replace_stream([&] {
            stream_.release();
            return open_stream(request_);
        });
    }

    void stop_net_stream() noexcept override {
        with_port([&] { return success_if(stream_.release()); });
    }

    void halt() noexcept override {
        set_running(false);
        needs_halt_ = false;
        end_play();
        log_stop();
    }

    void stop() noexcept override {
        if (needs_halt_) halt();
        end_play();
        log_stop();
    }

private:
    // Whatever starts or stops a stream runs in here, so the port outlives every frame that is on
    // its way. When the play has ended meanwhile, the last to leave destroys the port.
    template <class Work>
    qx_error_code with_port(Work work) {
        const at_exit port_last([&] { release_withdrawn_port(QXPlayStopPlay); });
        const auto port = use_port();
        if (!port) return qx_failed;
        const at_exit stream_first([&] {
            if (port_.withdrawn()) stream_.release();
        });
        return work();
    }

    template <class Work>
    qx_error_code replace_stream(Work work) {
        return with_port([&] {
            const claim replacing(replacing_);
            return replacing ? work() : qx_failed;
        });
    }

    void end_play() noexcept {
        with_port([&] { return success_if(port_.withdraw()); });
    }

    bool fill_request(json::view start) {
        const std::string begin_text = start["begin time"].text();
        const std::string end_text = start["end time"].text();
        if (!begin_text.empty() && !end_text.empty()) {
            const auto begin = parse_date_time(begin_text);
            const auto end = parse_date_time(end_text);
            if (!begin || !end) return false;
            request_.begin_time = request_.first_begin_time = *begin;
            request_.end_time = request_.first_end_time = *end;
        }
        request_.channel = channel_;
        request_.record_type = start["record type"].u32();
        request_.on_data = frame_relay<&remote_playback::on_playback_data, kFrameHeld,
                                       &remote_playback::on_unsettled_playback_data>;
        request_.on_status = relay<&remote_playback::on_playback_status>;
        request_.on_text = relay<&remote_playback::on_playback_text>;
        request_.user = user_value();
        request_.stream_type = recorded_stream_of(start);
        take_numbers(request_.record_type_ex, start["record_type_ex"]);
        if (const auto dst = start["dst flag"]; dst.reads_as_number()) {
            request_.dst_flag = dst.boolean() ? 1 : 2;
        }
        record_type_list_ = record_types_text(start);
        request_.record_type_list = null_if_empty(record_type_list_);
        return true;
    }

    qx_error_code open_stream(const record_play_request& request) {
        // A group's member outlives its login, whose handle QXNet must not be given again.
        const bool logged_out = connection().connection_handle() != connection_handle();
        if (logged_out || port_.withdrawn()) return qx_failed;
        running_speed_ = request.speed_code;
        return success_if(stream_.adopt(
            starting([&] { return QXNetStartRecordPlayV2(connection_handle(), &request); })));
    }

    qx_error_code open_stream_marked(uint8_t record_play_request::*reason) {
        record_play_request request = request_;
        request.*reason = 1;
        return open_stream(request);
    }

    void drop_stream() {
        stream_.release();
        flush_port();
    }

    void close_stream(uint64_t& stream) {
        // A request for data may have read the handle just before it was taken away.
        { const std::lock_guard asked(asking_lock_); }
        QXNetStopRecordPlay(&stream);
    }

    void resume_at_played_time() {
        if (const uint64_t played = QXPlayGetCurPlayedTime(play_port())) {
            request_.begin_time = to_record(date_time_at(played));
        }
    }

    stream_speed speed() const {
        return {connection().facts().playback_speed_level, running_speed_};
    }

    qx_error_code restart_in(play_mode mode) {
        return replace_stream([&] {
            drop_stream();
            resume_at_played_time();
            play_in(mode);
            request_.speed_code = stream_speed_code(mode, speed());
            return open_stream_marked(&record_play_request::mode_change);
        });
    }

    void play_in(play_mode mode) {
        if (mode != play_mode::pause) mode_ = mode;
        const bool backward = is_reverse(mode);
        if (!is_still(mode) && backward_.exchange(backward) != backward) {
            QXPlaySetPlayMode(play_port(), backward ? kTurnBackward : kTurnForward, 0);
        }
        QXPlaySetPlayMode(play_port(), play_mode_to_play_speed(mode), 0);
    }

    // The session runs on without a port once QXPlay has ended the play, and a frame that comes
    // then is held, neither offered nor played. The end stops the stream before the port goes, and
    // that stop waits for the stream's frames.
    int32_t on_playback_data(const void* data, uint32_t length) {
        const uint64_t port = play_port();
        if (!running() || port == 0 || port_.withdrawn()) return kFrameHeld;
        return play(port, data, length);
    }

    // A frame that comes while a stream starts, or after QXNet refused one, may be of a stream
    // that no stop waits for: the use keeps the port until the frame has been played.
    int32_t on_unsettled_playback_data(const void* data, uint32_t length) {
        if (!running()) return kFrameHeld;
        const auto port = use_port();
        return port ? play(port.get(), data, length) : kFrameHeld;
    }

    int32_t play(uint64_t port, const void* data, uint32_t length) {
        const int32_t verdict = offer_frame(data, length);
        if (verdict != kPlayFrame) return verdict == kHoldFrame ? kFrameHeld : kFrameTaken;
        if (port_.withdrawn()) return kFrameHeld;  // the play ended while the frame was offered
        return QXPlayInputNetFrame(port, data, length) == kPlayBufferFull ? kFrameHeld
                                                                          : kFrameTaken;
    }

    void on_playback_status(int32_t code) {
        report(word_of(playback_status_words, code, "unknown error"));
    }

    void on_playback_text(const char* text) {
        if (text) deliver_in_turn(text);
    }

    void on_playback_play_message(uint32_t code) {
        if (code == kPlayWantsData) {
            request_more_frame();
        } else if (code == kPlayIsOver) {
            end_play();
        } else {
            report(word_of(playback_message_words, code, "unknown error"));
        }
    }

    void report(const char* word) {
        if (word) deliver_in_turn(playback_status_json(channel_, word));
    }

    void log_stop() const noexcept { log_result(tag(channel_), "remote_playback stop", true); }

    uint32_t channel_ = 0;
    std::atomic<bool> needs_halt_{false};
    std::atomic<play_mode> mode_{play_mode::normal};  // never pause, which remembers the mode
    std::atomic<bool> backward_{false};
    std::atomic<uint8_t> running_speed_{0};

    std::atomic<bool> replacing_{false};
    record_play_request request_{};  // belongs to whoever has claimed replacing_
    std::string record_type_list_;

    recursive_lock asking_lock_;
    net_handle stream_{entrance(), [this](uint64_t& stream) { close_stream(stream); }};
};

}  // namespace

session_handle device_start_remote_playback(device& owner,
                                            const remote_playback_start_record& record) {
    return start_session(std::make_shared<remote_playback>(owner, record), record);
}

}  // namespace qx
