// The controls of a play port that have something to translate, whichever session owns it.
#pragma once

#include "common/json.h"
#include "qx_sdk_wrapper.h"

namespace qx {

qx_error_code start_local_record(uint64_t port, json::view request);
qx_error_code switch_record_file(uint64_t port, json::view request);
qx_error_code capture_picture(uint64_t port, json::view request);
qx_error_code set_render_proportion(uint64_t port, json::view request);
qx_error_code fisheye_mouse_control(uint64_t port, json::view request);
qx_error_code fisheye_ptz_control(uint64_t port, json::view request);

enum class frame_source { decoded, network };
qx_error_code get_frame_info_json(uint64_t port, char* buffer, int32_t size, frame_source source);

qx_error_code get_current_time(uint64_t port, char* buffer, int32_t size);

// Each margin is a fraction of the picture.
void adjust_render_frame_rect(uint64_t port, float left, float top, float right, float bottom);

}  // namespace qx
