/*
 * Gives the program its one library object and answers the calls that prepare and release the
 * network side. The setup calls only describe themselves as a request, with the texts their
 * records point to, and are answered 0. Two calls do more: the release shuts the library down
 * before it is answered, and the online check fills in the caller's response.
 */
#include "qxnet/net.h"

#include "platform/qxnet.h"

namespace standin {

// The other network calls reach the library through here, so connections and handles are known to
// all of them alike.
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

int32_t qx::QXNetCheckP2POnlineStatus(const p2p_status_request* record,
                                      p2p_status_response* response) {
    // The response is written inside the function given to answer_with, as part of making the
    // answer. The caller's pointer must therefore not be null whenever that function runs.
    return net().answer_with(request(__func__, record, response), [&] {
        response->status = 0;
        return 0;
    });
}

int32_t qx::QXNetInitP2P(uint32_t p2p_type, int32_t option) {
    return net().answer(request(__func__, p2p_type, option), 0);
}

int32_t qx::QXNetRegisterP2PProcessCallback(p2p_callback on_progress, void* user) {
    return net().answer(request(__func__, on_progress, user), 0);
}

int32_t qx::QXNetEnableTutkManyConnection(int32_t enable) {
    return net().answer(request(__func__, enable), 0);
}

int32_t qx::QXNetSetOperatorPlmn(const char* plmn) {
    return net().answer(request(__func__, plmn), 0);
}

int32_t qx::QXNetNetworkStatusChanged(const network_status_record* record) {
    return net().answer(request(__func__, record), 0);
}

int32_t qx::QXNetP2PEnterBackgroundDestroy(int32_t in_background) {
    return net().answer(request(__func__, in_background), 0);
}

int32_t qx::QXNetInitLog(const net_log_record* record) {
    return net().answer(request(__func__, record).text(record->directory), 0);
}
