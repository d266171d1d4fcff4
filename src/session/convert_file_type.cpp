#include "session/convert_file_type.h"

#include "common/result.h"
#include "platform/qxplay_file.h"
#include "session/base_instance.h"

namespace qx {
namespace {

class convert_file_type final : public base_instance {
public:
    convert_file_type(json_callback on_json, void* user)
        : base_instance("convert_file_type", nullptr, on_json, user) {}

    qx_error_code start(const char* json) {
        const auto request = json::parse(json);
        if (!request) return log_error(tag(), "convert_file_type start", qx_parse_json_error);
        const std::string source = request["source file"].text();
        const std::string target = request["target file"].text();

        // Without a port it is QXPlay that refuses the conversion.
        converter_.create(play_kind::local_file);
        set_running(true);
        const bool started =
            QXPlayConvertFileStart(converter_.get(), source.c_str(), target.c_str(), user_value(),
                                   relay<&convert_file_type::on_convert_progress>) == 0;
        set_running(started);
        log_result(tag(), "convert_file_type start", started);
        return success_if(started);
    }

    void stop() noexcept override {
        const bool ran = set_running(false);
        converter_.release(ran ? QXPlayConvertFileStop : nullptr);
        if (ran) log_result(tag(), "convert_file_type stop", true);
    }

private:
    int32_t on_convert_progress(int32_t progress) {
        deliver(json::object_of("progress", progress));
        return 0;
    }

    // Not the session's play port, since it takes no play controls.
    port_handle converter_;
};

}  // namespace

session_handle convert_file_start(const char* json, json_callback on_json, void* user) {
    return start_session(std::make_shared<convert_file_type>(on_json, user), json);
}

}  // namespace qx
