// What a device answers: parameter records, its log, the results of remote tests and of searches.
#include "device.h"
#include "platform/qxnet_json_param.h"
#include "platform/qxnet_remote_test.h"

using namespace fuzz;

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    device device;
    std::string answer;

    // MESSAGE TYPE data
    const auto query = [&](step& s) {
        const auto message = s.number();
        const auto type = s.number();
        answer = device.query_page(message, type, s.rest());
    };
    // MESSAGE TYPE data; without data, the last answer goes back
    const auto set = [&](step& s) {
        const auto message = s.number();
        const auto type = s.number();
        device.set_page(message, type, s.rest().empty() ? answer : s.rest());
    };
    // TYPE bytes. A result is read by its own type, whichever test was asked for.
    const auto result = [&](step& s) {
        qx_remote_test(
            device.handle(), 303, "{}", [](uint32_t, const char* json, void*) { read_text(json); },
            nullptr);
        const auto to = *device.request<qx::RemoteTestRequest>("QXNetRemoteTest");
        const auto type = s.number<uint16_t>();
        const block bytes = s.bytes();
        deliver(bytes.size(), [&] {
            to.on_result(type, bytes.data(), static_cast<uint32_t>(bytes.size()), to.user);
        });
    };
    // COUNT head|unit|tail: the reply to the latest set of the JSON page that runs on
    const auto reply = [&](step& s) {
        const auto to = device.request<qx::JsonSetRequest>("QXNetAsyncStartSetParamJson");
        const block text = expanded(s);
        if (!to) return;
        deliver(text.size(),
                [&] { to->on_reply(0, text.data(), static_cast<int32_t>(text.size()), to->user); });
    };
    // JSON
    const auto search = [](step& s) { qx_search_device(s.text().data(), read_text, nullptr); };

    device.run(
        data, size,
        {{"query", query}, {"set", set}, {"result", result}, {"reply", reply}, {"search", search}});
    return 0;
}
