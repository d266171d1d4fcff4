#include <filesystem>

#include "platform/qxnet_jobs.h"
#include "qxnet/recorder.h"

using namespace standin;

namespace {

enum : uint32_t { kConnecting = 0, kSubscribed = 1, kTunnelOpen = 101 };
enum : uint32_t { kUpgraded = 391, kCannotRead = 392, kUpgrading = 396 };

// The last import, which every export gives back.
struct parameter_file {
    std::mutex mutex;
    bytes content = bytes(64, 'p');
};

template <class Subscription>
uint64_t subscribe(const char* operation, uint64_t connection, const Subscription* record) {
    return net().open_on(connection, request(operation, connection, record), [&](uint64_t handle) {
        if (!net().is_open(connection)) return false;
        net().post(handle, [to = *record] { to.on_status(kSubscribed, to.user); });
        return true;
    });
}

int32_t stop(const char* operation, uint64_t* handle) {
    return net().close(request(operation, handle), *handle);
}

}  // namespace

uint64_t qx::QXNetStartAlarmRequestInfo(uint64_t connection,
                                        const face_report_subscription* record) {
    return subscribe(__func__, connection, record);
}

int32_t qx::QXNetStopAlarmRequestInfo(uint64_t* subscription) {
    return stop(__func__, subscription);
}

uint64_t qx::QXNetStartAlarmParamInfo(uint64_t connection, const face_param_subscription* record) {
    return subscribe(__func__, connection, record);
}

int32_t qx::QXNetSendAlarmParamJson(uint64_t subscription, const face_param_send_record* record) {
    return net().answer(
        request(__func__, subscription, record).target(record->json, record->length),
        net().is_open(subscription) ? 1 : 0);
}

int32_t qx::QXNetStopAlarmParamInfo(uint64_t* subscription) {
    return stop(__func__, subscription);
}

uint64_t qx::QXNetStartRemoteUpgradeEx(uint64_t connection, const upgrade_start_record* record) {
    const auto made = request(__func__, connection, record).text(record->file_name);
    return net().open_on(connection, made, [&](uint64_t upgrade) {
        if (!net().is_open(connection)) return false;
        std::error_code unreadable;
        const bool exists = std::filesystem::is_regular_file(record->file_name, unreadable);
        for (const uint32_t status : {kUpgrading, exists ? kUpgraded : kCannotRead}) {
            net().post(upgrade, [to = *record, status] { to.on_status(status, nullptr, to.user); });
        }
        return true;
    });
}

int32_t qx::QXNetStopRemoteUpgrade(uint64_t* upgrade) {
    return stop(__func__, upgrade);
}

uint64_t qx::QXNetStartP2PTunnel(const p2p_tunnel_start_record* record) {
    const auto made = request(__func__, record).text(record->ip_or_id).text(record->ddns_id_server);
    return net().open(made, [&](uint64_t tunnel) {
        for (const uint32_t code : {kConnecting, kTunnelOpen}) {
            net().post(tunnel, [to = *record, code] {
                const p2p_tunnel_status_record status{
                    .status = code, .user = to.user, .real_port = to.port};
                to.on_status(&status);
            });
        }
        return true;
    });
}

int32_t qx::QXNetStopP2PTunnel(uint64_t* tunnel) {
    return stop(__func__, tunnel);
}

uint64_t qx::QXNetStartHttpClient(const http_request_record* record) {
    const auto made = request(__func__, record).text(record->url).text(record->body);
    return net().open(made, [&](uint64_t handle) {
        net().post(handle, [to = *record] {
            const http_response_record response{R"({"simulated": true})", to.user};
            to.on_response(&response);
        });
        return true;
    });
}

int32_t qx::QXNetStopHttpClient(uint64_t* request) {
    return stop(__func__, request);
}

uint32_t qx::QXNetRemoteParamImportNew(uint64_t connection, const param_import_record* record) {
    return net().answer_on(connection, request(__func__, connection, record), [&] {
        if (!net().is_open(connection)) return 0U;
        auto& file = never_destroyed<parameter_file>();
        const std::lock_guard lock(file.mutex);
        file.content.assign(record->data, record->data + record->length);
        return 1U;
    });
}

uint32_t qx::QXNetExportBackupNew(uint64_t connection, const param_export_record* record) {
    return net().answer_on(connection, request(__func__, connection, record), [&] {
        if (!net().is_open(connection)) return 0U;
        auto& file = never_destroyed<parameter_file>();
        std::unique_lock lock(file.mutex);
        const bytes content = file.content;
        lock.unlock();
        record->on_data(content.data(), static_cast<uint32_t>(content.size()), record->user);
        return 1U;
    });
}
