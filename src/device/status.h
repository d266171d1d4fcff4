// Connection statuses: their documents, and what follows a successful login.
#pragma once

#include "device/connection_state.h"
#include "platform/qxnet_connection.h"

namespace qx {

class device_connection;

// A status and what came with it, for as long as its callback runs: texts are null when absent.
struct connection_status {
    static connection_status with_payload(uint32_t code, const void* payload);
    static connection_status with_info(uint32_t code, const char* device_info,
                                       const char* channel_info);

    uint32_t code;
    connection_mode_record mode;
    const char* http_body = nullptr;
    const char* device_info = nullptr;
    const char* channel_info = nullptr;
};

void handle_connection_status(device_connection& connection, const connection_status& status);

// What a successful login's status could not do before the login had its handle.
void follow_up_login(device_connection& connection, login_mode mode);
void fetch_http_dev_info(device_connection& connection);

}  // namespace qx
