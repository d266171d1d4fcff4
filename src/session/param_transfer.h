// A device's whole configuration as one file. Both are over when the call returns, so neither is a
// session.
#pragma once

#include "device/connection.h"

namespace qx {

qx_error_code import_param(device_connection& connection, const remote_import_record& file);
qx_error_code export_param(device_connection& connection, const remote_export_record& receiver);

}  // namespace qx
