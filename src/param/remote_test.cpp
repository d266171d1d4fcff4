#include "param/remote_test.h"

#include "common/tickets.h"
#include "param/remote_test_kinds.h"
#include "platform/qxnet_remote_test.h"

namespace qx {

std::shared_ptr<CParamRemoteTest> CParamRemoteTest::open(device& owner) {
    auto tests = std::make_shared<CParamRemoteTest>(owner.weak_from_this());
    tests->ticket_ = tickets<CParamRemoteTest>::issue(tests);
    return tests;
}

void CParamRemoteTest::close() noexcept {
    tickets<CParamRemoteTest>::revoke(ticket_);
}

bool CParamRemoteTest::Start(uint64_t connection, uint32_t type, json::view parameters,
                             listener results) {
    *listener_.lock() = results;

    const remote_test_kind* kind = find_remote_test(type, parameters);
    if (!kind) {
        const RemoteTestRequest blank{};
        return QXNetRemoteTest(connection, &blank) > 0;
    }

    const auto record = kind->make_record(parameters);
    if (!record) return false;
    const RemoteTestRequest request{
        .type = kind->code,
        .data = record->empty() ? nullptr : record->data(),
        .size = static_cast<uint32_t>(record->size()),
        .user = ticket_,
        .on_result = ticket_relay<&CParamRemoteTest::OnResult>,
        .timeout_ms = kind->timeout_ms,
    };

    switch (kind->call) {
        case remote_test_call::plain:
            return QXNetRemoteTest(connection, &request) > 0;
        case remote_test_call::start_extended: {
            // An early result's callback may start the next test, whose handle is the one to keep.
            const uint64_t start = ++extended_.lock()->starts;
            const uint32_t handle = QXNetRemoteTestEx(connection, &request);
            if (const auto test = extended_.lock(); test->starts == start) test->handle = handle;
            return handle != 0;
        }
        case remote_test_call::stop_extended: {
            const uint32_t handle = extended_.lock()->handle;
            QXNetRemoteTestStopEx(connection, &request, handle);
            return true;
        }
    }
    return false;
}

int32_t CParamRemoteTest::OnResult(uint16_t type, const void* data, uint32_t length) {
    const auto owner = owner_.lock();
    if (!owner || !data) return 0;
    const auto result = remote_test_result_to_json(type, payload_of(data, length));
    if (!result) return 0;
    const std::string text = json::styled(*result);

    // Through the login's gate, like its other callbacks: a logout waits for this one, unless it is
    // made from one of them.
    const auto connection = owner->connection();
    const gate::pass pass(connection->entrance());
    if (!pass) return 0;
    const auto [on_result, user] = *listener_.lock();
    if (on_result) on_result(type, text.c_str(), user);
    return 1;
}

}  // namespace qx
