#include "platform/qxnet_connection.h"
#include "qxnet/recorder.h"

using namespace standin;
using namespace std::chrono_literals;

namespace {

enum : uint32_t { kConnecting = 0, kLoggedIn = 101, kWrongPassword = 103 };
enum : uint16_t { kSmartAlarm = 251, kAllStatus = 610, kChannelStatus = 611 };

struct listener {
    decltype(qx::connection_start_param::on_message) on_message;
    void* user;
};

struct listeners {
    std::mutex mutex;
    std::map<uint64_t, listener> by_connection;
};

void post_message(uint64_t connection, uint16_t code, bytes payload,
                  std::chrono::milliseconds delay = {}) {
    auto& all = never_destroyed<listeners>();
    const std::lock_guard lock(all.mutex);
    const auto found = all.by_connection.find(connection);
    if (found == all.by_connection.end()) return;
    net().post(
        connection,
        [to = found->second, code, payload = std::move(payload)] {
            to.on_message(code, payload.data(), static_cast<uint32_t>(payload.size()), to.user);
        },
        delay);
}

bytes device_info() {
    bytes info(1232);
    put<uint32_t>(info, 4, 3 << 8);  // a network recorder
    put_text(info, 44, "Simulated recorder");
    for (const size_t authority : {124, 128, 132, 136}) put<uint32_t>(info, authority, 0xF);
    put(info, 166, kRecorderChannels);
    put<uint8_t>(info, 247, 1 << 2);  // alarms come in the long record
    return info;
}

bytes channel_status() {
    constexpr uint32_t kSize = 312;
    bytes records(kSize * kRecorderChannels);
    for (size_t channel = 0; channel < kRecorderChannels; ++channel) {
        const size_t at = channel * kSize;
        put(records, at, kSize);
        put_text(records, at + 16, "Camera " + std::to_string(channel + 1));
        put<uint8_t>(records, at + 36, 2);       // online
        put<uint32_t>(records, at + 52, 0x403);  // main stream, sub stream, PTZ
    }
    return records;
}

bytes smart_alarm() {
    bytes report(616);
    put<uint32_t>(report, 0, 1);  // channel 0
    put<uint32_t>(report, 4, 1);  // is alarmed
    put(report, 8, qx::date_time_record{2024, 5, 1, 12, 0, 0});
    put<uint32_t>(report, 100, 0x8);  // by a line crossing
    return report;
}

// The result of the calls that give 0 for a failure.
int32_t on_connection(call made, uint64_t connection) {
    return net().answer_on(connection, std::move(made),
                           [&] { return net().is_open(connection) ? 1 : 0; });
}

}  // namespace

uint64_t qx::QXNetConnectionStartV1(const connection_start_param* param) {
    request made(__func__, param);
    made.text(param->ip_or_id).text(param->user_name).text(param->password);
    made.text(param->ddns_id_server).text(param->remote_terminal_info);
    made.text(param->register_uid).text(param->event_check_ext_data);
    return net().open(made, [&](uint64_t connection) {
        {
            auto& all = never_destroyed<listeners>();
            const std::lock_guard lock(all.mutex);
            all.by_connection[connection] = {param->on_message, param->user};
        }
        const bool known =
            param->user_name == kRecorderUser && param->password == kRecorderPassword;
        for (const uint32_t status : {kConnecting, known ? kLoggedIn : kWrongPassword}) {
            net().post(connection, [on_status = param->on_status, status, user = param->user] {
                on_status(status, nullptr, user);
            });
        }
        return true;
    });
}

int32_t qx::QXNetConnectionStop(uint64_t* connection) {
    const int32_t result = net().close(request(__func__, connection), *connection);
    auto& all = never_destroyed<listeners>();
    const std::lock_guard lock(all.mutex);
    all.by_connection.erase(*connection);
    return result;
}

int32_t qx::QXNetResetConnection(uint64_t connection) {
    return on_connection(request(__func__, connection), connection);
}

int32_t qx::QXNetGetDevInfo(uint64_t connection, void* login_rsp, uint32_t size) {
    return net().answer_on(connection, request(__func__, connection, login_rsp, size), [&] {
        if (!net().is_open(connection)) return 0;
        const bytes info = device_info();
        std::memcpy(login_rsp, info.data(), std::min<size_t>(size, info.size()));
        return 1;
    });
}

int32_t qx::QXNetGetHttpDevInfo(uint64_t connection, void* http_dev_info, uint32_t size) {
    return net().answer_on(connection, request(__func__, connection, http_dev_info, size),
                           [] { return 0; });
}

int32_t qx::QXNetCapture(uint64_t connection, const device_capture_record* record) {
    return on_connection(request(__func__, connection, record), connection);
}

int32_t qx::QXNetSimpleCmd(uint64_t connection, const simple_cmd_record* record) {
    return net().answer_on(connection, request(__func__, connection, record), [&] {
        if (record->command_code == kChannelStatus) {
            post_message(connection, kChannelStatus, channel_status());
        } else if (record->command_code == kAllStatus) {
            post_message(connection, kAllStatus, bytes(2220));
            post_message(connection, kSmartAlarm, smart_alarm(), 20ms);
        }
        return net().is_open(connection) ? 1 : 0;
    });
}

int32_t qx::QXNetPTZControl(uint64_t connection, uint32_t command,
                            const ptz_control_record* record) {
    return on_connection(request(__func__, connection, command, record), connection);
}

int32_t qx::QXNetSetEvenCheck(uint64_t connection, const char* data) {
    return net().answer_on(connection, request(__func__, connection, data),
                           [&] { return net().is_open(connection) ? 0 : -1; });
}
