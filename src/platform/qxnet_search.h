// QXNet's device search, and its re-addressing of a found device.
#pragma once

#include "platform/wire.h"

namespace qx {

// A found device's record: this many bytes, then its serial number up to a terminator.
inline constexpr size_t kSearchedDeviceFixedSize = 396;

// Called for each found device, then once with null.
using search_result_callback = int32_t (*)(const char* searched_device_info, void* user);

struct search_dev_record {
    search_result_callback on_result;
    void* user;
    uint8_t oem_code;
    uint8_t reserved1;
    uint16_t timeout_ms;
    uint8_t reserved2[4];
};
QX_ASSERT_SIZE(search_dev_record, 24);
QX_ASSERT_OFFSET(search_dev_record, timeout_ms, 18);

struct search_dev_p2p_record {
    search_result_callback on_result;
    void* user;
    uint8_t oem_code;
    uint8_t reserved1[3];
    char start_ip[64];
    char stop_ip[64];
    uint16_t timeout_ms;
    uint8_t reserved2[258];
};
QX_ASSERT_SIZE(search_dev_p2p_record, 408);
QX_ASSERT_OFFSET(search_dev_p2p_record, start_ip, 20);
QX_ASSERT_OFFSET(search_dev_p2p_record, timeout_ms, 148);

struct start_search_record {
    search_result_callback on_result;
    void* user;
    uint8_t oem_code;
    uint8_t reserved1[7];
    const char* start_ip;
    const char* stop_ip;
    uint32_t timeout_ms;
    uint8_t reserved2[260];
};
QX_ASSERT_SIZE(start_search_record, 304);
QX_ASSERT_OFFSET(start_search_record, start_ip, 24);
QX_ASSERT_OFFSET(start_search_record, timeout_ms, 40);

// Addresses are in network order.
struct new_dev_info_record {
    char header[16] = "12";
    char user[64];
    char password[64];
    uint32_t original_ip;
    uint32_t change_ip;
    uint32_t netmask;
    uint32_t gateway;
    uint32_t dns1;
    uint32_t dns2;
    char mac[40];
    uint64_t device_type;
    uint32_t media_port;
    uint32_t web_port;
    uint8_t network_mode;
    uint8_t fixed[2] = {1, 0};
    uint8_t point_to_point;
    uint8_t reserved[516];
};
QX_ASSERT_SIZE(new_dev_info_record, 744);
QX_ASSERT_OFFSET(new_dev_info_record, original_ip, 144);
QX_ASSERT_OFFSET(new_dev_info_record, device_type, 208);
QX_ASSERT_OFFSET(new_dev_info_record, point_to_point, 227);

QX_IMPORTED int32_t QXNetSearchDev(const search_dev_record* record);
QX_IMPORTED int32_t QXNetSearchDevPoint2Point(const search_dev_p2p_record* record);

// The closing null of a search that was refused or stopped may come at any time, or never.
QX_IMPORTED uint64_t QXNetStartSearchDevice(const start_search_record* record);
QX_IMPORTED int32_t QXNetStopSearchDevice(uint64_t* search);

// Not zero when the device took the settings.
QX_IMPORTED int32_t QXNetSetNewDevInfoEx(const new_dev_info_record* record);

}  // namespace qx
