#include "api/frame.h"
#include "common/json.h"
#include "common/log.h"
#include "common/log_files.h"
#include "common/result.h"
#include "common/text.h"
#include "param/registry.h"
#include "platform/qxnet.h"
#include "platform/qxplay.h"

using namespace qx;

namespace {

constexpr std::string_view kVersion = "1.6.3";
constexpr uint8_t kOemP2PMode = 9;

void configure_play(json::view config) {
    // A number that no count is, like none, sets nothing.
    const auto number = config["max hardware decode num"];
    if (const auto count = number.fitting<int32_t>(); number.reads_as_number() && count) {
        QXPlaySetMaxHardwareDecodeNumber(*count);
    }

    const auto model1 = config["qx_audio_aec_model1_file"];
    const auto model2 = config["qx_audio_aec_model2_file"];
    const auto key = config["qx_audio_aec_model_key"];
    const auto near_vol = config["near_vol"];
    const auto hardware_render = config["enable hw render"];
    const std::string texts[] = {model1.text(), model2.text(), key.text()};
    const bool cancels_echo =
        model1.reads_as_text() && model2.reads_as_text() && key.reads_as_text();

    play_info_record record{};
    if (cancels_echo) {
        record.aec_model1_file = texts[0].c_str();
        record.aec_model2_file = texts[1].c_str();
        record.aec_model_key = texts[2].c_str();
        record.near_vol = near_vol.reads_as_number() ? near_vol.fitting<int32_t>().value_or(1) : 1;
    }
    record.hardware_render = hardware_render.boolean();
    if (cancels_echo || hardware_render.reads_as_number()) QXPlayRegisterPlayInfo(&record);
}

// An address that does not fit is left out: cut short, it would name another server.
bool set_server(p2p_server& server, const std::string& address, int32_t port) {
    if (address.empty() || address.size() >= sizeof server.address || port == 0) return false;
    fill_terminated(server.address, address);
    server.port = port;
    return true;
}

std::string string_only(json::view value) {
    return value.is_string() ? value.text() : std::string();
}

void configure_p2p(json::view config, const sdk_wrapper_init_record& init) {
    const std::string oem = config["oem type"].text();
    const std::string router = string_only(config["qx iot router"]);
    const std::string cache_directory = string_only(config["cache_directory"]);

    p2p_server_info_record record{
        .oem_mode = oem == "movar" || oem == "K05" ? kOemP2PMode : uint8_t{0},
        .us_region = config["region"].text() == "region_us",
        .disable_tutk = config["disable_tutk_p2p_mode"].boolean(),
        .on_p2p = init.on_p2p,
        .user = init.on_p2p ? init.user : nullptr,
        .iot_router = null_if_empty(router),
        .cache_directory = null_if_empty(cache_directory),
    };
    // A port that no field holds sets no server, as 0 does.
    const auto port = [&](const char* key) { return config[key].within<int32_t>().value_or(0); };
    if (set_server(record.main_server, config["jn main server addr"].text(),
                   port("jn main server port"))) {
        set_server(record.sub_server, config["jn sub server addr"].text(),
                   port("jn sub server port"));
    }

    const byte_view bytes = bytes_of(record);
    if (std::any_of(bytes.begin(), bytes.end(), std::identity())) QXNetInitP2PServerInfo(&record);
}

}  // namespace

int32_t qx_sdk_wrapper_init(const char* json) {
    const sdk_wrapper_init_record record{.json = json};
    return qx_sdk_wrapper_init_v1(&record);
}

int32_t qx_sdk_wrapper_init_v1(const sdk_wrapper_init_record* record) {
    if (!record) return qx_failed;
    return exported([&] {
        QXNetInit(record);
        QXPlayInitPlayLib(4, 0, 0);

        const auto config = json::parse(record->json);
        if (record->json && !config) return qx_parse_json_error;
        configure_play(config.root());
        configure_p2p(config.root(), *record);
        open_wrapper_log();
        return qx_success;
    });
}

int32_t qx_sdk_wrapper_uninit() {
    return exported([] {
        ReleaseParamPageRegistry();
        forget_ended_sessions();
        QXPlayDeinitPlayLib();
        QXNetRelease();
        close_log_file();
        return qx_success;
    });
}

int32_t qx_init_log(const char* json) {
    if (!json) return qx_failed;
    return exported([&] {
        const auto config = json::parse(json);
        if (!config) return qx_parse_json_error;
        const std::string directory = config["directory"].text();
        const int64_t max_size = config["max size"].within<int64_t>().value_or(0);

        net_log_record net{
            .net_log = config["enable net log"].boolean(),
            .main_loop_log = config["enable main loop log"].boolean(),
            .p2p_log = config["enable p2p log"].boolean(),
            .http_log = config["enable http log"].boolean(),
            .directory = directory.c_str(),
        };
        fill_terminated(net.path, rotated_log(directory + "/QXNetLog", max_size));
        QXNetInitLog(&net);

        play_log_record play{.directory = directory.c_str()};
        fill_terminated(play.path, rotated_log(directory + "/QXPlayLog", max_size));
        QXPlayInitLog(&play);
        return qx_success;
    });
}

int32_t qx_init_log_ex(const init_log_ex_record* record) {
    if (!record) return qx_failed;
    return exported([&] {
        const int32_t result = qx_init_log(record->json);
        set_log_callback(record->on_log);
        return result;
    });
}

int32_t qx_get_sdk_version(char* buffer, int32_t size) {
    if (!buffer || size <= 0) return qx_invalid_argument;
    std::fill_n(buffer, size, '\0');
    return copy_out(kVersion, buffer, size);
}
