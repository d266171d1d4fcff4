#pragma once

#include "session/base_instance.h"

namespace qx {

// {"channel": channel, "status": word}
Json::Value playback_status_json(uint32_t channel, const char* word);

// What the sessions that show a picture share: the wiring of their play port.
class playing_session : public base_instance {
protected:
    // Their start records differ, but name these members alike.
    template <class StartRecord>
    playing_session(const char* name, device* owner, const StartRecord& record)
        : base_instance(name, owner, record.on_json, record.user),
          on_raw_frame_(record.on_raw_frame),
          on_draw_(record.on_draw),
          on_zoom_(record.on_zoom),
          many_callbacks_(std::to_array(record.many_callbacks)) {}

    void bind_window(void* window, json::view start_json);
    void register_draw_and_zoom();
    void register_many_callbacks();

    // Drops what the port has of a stream that was just stopped.
    void flush_port();

    // What the application says to a frame; kPlayFrame when it has no callback for that.
    static constexpr int32_t kPlayFrame = 1;
    int32_t offer_frame(const void* data, uint32_t length) const {
        return on_raw_frame_ ? on_raw_frame_(data, length, user()) : kPlayFrame;
    }

private:
    void on_zoom(const play_zoom_area* area);

    const raw_frame_callback on_raw_frame_;
    const draw_callback on_draw_;
    const zoom_callback on_zoom_;
    const std::array<play_callback, 4> many_callbacks_;
};

}  // namespace qx
