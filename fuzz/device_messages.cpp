// What a device says of itself: its login response, statuses and messages.
#include "device.h"
#include "platform/qxnet_jobs.h"

using namespace fuzz;

// The lambdas share one device, so a step meets whatever state the steps before it have left
// there.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    device device;

    // CODE bytes
    const auto message = [&](step& s) {
        // The code is taken in a statement of its own because the arguments of a call may be
        // evaluated in any order, and both reads use the same step.
        const auto code = s.number<uint16_t>();
        device.send_message(code, s.bytes());
    };
    // CODE SIZE pattern
    const auto long_message = [&](step& s) {
        const auto code = s.number<uint16_t>();
        // Sixteen bits keep the message below 64 KiB. The pattern is repeated up to the length, so
        // length 5 with "ab" gives "ababa", and an empty pattern gives zeros.
        const auto length = s.number<uint16_t>();
        device.send_message(code, filled(length, s.rest()));
    };
    // CODE COUNT head|unit|tail
    const auto expanded_message = [&](step& s) {
        const auto code = s.number<uint16_t>();
        device.send_message(code, expanded(s));
    };
    // CODE payload, which by the code is a text or a record
    const auto status = [&](step& s) {
        const auto code = s.number();
        // Big enough for either reading of the payload: a short pattern repeats until it covers a
        // whole record, and the extra byte leaves room for the terminator, so a long text loses
        // nothing to it.
        block payload =
            filled(std::max(s.rest().size() + 1, sizeof(qx::connection_mode_record)), s.rest());
        payload.back() = '\0';
        const auto to = device.connection();
        // With nothing after the code, the callback gets a null payload.
        deliver(payload.size(),
                [&] { to.on_status(code, s.rest().empty() ? nullptr : payload.data(), to.user); });
    };
    // CODE text
    const auto status_with_info = [&](step& s) {
        const auto code = s.number();
        const auto to = device.connection();
        const block info = s.text();
        // Both text arguments point at the same block, hence twice its size.
        deliver(2 * info.size(), [&] { to.on_status_ex(code, info.data(), info.data(), to.user); });
    };
    // CODE pattern
    const auto upgrade_status = [&](step& s) {
        // The start has to come first, since the request that is dereferenced below exists only
        // after it.
        const session_handle upgrade = qx_start_upgrade(
            device.handle(), R"({"file name": "firmware", "file type": "normal"})",
            [](const char* json, int32_t, void*) { read_text(json); }, nullptr);
        const auto to = *device.request<qx::upgrade_start_record>("QXNetStartRemoteUpgradeEx");
        const auto code = s.number();
        // The block ends with the first byte of `percent`, so reading further into the record
        // would leave the allocation.
        const size_t known = offsetof(qx::ipc_upgrade_status_record, percent) + 1;
        const block status = filled(known, s.rest());
        deliver(status.size(), [&] { to.on_status(code, status.data(), to.user); });
        qx_stop_upgrade(upgrade);
    };
    // JSON: the application reads back what the library has kept
    const auto ask = [&](step& s) {
        qx_has_ability(device.handle(), s.text().data());
        qx_has_authority(device.handle(), s.text().data());
    };
    const auto login_rsp = [&](step&) {
        block buffer(8 << 10);
        // Any result but success ends the run, as `require` aborts.
        require(qx_get_login_rsp(device.handle(), buffer.data(), 8 << 10) == qx_success,
                "the login response outgrew the size that the header promises");
    };

    device.run(data, size,
               {{"message", message},
                {"long", long_message},
                {"expanded", expanded_message},
                {"status", status},
                {"info", status_with_info},
                {"upgrade", upgrade_status},
                {"ask", ask},
                {"facts", login_rsp}});
    return 0;
}
