// Device messages as the application's message_callback gets them.
#pragma once

#include "common/bytes.h"

namespace qx {

class device_connection;

void handle_device_message(device_connection& connection, uint16_t code, byte_view payload);

}  // namespace qx
