#pragma once

#include "device/device.h"

namespace qx {

// The device's face and object snapshots. A device has at most one such session.
session_handle device_start_human_face_alarm_report(device& owner,
                                                    const human_face_start_record& record);

// The channel that face parameters are sent and answered on.
session_handle device_start_human_face_remote_param(device& owner,
                                                    const human_face_start_record& record);

}  // namespace qx
