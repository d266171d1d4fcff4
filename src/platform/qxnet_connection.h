// QXNet: logins, device information and commands.
#pragma once

#include "platform/wire.h"

namespace qx {

struct connection_start_param {
    const char* ip_or_id;
    uint32_t port;
    uint32_t reserved1;
    const char* user_name;
    const char* password;
    uint8_t reserved2[16];
    void* user;
    uint32_t fixed1;  // always 1
    uint32_t reserved3;
    void (*on_message)(uint16_t code, const void* data, uint32_t length, void* user);
    uint32_t fixed2;  // always 1
    uint8_t reserved4[12];
    uint32_t p2p_type;
    uint32_t reserved5;
    const char* ddns_id_server;
    uint8_t reserved6[2];
    uint8_t oem_type;
    uint8_t protocol_mask;
    uint32_t reserved7;
    void (*on_status_ex)(uint32_t status, const char* device_info, const char* channel_info,
                         void* user);
    void (*on_status)(uint32_t status, const void* payload, void* user);
    const char* remote_terminal_info;
    uint8_t check_http_api_version;
    uint8_t real_protocol;
    uint8_t disable_media_in_auto_mode;
    uint8_t check_new_cgi;
    uint32_t reserved8;
    const char* register_uid;
    const char* event_check_ext_data;
    uint8_t reserved9[224];
};
QX_ASSERT_SIZE(connection_start_param, 384);
QX_ASSERT_OFFSET(connection_start_param, user, 48);
QX_ASSERT_OFFSET(connection_start_param, p2p_type, 88);
QX_ASSERT_OFFSET(connection_start_param, oem_type, 106);
QX_ASSERT_OFFSET(connection_start_param, register_uid, 144);

// The payload of the statuses that tell which way the connection takes.
struct connection_mode_record {
    uint8_t reserved[8];
    uint16_t vid;
    uint16_t pid;
    uint16_t gid;
};
QX_ASSERT_SIZE(connection_mode_record, 14);

struct simple_cmd_record {
    uint32_t command_class;
    uint32_t command_code;
    uint64_t argument1;
    uint32_t argument2;
    uint32_t reserved;
};
QX_ASSERT_SIZE(simple_cmd_record, 24);

struct ptz_control_record {
    struct cruise_presets {
        uint8_t count;
        uint8_t fixed;  // always 5
        uint8_t speed;
        uint8_t reserved;
        uint8_t numbers[32];
    };

    uint32_t channel;
    uint32_t action;
    union {
        uint32_t values[9];
        cruise_presets cruise;
    };
};
QX_ASSERT_SIZE(ptz_control_record, 44);

struct device_capture_record {
    uint32_t channel;
    uint8_t reserved1[12];
    char picture_name[260];
    uint32_t fixed;  // always 8
    uint8_t reserved2[8];
};
QX_ASSERT_SIZE(device_capture_record, 288);
QX_ASSERT_OFFSET(device_capture_record, fixed, 276);

// Results of QXNetPTZControl; any other is a failure.
inline constexpr int32_t kPtzDone = 1;
inline constexpr int32_t kPtzNoRight = 2;

QX_IMPORTED uint64_t QXNetConnectionStartV1(const connection_start_param* param);
QX_IMPORTED int32_t QXNetConnectionStop(uint64_t* connection);
QX_IMPORTED int32_t QXNetResetConnection(uint64_t connection);

// 0 is a failure.
QX_IMPORTED int32_t QXNetGetDevInfo(uint64_t connection, void* login_rsp, uint32_t size);
QX_IMPORTED int32_t QXNetGetHttpDevInfo(uint64_t connection, void* http_dev_info, uint32_t size);
QX_IMPORTED int32_t QXNetCapture(uint64_t connection, const device_capture_record* record);

QX_IMPORTED int32_t QXNetSimpleCmd(uint64_t connection, const simple_cmd_record* record);
QX_IMPORTED int32_t QXNetPTZControl(uint64_t connection, uint32_t command,
                                    const ptz_control_record* record);

// 0 is success.
QX_IMPORTED int32_t QXNetSetEvenCheck(uint64_t connection, const char* data);

}  // namespace qx
