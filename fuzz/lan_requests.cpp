// The application's JSON for LAN jobs. They really send, so this needs scripts/private-lan.
#include "common/json.h"
#include "qx_sdk_wrapper.h"
#include "steps.h"
#include "support/lan.h"

using namespace fuzz;

namespace {

// A stop may wait for the whole timeout, so that is never the input's.
block brief(Json::Value request) {
    if (!request.isObject()) request = Json::objectValue;
    request["timeout"] = 1;
    return terminated(qx::json::compact(request));
}

}  // namespace

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool is_private = test::private_lan::is_available();
    require(is_private, "run this through scripts/private-lan");

    // JSON
    const auto search = [](step& s) {
        const block request = brief(parsed(s.rest()));
        qx_stop_multi_search(qx_start_multi_search(request.data(), read_text, nullptr));
    };
    // The text of "data"
    const auto with_devices = [](auto start, auto stop) {
        return [=](step& s) {
            const block request = brief(qx::json::object_of("data", std::string(s.rest())));
            stop(start(request.data(), read_text, nullptr));
        };
    };

    run_steps(data, size,
              {{"search", search},
               {"activate", with_devices(qx_start_multi_activate, qx_stop_multi_activate)},
               {"update", with_devices(qx_start_multi_update, qx_stop_multi_update)}});
    return 0;
}
