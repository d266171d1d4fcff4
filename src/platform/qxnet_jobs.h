// QXNet: face subscriptions, upgrades, tunnels, HTTP requests and parameter files.
#pragma once

#include "platform/wire.h"

namespace qx {

struct face_report_info {
    uint8_t type;
    uint8_t version;
};

template <class... Values>
struct face_subscription_record {
    void (*on_data)(Values..., void* user);
    void (*on_status)(uint64_t status, void* user);
    void* user;
    uint8_t reserved[256];
};
using face_report_subscription =
    face_subscription_record<const void*, int32_t, const face_report_info*>;
using face_param_subscription = face_subscription_record<const char*, int32_t>;
QX_ASSERT_SIZE(face_report_subscription, 280);
QX_ASSERT_SIZE(face_param_subscription, 280);

struct face_param_send_record {
    const char* json;
    uint32_t length;
    uint8_t reserved[260];
};
QX_ASSERT_SIZE(face_param_send_record, 272);

struct upgrade_start_record {
    const char* file_name;
    // `value` is a percentage or the address of an ipc_upgrade_status_record, by the status.
    void (*on_status)(uint32_t status, const void* value, void* user);
    void* user;
    uint32_t file_type;
    uint32_t first_channels;  // 0 to 31
    int32_t sleep_time;
    uint32_t further_channels[17];  // by channel / 32, so the first word is never used
};
QX_ASSERT_SIZE(upgrade_start_record, 104);
QX_ASSERT_OFFSET(upgrade_start_record, further_channels, 36);

struct ipc_upgrade_status_record {
    uint32_t reserved;
    int32_t channel;
    uint8_t result;
    int8_t percent;
};
QX_ASSERT_OFFSET(ipc_upgrade_status_record, percent, 9);

struct p2p_tunnel_status_record {
    uint32_t status;
    uint8_t reserved1[12];
    void* user;
    uint8_t reserved2[40];
    const char* real_ip_or_id;
    uint32_t real_port;
    uint32_t reserved3;
    const char* protocol;
    const char* local_address;
    uint32_t local_port;
};
QX_ASSERT_OFFSET(p2p_tunnel_status_record, real_ip_or_id, 64);
QX_ASSERT_OFFSET(p2p_tunnel_status_record, local_port, 96);

struct p2p_tunnel_start_record {
    const char* ip_or_id;
    uint32_t port;
    uint32_t p2p_type;
    const char* ddns_id_server;
    void (*on_status)(const p2p_tunnel_status_record* status);
    void* user;
    uint8_t oem_type;
    uint8_t protocol_mask;
    uint8_t check_http_api_version;
    uint8_t reserved[253];
};
QX_ASSERT_SIZE(p2p_tunnel_start_record, 296);
QX_ASSERT_OFFSET(p2p_tunnel_start_record, oem_type, 40);

struct http_response_record {
    const char* text;
    void* user;
};

struct http_request_record {
    const char* url;
    const char* body;
    uint8_t method;  // 0 is GET, 1 any other
    uint8_t reserved1[7];
    void (*on_response)(const http_response_record* response);
    void* user;
    uint8_t reserved2[256];
};
QX_ASSERT_SIZE(http_request_record, 296);
QX_ASSERT_OFFSET(http_request_record, on_response, 24);

struct param_import_record {
    uint32_t struct_size;
    uint32_t length;
    uint8_t reserved[32];
    uint8_t data[384 * 1024];
};
QX_ASSERT_SIZE(param_import_record, 393256);

struct param_export_record {
    void* user;
    void (*on_data)(const void* data, uint32_t length, void* user);
};
QX_ASSERT_SIZE(param_export_record, 16);

QX_IMPORTED uint64_t QXNetStartAlarmRequestInfo(uint64_t connection,
                                                const face_report_subscription* record);
QX_IMPORTED int32_t QXNetStopAlarmRequestInfo(uint64_t* subscription);
QX_IMPORTED uint64_t QXNetStartAlarmParamInfo(uint64_t connection,
                                              const face_param_subscription* record);
QX_IMPORTED int32_t QXNetSendAlarmParamJson(uint64_t subscription,
                                            const face_param_send_record* record);
QX_IMPORTED int32_t QXNetStopAlarmParamInfo(uint64_t* subscription);

QX_IMPORTED uint64_t QXNetStartRemoteUpgradeEx(uint64_t connection,
                                               const upgrade_start_record* record);
QX_IMPORTED int32_t QXNetStopRemoteUpgrade(uint64_t* upgrade);

QX_IMPORTED uint64_t QXNetStartP2PTunnel(const p2p_tunnel_start_record* record);
QX_IMPORTED int32_t QXNetStopP2PTunnel(uint64_t* tunnel);

QX_IMPORTED uint64_t QXNetStartHttpClient(const http_request_record* record);
QX_IMPORTED int32_t QXNetStopHttpClient(uint64_t* request);

// 0 is a failure. All the data of an export has come when the call returns.
QX_IMPORTED uint32_t QXNetRemoteParamImportNew(uint64_t connection,
                                               const param_import_record* record);
QX_IMPORTED uint32_t QXNetExportBackupNew(uint64_t connection, const param_export_record* record);

}  // namespace qx
