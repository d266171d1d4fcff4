/*
 * Checks that the asynchronous JSON exports hand the application's record on to QXNet field by
 * field, return the handle that QXNet gave and bring the reply to the callback. The application's
 * record and the expected one are both written by fields(), so the two sides share one layout. One
 * test follows a set and a query up to their replies, the other holds requests that must not reach
 * QXNet.
 */
#include "support/device_test.h"

namespace test {
namespace {

void on_query_reply(const char* text, int32_t length, void* user) {
    static_cast<inbox*>(user)->add(std::string(text, length));
}

void on_set_reply(uint32_t, const char* text, int32_t length, void* user) {
    on_query_reply(text, length, user);
}

class AsyncJson : public device_test {
protected:
    // The application's record, with rubbish in its gaps.
    template <class Record, class Callback>
    Record record_with(Callback on_reply) {
        // The gaps are filled with 0xEE here, while the expected records are built without it, so
        // rubbish that is copied on can be told from a field.
        Record record;
        std::memcpy(&record, fields(wire(sizeof record, 0xEE), on_reply).data(), sizeof record);
        return record;
    }

    template <class Callback>
    wire fields(wire record, Callback on_reply) {
        record.u32(0, 77).address(8, text).u32(16, 7).address(24, on_reply);
        return record.address(32, &replies).u8(40, 1);
    }

    // The text and the inbox stand before the two records, because members are initialised in this
    // order and the records take the value of the one and the address of the other.
    const char* text = R"({"a":1})";
    inbox replies;
    async_query_record query = record_with<async_query_record>(on_query_reply);
    async_set_record set = record_with<async_set_record>(on_set_reply);
};

TEST_F(AsyncJson, PassesTheSixFieldsOnAndReadsBackWhatWasSet) {
    const test_device& device = logged_in();
    simulate();

    const async_json_handle setting = qx_start_async_set_json(device.handle, &set);
    const call set_call = last("QXNetAsyncStartSetParamJson");
    EXPECT_EQ(setting, set_call.handle);
    EXPECT_EQ(set_call.args[0], device.connection());
    EXPECT_TRUE(fields(wire(288), on_set_reply).matches(set_call.record));
    replies.take_with("result");

    const async_json_handle asking = qx_start_async_query_json(device.handle, &query);
    const call query_call = last("QXNetAsyncStartQueryParamJson");
    EXPECT_EQ(asking, query_call.handle);
    EXPECT_TRUE(fields(wire(296), on_query_reply).matches(query_call.record));
    EXPECT_THAT(replies.take_with("a"), ElementsAre(text));

    // The stop gives 0 although QXNet answers -9, so its result is not handed on.
    answer("QXNetAsyncStopQueryParamJson", -9);
    EXPECT_EQ(qx_stop_async_json(device.handle, asking), 0);
    EXPECT_THAT(last("QXNetAsyncStopQueryParamJson").args,
                ElementsAre(device.connection(), asking));
}

TEST_F(AsyncJson, SendsNothingWithoutADeviceAConnectionOrARequest) {
    const device_handle online = logged_in().handle, offline = new_device().handle;
    for (const device_handle handle : {device_handle{}, offline}) {
        EXPECT_EQ(qx_start_async_query_json(handle, &query), 0U);
        EXPECT_EQ(qx_start_async_set_json(handle, &set), 0U);
    }
    EXPECT_EQ(qx_start_async_query_json(online, nullptr), 0U);
    EXPECT_EQ(qx_start_async_set_json(online, nullptr), 0U);
    // A null device or a zero handle gives -5. A handle that could be real gets as far as the
    // device's connection, and without one gives -1.
    EXPECT_EQ(qx_stop_async_json(nullptr, 5), -5);
    EXPECT_EQ(qx_stop_async_json(online, 0), -5);
    EXPECT_EQ(qx_stop_async_json(offline, 5), -1);
    EXPECT_THAT(take_calls(), IsEmpty());
}

}  // namespace
}  // namespace test
