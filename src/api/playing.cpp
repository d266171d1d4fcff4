#include "api/frame.h"
#include "session/preview.h"

using namespace qx;

session_handle qx_start_preview(const preview_start_record* record) {
    return start_on_record(record, device_start_preview);
}

int32_t qx_stop_preview(session_handle session) {
    return stop_session(session, stop_scope::device_session);
}

int32_t qx_switch_stream_type(session_handle session, const char* json) {
    return with_session(session, [&](base_instance& s) { return s.switch_stream_type(json); });
}

void* qx_get_decoded_frame(session_handle session, int32_t* valid) {
    const bool running = ask_session(
        session, false, [](base_instance& s) { return !s.owner() || s.owner()->holds(s); });
    if (valid) *valid = running ? 1 : 0;
    return nullptr;
}
