// What the benchmarks share. They take QXNet's side and call the library's callbacks on their own
// thread, so that thread's CPU time is the whole cost.
#pragma once

#include <benchmark/benchmark.h>
#include <json/value.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "platform/qxnet_connection.h"
#include "qx_sdk_wrapper.h"
#include "qx_standin_control.h"

namespace bench {

using qx::byte_buffer;
using qx::byte_view;
using qx::load;

// Ends the run, since the time of wrong work means nothing.
void require(bool holds, const char* what);

uint64_t allocations_of_this_thread();

// The same bytes in every run.
byte_buffer noise(size_t size);

template <class T>
void put(byte_buffer& record, size_t offset, const T& value) {
    std::ranges::copy(qx::bytes_of(value), &record.at(offset));
}

// Plain jsoncpp's way to the text that callbacks get.
std::string styled(const Json::Value& document);

// The application, for the library and the baselines alike. It drops what it gets, except during
// `results_of`.
void receive(std::string_view result);
std::vector<std::string> results_of(const std::function<void()>& work);

// The last call of one of QXNet's operations that the library makes during `work`.
standin::call call_during(const char* operation, const std::function<void()>& work);

// A logged-in network recorder that has reported its cameras and its status.
class recorder {
public:
    static constexpr uint8_t kAlarmOutputs = 4;

    explicit recorder(uint8_t channels);
    ~recorder() { qx_destroy_device(handle_); }
    recorder(const recorder&) = delete;
    recorder& operator=(const recorder&) = delete;

    device_handle handle() const { return handle_; }
    uint64_t connection() const { return connection_; }
    void send_message(uint16_t code, byte_view payload) const;

private:
    const device_handle handle_ = qx_create_device();
    uint64_t connection_ = 0;
    qx::connection_start_param start_{};
};

// Registers "name/library" and "name/baseline", the two member functions of a Work. Neither is
// timed before both have been seen to give the application the same bytes.
template <class Work, class... Args>
bool compare(const std::string& name, Args... args) {
    const auto add = [&](const char* suffix, void (Work::*side)()) {
        benchmark::RegisterBenchmark((name + suffix).c_str(), [=](benchmark::State& state) {
            Work work(args...);
            const auto expected = results_of([&] { work.baseline(); });
            require(!expected.empty() && results_of([&] { work.library(); }) == expected,
                    "a baseline's bytes are not the library's");
            for (auto _ : state) (work.*side)();
        });
    };
    add("/library", &Work::library);
    add("/baseline", &Work::baseline);
    return true;
}

}  // namespace bench
