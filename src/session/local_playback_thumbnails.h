#pragma once

#include "qx_sdk_wrapper.h"

namespace qx {

// Pictures of a local file at the times that the application asks for.
session_handle local_playback_thumbnails_start(const char* json,
                                               thumbnail_picture_callback on_picture, void* user);

}  // namespace qx
