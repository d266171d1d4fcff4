#include "session/talk.h"

#include <cstdio>

#include "common/result.h"
#include "common/words.h"
#include "platform/qxnet_stream.h"
#include "session/base_instance.h"

namespace qx {
namespace {

constexpr word<uint32_t> audio_format_words[] = {
    {"aac lc", 10},      {"g726 asf 40", 39}, {"g726 asf", 38},
    {"g726 asf 32", 38}, {"g726 asf 24", 37}, {"g726 asf 16", 36},
};
constexpr uint32_t kDefaultAudioFormat = 1;
constexpr uint32_t kDefaultSampleRate = 8000;

enum class talk_mode { half_duplex, full_duplex, old, analogue };

constexpr word<talk_mode> talk_mode_words[] = {
    {"full duplex", talk_mode::full_duplex},
    {"old mode", talk_mode::old},
    {"analogue audio", talk_mode::analogue},
};

constexpr uint32_t kTalkClosed = 350;
constexpr int32_t kPlayRefusesTalk = -4;

talk_play_request play_request_of(json::view request, talk_mode mode) {
    const bool both_at_once = mode != talk_mode::half_duplex;
    uint32_t echo_canceller = request["enable aec"].boolean() ? 1 : 0;
    if (request["enable qx aec"].boolean()) echo_canceller = both_at_once ? 2 : 1;
    const uint32_t sample_rate = request["sample rate"].u32();
    return {
        .sample_rate = sample_rate != 0 ? sample_rate : kDefaultSampleRate,
        .bits_per_sample = 16,
        .audio_format =
            code_of(audio_format_words, request["audio format"].text(), kDefaultAudioFormat),
        .no_echo_cancel = !both_at_once || echo_canceller == 0,
        .disable_record = request["disable record"].boolean(),
        .duplex_kind = both_at_once ? 1U : 2U,
        .echo_canceller = echo_canceller,
    };
}

class talk final : public base_instance {
public:
    talk(device& owner, json_callback on_json, void* user)
        : base_instance("talk", &owner, on_json, user) {}

    qx_error_code start(const char* json) {
        const auto request = json::parse(json);
        if (!request) return log_error(tag(), "talk start", qx_parse_json_error);
        if (!request["channel"].within<uint8_t>()) {
            return log_error(tag(), "talk start", qx_invalid_argument);
        }
        if (!port_.create(play_kind::talk)) return qx_failed;
        const qx_error_code result = open(request.root());
        log_result(tag(), "talk start", result == qx_success);
        return result;
    }

    qx_error_code talk_send_record_data(const void* data, uint32_t length) override {
        if (data) QXPlaySendDualTalkData(play_port(), data, length);
        return success_if(data != nullptr);
    }

    void stop() noexcept override {
        set_running(false);
        line_.release();
        if (port_.release(QXPlayStopDualTalk)) log_result(tag(), "talk stop", true);
    }

private:
    qx_error_code open(json::view request) {
        reports_levels_ = request["enable db"].boolean();
        const talk_mode mode =
            code_of(talk_mode_words, request["talk mode"].text(), talk_mode::half_duplex);
        const talk_play_request play = play_request_of(request, mode);
        const talk_net_request net{
            .on_data = frame_relay<&talk::on_talk_data>,
            .user = user_value(),
            .duplex = mode == talk_mode::half_duplex || mode == talk_mode::full_duplex,
            .full_duplex = mode == talk_mode::full_duplex,
            .analogue = mode == talk_mode::analogue,
            .channel = request["channel"].u8(),
            .on_status = relay<&talk::on_talk_status>,
            .on_text = relay<&talk::on_talk_text>,
        };
        if (!run_with(line_, [&] { return QXNetStartDualtalk(connection_handle(), &net); })) {
            return qx_failed;
        }

        // Through the gate, since the stop closes the line while QXPlay is still capturing.
        QXPlayRegisterSetDualCallback(play_port(), relay<&talk::on_talk_captured_audio>,
                                      user_value());
        QXPlayRegisterSetAudioDbCallback(play_port(), relay<&talk::on_talk_audio_level>,
                                         user_value());
        const int32_t refusal = QXPlayStartDualTalk_V1(play_port(), &play);
        return refusal == kPlayRefusesTalk ? qx_talk_start_refused : success_if(refusal == 0);
    }

    void on_talk_data(const void* data, uint32_t length) {
        if (running()) QXPlayInputNetFrame(play_port(), data, length);
    }

    int32_t on_talk_captured_audio(uint32_t length, const void* data) {
        if (running()) QXNetSendDualtalkData(line_.get(), data, length);
        return 0;
    }

    void on_talk_status(uint32_t code) {
        if (code == kTalkClosed) deliver_in_turn(status_json("talk close"));
    }

    void on_talk_text(const char* text) {
        if (text) deliver_in_turn(text);
    }

    void on_talk_audio_level(uint32_t record_level, uint32_t play_level) {
        if (!reports_levels_) return;
        std::array<char, 64> text;
        std::snprintf(text.data(), text.size(), R"({"record db": %d, "play db": %d})",
                      static_cast<int>(record_level), static_cast<int>(play_level));
        deliver_in_turn(text.data());
    }

    bool reports_levels_ = false;
    net_handle line_{entrance(), [](uint64_t& line) { QXNetStopDualtalk(&line); }};
};

}  // namespace

session_handle device_start_talk(device& owner, const device_start_record_v1& record) {
    return start_session(std::make_shared<talk>(owner, record.on_json, record.user), record.json);
}

}  // namespace qx
