/*
 * Answers remote tests and posts each result to the callback named in the test. A test runs either
 * on the connection itself or under a handle of its own, which can be stopped. In both cases the
 * request is described first, together with the data it points to, because the result may be made
 * from that description.
 */
#include "platform/qxnet_recordings.h"
#include "platform/qxnet_remote_test.h"
#include "qxnet/recorder.h"

using namespace standin;

namespace {

// The reference leads to the caller's temporary, so it must be used or copied within the same
// statement. A null test adds no data.
request& with_data(request&& made, const qx::RemoteTestRequest* test) {
    return test ? made.target(test->data, test->size) : made;
}

// On the simulated recorder every test succeeds. A deletion is answered with its own items.
void post_result(uint64_t handle, const call& made, const qx::RemoteTestRequest& test) {
    if (!test.on_result) return;
    // Targets are found by the offset of the pointer's field within the request record.
    const auto sent = made.targets.find(offsetof(qx::RemoteTestRequest, data));
    const bool echoes = test.type == qx::kDeleteThumbnails && sent != made.targets.end();
    // Other tests, and a deletion without items, are answered with four zero bytes. The callback
    // keeps its own copy of the data, so it depends neither on the request nor on the caller's
    // buffer.
    net().post(handle, [test, data = echoes ? sent->second : bytes(4)] {
        test.on_result(test.type, data.data(), static_cast<uint32_t>(data.size()), test.user);
    });
}

}  // namespace

int32_t qx::QXNetRemoteTest(uint64_t connection, const RemoteTestRequest* test) {
    const call made = with_data(request(__func__, connection, test), test);
    return net().answer_on(connection, made, [&] {
        // This form has no handle of its own, so the result is posted on the connection.
        post_result(connection, made, *test);
        return net().is_open(connection) ? 1 : 0;
    });
}

uint32_t qx::QXNetRemoteTestEx(uint64_t connection, const RemoteTestRequest* test) {
    const call made = with_data(request(__func__, connection, test), test);
    return static_cast<uint32_t>(net().open_within(
        connection, made, [&](uint64_t handle) { post_result(handle, made, *test); }));
}

int32_t qx::QXNetRemoteTestStopEx(uint64_t connection, const RemoteTestRequest* test,
                                  uint32_t handle) {
    return net().close_within(connection,
                              with_data(request(__func__, connection, test, handle), test), handle);
}
