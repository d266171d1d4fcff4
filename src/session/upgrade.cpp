#include "session/upgrade.h"

#include "common/words.h"
#include "platform/qxnet_jobs.h"
#include "session/channel_list.h"
#include "session/net_session.h"

namespace qx {
namespace {

constexpr word<uint32_t> upgrade_file_types[] = {
    {"normal", 3}, {"kesto ipc", 4}, {"qx ipc", 5}, {"quorvane ipc", 5}, {"61w", 6}, {"kwd3", 7},
};

constexpr bool is_camera_firmware(uint32_t file_type) {
    return file_type == 4 || file_type == 5;
}

constexpr uint32_t kPercentStatus = 394;
constexpr uint32_t kCameraStatus = 402;
constexpr uint8_t kCameraPercent = 0;

constexpr word<uint32_t> upgrade_status_words[] = {
    {"upgrade close", 390},
    {"upgrade ok", 391},
    {"read file error", 392},
    {"invalid file", 393},
    {"percent", kPercentStatus},
    {"version error", 395},
    {"upgrading", 396},
    {"version same", 397},
    {"language error", 398},
    {"user interface", 399},
    {"ipc upgrade unknown error", kCameraStatus},
    {"write flash progress", 764},
};

constexpr word<uint8_t> camera_result_words[] = {
    {"ipc upgrade percent", kCameraPercent},
    {"ipc upgrade success", 1},
    {"ipc upgrade error", 254},
    {"ipc upgrade fail", 255},
};

// False for no list, for "all", and for a channel that the mask has no bit for.
bool select_cameras(upgrade_start_record& record, std::string_view list) {
    if (list.empty() || list == "all") return false;
    for (const int32_t number : channel_list_of(list)) {
        const auto channel = static_cast<uint32_t>(number);
        const size_t word = channel / 32;
        if (word >= std::size(record.further_channels)) return false;
        (word == 0 ? record.first_channels : record.further_channels[word]) |= 1U << channel % 32;
    }
    return true;
}

Json::Value upgrade_status_json(uint32_t code, const void* value) {
    constexpr int32_t kNone = -1;
    const char* word = word_of(upgrade_status_words, code, "unknown error");
    int32_t percent = kNone;
    int32_t channel = kNone;
    if (code == kPercentStatus) {
        percent = static_cast<int32_t>(reinterpret_cast<uintptr_t>(value));
    } else if (code == kCameraStatus && value) {
        const auto camera = load<ipc_upgrade_status_record>(
            payload_of(value, offsetof(ipc_upgrade_status_record, percent) + 1));
        word = word_of(camera_result_words, camera.result, word);
        channel = camera.channel;
        if (camera.result == kCameraPercent) percent = camera.percent;
    }

    Json::Value status = status_json(word);
    if (percent != kNone) json::put(status, "percent", percent);
    if (channel != kNone) json::put(status, "channel", channel);
    return status;
}

class upgrade final : public net_session {
public:
    upgrade(device& owner, upgrade_callback on_status, void* user)
        : net_session("upgrade", &owner, nullptr, user, QXNetStopRemoteUpgrade),
          on_status_(on_status) {}

    qx_error_code start(const char* json) {
        const auto request = json::parse(json);
        if (!request) return log_error(tag(), "upgrade start", qx_parse_json_error);
        const auto file_type = code_of(upgrade_file_types, request["file type"].text());
        if (!file_type) return qx_failed;

        const std::string file_name = request["file name"].text();
        upgrade_start_record record{
            .file_name = file_name.c_str(),
            .on_status = relay<&upgrade::on_upgrade_status>,
            .user = user_value(),
            .file_type = *file_type,
            .sleep_time = request["sleep time"].i32(),
        };
        if (is_camera_firmware(*file_type) && !select_cameras(record, request["channel"].text())) {
            return qx_invalid_argument;
        }
        return open(tag(), [&] { return QXNetStartRemoteUpgradeEx(connection_handle(), &record); });
    }

private:
    void on_upgrade_status(uint32_t code, const void* value) {
        if (!on_status_ || !running()) return;
        on_status_(json::styled(upgrade_status_json(code, value)).c_str(), 0, user());
    }

    const upgrade_callback on_status_;
};

}  // namespace

session_handle device_start_upgrade(device& owner, const char* json, upgrade_callback on_status,
                                    void* user) {
    return start_session(std::make_shared<upgrade>(owner, on_status, user), json);
}

}  // namespace qx
