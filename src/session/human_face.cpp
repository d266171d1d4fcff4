#include "session/human_face.h"

#include "common/words.h"
#include "platform/qxnet_jobs.h"
#include "session/face_report.h"
#include "session/net_session.h"

namespace qx {
namespace {

constexpr word<uint64_t> face_status_words[] = {{"success", 1}, {"fail", 2}};

constexpr uint8_t kBinaryReport = 0;

constexpr bool is_passed_on(uint8_t report_type) {
    return report_type == 1 || report_type == 2 || report_type == 6;
}

class face_session : public net_session {
public:
    void on_face_status(uint64_t code) {
        if (const char* word = word_of(face_status_words, code)) deliver(status_json(word));
    }

protected:
    face_session(const char* name, device& owner, const human_face_start_record& record,
                 int32_t (*stop)(uint64_t*))
        : net_session(name, &owner, record.on_status, record.user, stop) {}
};

class human_face_alarm_report final : public face_session {
public:
    human_face_alarm_report(device& owner, const human_face_start_record& record)
        : face_session("human_face_alarm_report", owner, record, QXNetStopAlarmRequestInfo),
          on_report_(record.on_data.report) {}

    qx_error_code start() {
        has_claim_ = owner()->claim_face_reports();
        if (!has_claim_) return qx_failed;
        const face_report_subscription record{relay<&human_face_alarm_report::on_face_report>,
                                              relay<&face_session::on_face_status>, user_value()};
        return open(tag(),
                    [&] { return QXNetStartAlarmRequestInfo(connection_handle(), &record); });
    }

    void stop() noexcept override {
        face_session::stop();
        if (std::exchange(has_claim_, false)) owner()->release_face_reports();
    }

private:
    void on_face_report(const void* data, int32_t length, const face_report_info* info) {
        const byte_view report = payload_of(data, length);
        if (!on_report_ || report.empty() || !info) return;
        if (is_passed_on(info->type)) {
            deliver_report(as_text(report), describe_face_report(info->type, info->version));
        } else if (info->type == kBinaryReport) {
            for (const auto& [text, description] : convert_face_report(report)) {
                deliver_report(text, description);
            }
        }
    }

    void deliver_report(std::string_view data, const std::string& description) const {
        if (!running() || data.size() > INT32_MAX) return;
        on_report_(data.data(), static_cast<int32_t>(data.size()), description.c_str(), user());
    }

    const face_report_callback on_report_;
    bool has_claim_ = false;
};

class human_face_remote_param final : public face_session {
public:
    human_face_remote_param(device& owner, const human_face_start_record& record)
        : face_session("human_face_remote_param", owner, record, QXNetStopAlarmParamInfo),
          on_reply_(record.on_data.reply) {}

    qx_error_code start() {
        const face_param_subscription record{relay<&human_face_remote_param::on_face_reply>,
                                             relay<&face_session::on_face_status>, user_value()};
        return open(tag(), [&] { return QXNetStartAlarmParamInfo(connection_handle(), &record); });
    }

    qx_error_code send_human_face_param(const char* json, int32_t length) override {
        const face_param_send_record record{json, static_cast<uint32_t>(length)};
        const uint64_t channel = handle();
        if (channel && json && length > 0) QXNetSendAlarmParamJson(channel, &record);
        return qx_success;
    }

private:
    void on_face_reply(const char* json, int32_t length) {
        if (on_reply_ && running()) on_reply_(json, length, user());
    }

    const face_param_callback on_reply_;
};

}  // namespace

session_handle device_start_human_face_alarm_report(device& owner,
                                                    const human_face_start_record& record) {
    return start_session(std::make_shared<human_face_alarm_report>(owner, record));
}

session_handle device_start_human_face_remote_param(device& owner,
                                                    const human_face_start_record& record) {
    return start_session(std::make_shared<human_face_remote_param>(owner, record));
}

}  // namespace qx
