#pragma once

#include "qx_sdk_wrapper.h"

namespace qx {

// One local file, or a list of them as one recording, in a window.
session_handle local_playback_start(const local_playback_start_record& record);

}  // namespace qx
