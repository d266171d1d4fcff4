#include "session/http_client.h"

#include "platform/qxnet_jobs.h"
#include "session/net_session.h"

namespace qx {
namespace {

class qx_wrapper_http_client final : public net_session {
public:
    explicit qx_wrapper_http_client(const http_client_start_record& record)
        : net_session("qx_wrapper_http_client", nullptr, record.on_response, record.user,
                      QXNetStopHttpClient) {}

    qx_error_code start(const char* json) {
        const log_tag nobody{""};
        const auto request = json::parse(json);
        if (!request) return log_error(nobody, "qx_wrapper_http_client start", qx_parse_json_error);

        const std::string url = request["url"].text();
        const std::string body = request["post_data"].text();
        const http_request_record record{
            .url = url.c_str(),
            .body = request["post_data"].reads_as_text() ? body.c_str() : nullptr,
            .method = request["http_method"].text() != "get",
            .on_response = record_relay<&qx_wrapper_http_client::on_http_response>,
            .user = user_value(),
        };
        return open(nobody, [&] { return QXNetStartHttpClient(&record); });
    }

private:
    void on_http_response(const http_response_record* response) {
        if (response->text) deliver(response->text);
    }
};

}  // namespace

session_handle http_client_start(const http_client_start_record& record) {
    return start_session(std::make_shared<qx_wrapper_http_client>(record), record.json);
}

}  // namespace qx
