#include "session/local_playback_thumbnails.h"

#include "common/result.h"
#include "session/base_instance.h"
#include "session/local_file.h"

namespace qx {
namespace {

constexpr const char* kStart = "local_playback_thumbnails start";

void on_local_thumbnail_message(uint32_t /*code*/, void* /*user*/) noexcept {}

class local_playback_thumbnails final : public base_instance {
public:
    local_playback_thumbnails(thumbnail_picture_callback on_picture, void* user)
        : base_instance("local_playback_thumbnails", nullptr, nullptr, user),
          on_picture_(on_picture) {}

    qx_error_code start(const char* json) {
        const auto request = json::parse(json);
        if (!request) return log_error(tag(), kStart, qx_parse_json_error);
        if (!port_.create(play_kind::local_thumbnails)) {
            log_result(tag(), kStart, false);
            return qx_failed;
        }
        const int32_t refusal =
            open_file(play_port(), request["file name"].text(), request["password"].text());
        if (refusal != 0) return log_error(tag(), kStart, play_open_result_map(refusal));

        const bool png = request["picture type"].text() == "png";
        QXPlaySetCapturePictureCallback(
            play_port(), png ? picture_kind::png : picture_kind::other,
            relay<&local_playback_thumbnails::on_local_thumbnail_picture>, user_value());
        QXPlaySetCallbackMessageEx(play_port(), on_local_thumbnail_message, user_value());
        set_running(true);
        QXPlayStartPlay(play_port());
        log_result(tag(), kStart, true);
        return qx_success;
    }

    qx_error_code input_local_playback_time(uint64_t time) override {
        return success_if(QXPlaySetCurPlayedTime(play_port(), time * 1000) == 0);
    }

    void stop() noexcept override {
        set_running(false);
        if (port_.release(QXPlayStopPlay)) {
            log_result(tag(), "local_playback_thumbnails stop", true);
        }
    }

private:
    void on_local_thumbnail_picture(const void* data, uint32_t length, uint64_t /*unused*/) {
        if (running() && data && length != 0 && on_picture_) on_picture_(data, length, 0, user());
    }

    const thumbnail_picture_callback on_picture_;
};

}  // namespace

session_handle local_playback_thumbnails_start(const char* json,
                                               thumbnail_picture_callback on_picture, void* user) {
    return start_session(std::make_shared<local_playback_thumbnails>(on_picture, user), json);
}

}  // namespace qx
