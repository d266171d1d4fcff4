// QXNet, the imported library that talks to devices: start-up, logs and P2P set-up. The headers
// beside this one declare the rest, by area.
//
// A start returns a handle, 0 when it is refused. Callbacks come on QXNet's threads, several at
// once and possibly before the start has returned. A stop returns when no other callback of its
// handle runs, and may be called from one.
#pragma once

#include "platform/wire.h"
#include "qx_sdk_wrapper.h"

namespace qx {

QX_ASSERT_SIZE(sdk_wrapper_init_record, 280);

struct p2p_server {
    char address[128];
    int32_t port;
};

struct p2p_server_info_record {
    p2p_server main_server;
    p2p_server sub_server;
    uint8_t oem_mode;
    uint8_t us_region;
    uint8_t disable_tutk;
    uint8_t reserved1[13];
    p2p_callback on_p2p;
    void* user;
    const char* iot_router;
    const char* cache_directory;
    uint8_t reserved2[216];
};
QX_ASSERT_SIZE(p2p_server_info_record, 528);
QX_ASSERT_OFFSET(p2p_server_info_record, oem_mode, 264);
QX_ASSERT_OFFSET(p2p_server_info_record, on_p2p, 280);

struct net_log_record {
    char path[256];
    uint8_t net_log;
    uint8_t reserved1[2];
    uint8_t main_loop_log;
    uint8_t reserved2[8];
    uint8_t p2p_log;
    uint8_t http_log;
    uint8_t reserved3[66];
    const char* directory;
    uint8_t reserved4[184];
};
QX_ASSERT_SIZE(net_log_record, 528);
QX_ASSERT_OFFSET(net_log_record, p2p_log, 268);
QX_ASSERT_OFFSET(net_log_record, directory, 336);

struct p2p_status_request {
    char p2p_id[64];
    uint32_t time_out;
    uint32_t p2p_type;
    uint8_t reserved[256];
};
QX_ASSERT_SIZE(p2p_status_request, 328);

struct p2p_status_response {
    int32_t status;  // 0 is online
    uint8_t reserved[268];
};
QX_ASSERT_SIZE(p2p_status_response, 272);

struct network_status_record {
    uint8_t reserved[256];
};

QX_IMPORTED int32_t QXNetInit(const sdk_wrapper_init_record* record);
QX_IMPORTED int32_t QXNetRelease();
QX_IMPORTED int32_t QXNetInitP2PServerInfo(const p2p_server_info_record* record);
QX_IMPORTED int32_t QXNetInitLog(const net_log_record* record);

// 0 is success.
QX_IMPORTED int32_t QXNetCheckP2POnlineStatus(const p2p_status_request* record,
                                              p2p_status_response* response);
QX_IMPORTED int32_t QXNetInitP2P(uint32_t p2p_type, int32_t option);
QX_IMPORTED int32_t QXNetRegisterP2PProcessCallback(p2p_callback on_progress, void* user);
QX_IMPORTED int32_t QXNetEnableTutkManyConnection(int32_t enable);
QX_IMPORTED int32_t QXNetSetOperatorPlmn(const char* plmn);
QX_IMPORTED int32_t QXNetNetworkStatusChanged(const network_status_record* record);
QX_IMPORTED int32_t QXNetP2PEnterBackgroundDestroy(int32_t in_background);

}  // namespace qx
