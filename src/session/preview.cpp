#include "session/preview.h"

#include "common/result.h"
#include "common/words.h"
#include "platform/qxnet_stream.h"
#include "session/playing_session.h"

namespace qx {
namespace {

constexpr word<uint8_t> stream_type_words[] = {
    {"main stream", 0}, {"sub stream", 1},          {"mobile stream", 2},
    {"zero stream", 4}, {"zero channel stream", 4},
};

constexpr word<uint32_t> preview_status_words[] = {
    {"start open stream", 201},  {"open stream success", 202},
    {"open stream failed", 203}, {"preivew closed", 204},
    {"max preivew number", 208}, {"network frame arrieved", 209},
    {"device playback", 306},    {"not enough bandwidth", 308},
    {"no authority", 309},       {"preview active failed", 323},
    {"4k frame", 326},
};

constexpr word<uint32_t> play_message_words[] = {
    {"create decoder failed", 21},
    {"fisheye frame", 34},
    {"normal frame", 35},
    {"render picture", 40},
};

uint8_t stream_type_of(json::view request) {
    return code_of(stream_type_words, request["stream type"].text(), 0);
}

class preview final : public playing_session {
public:
    preview(device& owner, const preview_start_record& record)
        : playing_session("preview", &owner, record) {}

    log_tag own_tag() const noexcept override { return tag(channel_); }

    qx_error_code start(const preview_start_record& record) {
        const auto request = json::parse(record.json);
        if (!request) return log_error(tag(), "preview start", qx_parse_json_error);
        const auto channel = request["channel"].within<uint8_t>();
        if (!channel) return log_error(tag(), "preview start", qx_invalid_argument);
        if (!port_.create(play_kind::preview)) return qx_failed;

        QXPlaySetCallbackMessageEx(play_port(), relay<&preview::on_preview_play_message>,
                                   user_value());
        // An application that takes the pictures draws them itself.
        bind_window(record.on_picture ? nullptr : record.window, request.root());
        QXPlaySetCushionRange(play_port(), 1, 200);
        register_draw_and_zoom();
        register_picture_callbacks(record);
        register_many_callbacks();
        QXPlayStartPlay(play_port());

        channel_ = *channel;
        auto_connect_ = request["auto connect"].boolean();
        stream_type_ = stream_type_of(request.root());
        const bool started = run_with(stream_, [&] { return open_stream(); });
        log_result(tag(channel_), "preview start", started);
        return success_if(started);
    }

    qx_error_code switch_stream_type(const char* json) override {
        if (!stream_) return qx_failed;
        const auto request = json::parse(json);
        if (!request) return qx_parse_json_error;
        const uint8_t stream_type = stream_type_of(request.root());
        if (stream_type == stream_type_) return qx_success;

        // Of two switches at once, the one that stops the stream starts the next.
        if (!stream_.release()) return qx_failed;
        stream_type_ = stream_type;
        flush_port();
        return success_if(stream_.adopt(starting([&] { return open_stream(); })));
    }

    void stop() noexcept override {
        set_running(false);
        stream_.release();
        if (port_.release(QXPlayStopPlay)) log_result(tag(channel_), "preview stop", true);
    }

private:
    void register_picture_callbacks(const preview_start_record& start) {
        play_picture_record record{start.on_picture, start.user};
        if (start.on_second_picture && start.second_picture_value != 0) {
            record.on_second_picture = start.on_second_picture;
            record.second_picture_value = start.second_picture_value;
        }
        if (record.on_picture || record.on_second_picture) {
            QXPlayRegisterPictureCallback(play_port(), &record);
        }
    }

    uint64_t open_stream() {
        const preview_net_record record{
            .channel = channel_,
            .stream_type = stream_type_,
            .auto_connect = auto_connect_,
            .on_data = frame_relay<&preview::on_preview_data>,
            .user = user_value(),
            .on_status = relay<&preview::on_preview_status>,
            .on_text = relay<&preview::on_preview_text>,
        };
        return QXNetStartPreviewV1(connection_handle(), &record);
    }

    void on_preview_data(const void* data, uint32_t length) {
        if (running() && offer_frame(data, length) == kPlayFrame) {
            QXPlayInputNetFrame(play_port(), data, length);
        }
    }

    void on_preview_status(uint32_t code) {
        if (const char* word = word_of(preview_status_words, code)) {
            deliver_in_turn(status_json(word));
        }
    }

    void on_preview_text(const char* text) {
        if (text) deliver_in_turn(text);
    }

    void on_preview_play_message(uint32_t code) {
        deliver_in_turn(status_json(word_of(play_message_words, code, "unknown error")));
    }

    uint32_t channel_ = 0;
    bool auto_connect_ = false;
    std::atomic<uint8_t> stream_type_{0};
    net_handle stream_{
        entrance(), [this](uint64_t& stream) { QXNetStopPreview(connection_handle(), &stream); }};
};

}  // namespace

session_handle device_start_preview(device& owner, const preview_start_record& record) {
    return start_session(std::make_shared<preview>(owner, record), record);
}

}  // namespace qx
