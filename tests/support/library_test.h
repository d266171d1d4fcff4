// The fixture of every test that goes through the exports.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>
#include <map>

#include "qx_sdk_wrapper.h"
#include "qx_standin_control.h"
#include "support/inbox.h"
#include "support/wire.h"

namespace test {

using standin::call;
using testing::ElementsAre;
using testing::IsEmpty;

// Runs the body as a callback of an open handle or play port, on a thread of the stand-in.
template <class Body>
std::invoke_result_t<Body> as_callback(standin::control& library, uint64_t handle, Body body) {
    if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
        EXPECT_TRUE(library.send(handle, body)) << "the handle is closed";
    } else {
        std::invoke_result_t<Body> result{};
        EXPECT_TRUE(library.send(handle, [&] { result = body(); })) << "the handle is closed";
        return result;
    }
}

// Sends the callback that a QXNet start request holds at `callback`, with the user value at `user`
// behind the arguments, which must have the callback's exact types.
template <class Result = void, class... Args>
Result send(const call& start, size_t callback, size_t user, Args... args) {
    const auto function = start.field<Result (*)(Args..., void*)>(callback);
    return as_callback(*standin::QXNetStandIn(), start.handle,
                       [&] { return function(args..., start.field<void*>(user)); });
}

// Starts the library on silent stand-ins and records their calls. At the end it shuts down and
// fails the test if a handle is still open or was used after its release.
class library_test : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // How QXNet behaves in the test; chosen before the library starts.
    virtual standin::model qxnet_model() const { return {}; }
    // Whether QXNet runs the callbacks of one connection one at a time, on one thread.
    bool callbacks_take_turns() const {
        return qxnet_model().callbacks_on == standin::model::threads::per_connection;
    }

    // Lets the stand-ins behave as a recorder, with callbacks of their own.
    static void simulate();

    // Runs inside every later call of the operation; null removes it.
    void on(const std::string& operation, std::function<void(call&)> hook);
    // The same for every operation, before that operation's own.
    void on_any(std::function<void(call&)> hook) { on("", std::move(hook)); }
    void answer(const std::string& operation, int64_t result);

    // The calls of both stand-ins in order, since the last take_calls.
    std::vector<call> calls(const std::string& operation);
    call last(const std::string& operation);
    texts take_calls();
    // The same, whole.
    std::vector<call> take_whole_calls();

    // The log lines since the last take, without their time.
    static texts take_log();

private:
    void record(call& made);

    std::mutex mutex_;
    std::vector<call> calls_;
    std::map<std::string, std::function<void(call&)>> hooks_;
};

// A fresh directory, removed with its content.
class temporary_directory {
public:
    temporary_directory();
    ~temporary_directory();
    std::string path() const { return path_.generic_string(); }
    std::string operator/(const std::string& name) const { return path() + "/" + name; }

private:
    std::filesystem::path path_;
};

Json::Value parsed(const std::string& text);

// A text of any layout in the library's forms: as callbacks get it, and as pages answer.
std::string styled(const std::string& text);
std::string compact(const std::string& text);
std::string compact(const Json::Value& value);
inline std::string compact(const char* text) {
    return compact(std::string(text));
}

}  // namespace test
