#include "session/param_transfer.h"

#include "common/result.h"
#include "platform/qxnet_jobs.h"

namespace qx {
namespace {

struct export_receiver {
    void on_export_data(const void* data, uint32_t length) {
        if (application.on_data) application.on_data(data, length, application.user);
    }

    remote_export_record application;
};

}  // namespace

qx_error_code import_param(device_connection& connection, const remote_import_record& file) {
    constexpr int32_t kRoom = sizeof(param_import_record::data);
    if (!file.data || file.size < 0 || file.size > kRoom) return qx_invalid_argument;

    const auto record = std::make_unique<param_import_record>();
    record->struct_size = sizeof(param_import_record);
    record->length = file.size;
    store(record->data, payload_of(file.data, file.size));
    return success_if(QXNetRemoteParamImportNew(connection.connection_handle(), record.get()) != 0);
}

qx_error_code export_param(device_connection& connection, const remote_export_record& receiver) {
    export_receiver target{receiver};
    const param_export_record record{&target, direct_relay<&export_receiver::on_export_data>};
    return success_if(QXNetExportBackupNew(connection.connection_handle(), &record) != 0);
}

}  // namespace qx
