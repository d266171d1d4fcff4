// Commands that go straight to a logged-in device.
#pragma once

#include "device/connection.h"

namespace qx {

qx_error_code ptz_control(device_connection& connection, const char* json);
qx_error_code new_ptz_control(device_connection& connection, const char* json);
qx_error_code capture_from_device(device_connection& connection, const char* json);

void reset_connection(device_connection& connection);
void send_simple_command(device_connection& connection, const simple_command_record& command);
qx_error_code set_even_check_data(device_connection& connection, const char* data);

}  // namespace qx
