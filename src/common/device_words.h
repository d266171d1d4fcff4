// The word tables that logins, sessions and device searches share. Any other word means code 0.
#pragma once

#include <cstdint>

#include "common/words.h"

namespace qx {

inline constexpr word<uint32_t> p2p_type_table[] = {
    {"ip", 0},    {"id", 1},       {"tutk", 2},        {"movar", 4},     {"K05", 4},  {"jn", 5},
    {"qxjn", 7},  {"talvero", 10}, {"N14", 10},        {"kesto ks", 11}, {"K08", 11}, {"zint", 21},
    {"ddns", 23}, {"TOV", 14},     {"dorvanek v2", 9}, {"qx", 24},
};

inline constexpr word<uint8_t> oem_type_table[] = {
    {"default", 0}, {"vab", 2},     {"K21", 2},    {"miratone", 3}, {"K43", 3},  {"feltro", 4},
    {"K36", 4},     {"vendoro", 6}, {"K58", 6},    {"pavik", 7},    {"K19", 7},  {"rud", 8},
    {"M72", 8},     {"K64", 11},    {"K36-1", 12}, {"K27", 13},     {"M35", 14},
};

}  // namespace qx
