#include "qxnet/net.h"

#include "platform/qxnet.h"

namespace standin {

library& net() {
    return never_destroyed<library>();
}

control* QXNetStandIn() {
    return &net();
}

}  // namespace standin

using namespace standin;

int32_t qx::QXNetInit(const sdk_wrapper_init_record* record) {
    return net().answer(request(__func__, record).text(record->json), 0);
}

int32_t qx::QXNetRelease() {
    net().shut_down();
    return net().answer(request(__func__), 0);
}

int32_t qx::QXNetInitP2PServerInfo(const p2p_server_info_record* record) {
    return net().answer(
        request(__func__, record).text(record->iot_router).text(record->cache_directory), 0);
}

int32_t qx::QXNetInitLog(const net_log_record* record) {
    return net().answer(request(__func__, record).text(record->directory), 0);
}
