// The login response, and the abilities and authorities that are read from it.
#pragma once

#include <string>
#include <string_view>

#include "device/connection_state.h"

namespace qx {

class device_connection;

device_facts facts_of(const login_rsp_record& login_rsp);
std::string login_rsp_to_json(device_connection& connection);

// Of one channel from 0 to 255.
bool device_has_ability(device_connection& connection, std::string_view term, uint8_t channel);
bool device_has_authority(device_connection& connection, std::string_view term, uint8_t channel);

}  // namespace qx
