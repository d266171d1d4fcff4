// Reports of faces and objects, whose items and pictures carry their own lengths.
#include "device.h"
#include "platform/qxnet_jobs.h"

using namespace fuzz;

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    device device;
    // `read_bytes` copies the whole stated length, so a length beyond the real data shows up as a
    // bad read.
    const auto on_report = [](const void* bytes, int32_t length, const char* json, void*) {
        read_bytes(bytes, length);
        read_text(json);
    };
    const human_face_start_record start{device.handle(), {on_report}, read_text};
    const session_handle session = qx_start_human_face_alarm_report(&start);
    // Copied once, after the start that makes the request; every step then calls back through this
    // copy.
    const auto to = *device.request<qx::face_report_subscription>("QXNetStartAlarmRequestInfo");

    // TYPE VERSION bytes
    const auto report = [&](step& s) {
        // Braces evaluate from left to right, so the type is read before the version.
        const qx::face_report_info info{s.number<uint8_t>(), s.number<uint8_t>()};
        const block bytes = s.bytes();
        deliver(bytes.size(), [&] {
            to.on_data(bytes.data(), static_cast<int32_t>(bytes.size()), &info, to.user);
        });
    };
    // CODE
    const auto status = [&](step& s) { deliver(0, [&] { to.on_status(s.number(), to.user); }); };

    run_steps(data, size, {{"report", report}, {"status", status}});
    // Stopped only after the last step, because the steps use this session's callbacks.
    qx_stop_human_face_alarm_report(session);
    return 0;
}
