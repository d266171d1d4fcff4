#include "api/frame.h"
#include "session/http_client.h"
#include "session/human_face.h"
#include "session/p2p_tunnel.h"
#include "session/param_transfer.h"
#include "session/upgrade.h"

using namespace qx;

session_handle qx_start_human_face_alarm_report(const human_face_start_record* record) {
    return start_on_record(record, device_start_human_face_alarm_report);
}

int32_t qx_stop_human_face_alarm_report(session_handle session) {
    return stop_session(session, stop_scope::device_session);
}

session_handle qx_start_human_face_param(const human_face_start_record* record) {
    return start_on_record(record, device_start_human_face_remote_param);
}

int32_t qx_send_human_face_param(session_handle session, const char* json, int32_t length) {
    return with_session(session,
                        [&](base_instance& s) { return s.send_human_face_param(json, length); });
}

int32_t qx_stop_human_face_param(session_handle session) {
    return stop_session(session, stop_scope::device_session);
}

session_handle qx_start_upgrade(device_handle handle, const char* json, upgrade_callback on_status,
                                void* user) {
    return start_on(handle,
                    [&](device& d) { return device_start_upgrade(d, json, on_status, user); });
}

int32_t qx_stop_upgrade(session_handle session) {
    return stop_session(session, stop_scope::device_session);
}

session_handle qx_start_p2p_tunnel(const char* json, json_callback on_json, void* user) {
    return start_without_device(p2p_tunnel_start, json, on_json, user);
}

int32_t qx_stop_p2p_tunnel(session_handle session) {
    return stop_session(session, stop_scope::any_session);
}

session_handle qx_start_http_client(const http_client_start_record* record) {
    return record ? start_without_device(http_client_start, *record) : nullptr;
}

int32_t qx_stop_http_client(session_handle session) {
    return stop_session(session, stop_scope::any_session);
}

int32_t qx_remote_import(const remote_import_record* record) {
    if (!record) return qx_failed;
    return with_device(record->device,
                       [&](device& d) { return import_param(*d.connection(), *record); });
}

int32_t qx_remote_export(const remote_export_record* record) {
    if (!record) return qx_failed;
    return with_device(record->device,
                       [&](device& d) { return export_param(*d.connection(), *record); });
}
