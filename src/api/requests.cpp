// Requests that a device answers later: remote tests and asynchronous JSON.
#include "api/frame.h"
#include "platform/qxnet_json_param.h"

using namespace qx;

namespace {

QX_ASSERT_OFFSET(async_query_record, async, 40);
QX_ASSERT_OFFSET(async_set_record, async, 40);

template <class Record, class Handle, class Request>
async_json_handle start_async(device_handle handle, const Record* record,
                              Handle (*start)(uint64_t, const Request*)) {
    if (!record || (!record->text && record->length != 0)) return 0;
    return ask_device<async_json_handle>(handle, 0, [&](device& d) {
        const Request request{
            .code = record->code,
            .text = record->text,
            .length = record->length,
            .on_reply = record->on_reply,
            .user = record->user,
            .async = record->async,
        };
        const uint64_t connection = d.connection()->connection_handle();
        return connection ? start(connection, &request) : 0;
    });
}

}  // namespace

int32_t qx_remote_test(device_handle handle, uint32_t type, const char* json,
                       RemoteTestJsonCallback on_result, void* user) {
    return with_device(
        handle, [&](device& d) { return d.device_remote_test(type, json, on_result, user); });
}

async_json_handle qx_start_async_query_json(device_handle handle,
                                            const async_query_record* record) {
    return start_async(handle, record, QXNetAsyncStartQueryParamJson);
}

async_json_handle qx_start_async_set_json(device_handle handle, const async_set_record* record) {
    return start_async(handle, record, QXNetAsyncStartSetParamJson);
}

int32_t qx_stop_async_json(device_handle handle, async_json_handle request) {
    if (!handle || !request) return qx_invalid_session;
    return with_device(handle, [&](device& d) {
        const uint64_t connection = d.connection()->connection_handle();
        if (!connection) return qx_failed;
        QXNetAsyncStopQueryParamJson(connection, request);
        return qx_success;
    });
}
