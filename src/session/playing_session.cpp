#include "session/playing_session.h"

namespace qx {

Json::Value playback_status_json(uint32_t channel, const char* word) {
    Json::Value status = status_json(word);
    json::put(status, "channel", channel);
    return status;
}

void playing_session::bind_window(void* window, json::view start_json) {
    const play_window_record record{.disable_hardware_decode =
                                        start_json["disable hardware decode"].boolean()};
    QXPlaySetPlayWndEx(play_port(), window, &record);
}

void playing_session::register_draw_and_zoom() {
    if (on_draw_) QXPlayRegisterSdkwrapperDrawCallback(play_port(), on_draw_, user());
    if (on_zoom_) {
        const play_zoom_record record{relay<&playing_session::on_zoom>, user_value()};
        QXPlaySetZoomCallback(play_port(), &record);
    }
}

void playing_session::register_many_callbacks() {
    if (many_callbacks_ == decltype(many_callbacks_){}) return;
    play_callbacks_record record{user()};
    std::copy(many_callbacks_.begin(), many_callbacks_.end(), record.many_callbacks);
    QXPlayRegisterManyCallbacks(play_port(), &record);
}

void playing_session::flush_port() {
    QXPlayClearFrameBuffer(play_port());
    QXPlayClearFlagEx(play_port(), 1);
}

void playing_session::on_zoom(const play_zoom_area* area) {
    if (!area || !running()) return;
    Json::Value zoom_json;
    json::put(zoom_json, "picture width", area->picture_width);
    json::put(zoom_json, "picture height", area->picture_height);
    json::put(zoom_json, "zoom left", area->left);
    json::put(zoom_json, "zoom top", area->top);
    json::put(zoom_json, "zoom width", area->width);
    json::put(zoom_json, "zoom height", area->height);
    on_zoom_(json::styled(zoom_json).c_str(), user());
}

}  // namespace qx
