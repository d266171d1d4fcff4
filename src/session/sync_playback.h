#pragma once

#include "qx_sdk_wrapper.h"

namespace qx {

// A group of playbacks in lockstep. A null record fails, with the log lines of any failed start.
session_handle sync_playback_start(const sync_playback_start_record* record);

}  // namespace qx
