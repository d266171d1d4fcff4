// Devices that send as fast as they can while the application logs in and out. What is counted,
// never timed: a login returns while the device still sends, every event reaches the application
// inside the callback that brought it, and what the process holds meanwhile stays within a budget
// that does not grow with the number of events.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "support/device_test.h"
#include "support/models.h"

namespace test {
namespace {

using namespace std::chrono_literals;

std::atomic<size_t> held_bytes{0}, peak_bytes{0};

// Far more than a sound login lets through while it returns, even under valgrind.
constexpr uint64_t kEndless = 20'000'000;
constexpr size_t kManySenders = 128;
constexpr uint64_t kDuringTheStart = 503;
constexpr uint8_t kAllStatus[2220] = {};
constexpr uint32_t kUserLogined = 102;

// What one device's senders and the application count. A callback marks its thread while it runs.
struct counts {
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> sent{0}, delivered{0}, delivered_inside{0};
    std::atomic<uint64_t> statuses_sent{0}, statuses_delivered{0}, statuses_inside{0};
};
thread_local bool in_callback = false;

void on_status(const char*, void* user) {
    auto& to = *static_cast<counts*>(user);
    ++to.statuses_delivered;
    if (in_callback) ++to.statuses_inside;
}

void on_message(const char*, const char*, void* user) {
    auto& to = *static_cast<counts*>(user);
    ++to.delivered;
    if (in_callback) ++to.delivered_inside;
}

// One event of the device, a message but for every `status_every`-th, which is a status.
bool send_one(const call& login, counts& to, uint64_t status_every) {
    const uint64_t number = ++to.sent;
    in_callback = true;
    if (status_every && number % status_every == 0) {
        ++to.statuses_sent;
        login.field<void (*)(uint32_t, const void*, void*)>(120)(kUserLogined, nullptr,
                                                                 login.field<void*>(48));
    } else {
        login.field<void (*)(uint16_t, const void*, uint32_t, void*)>(64)(
            610, kAllStatus, sizeof kAllStatus, login.field<void*>(48));
    }
    in_callback = false;
    return number < kEndless && !to.stop;
}

[[noreturn]] void stands_still(const char* what) {
    ADD_FAILURE() << what;
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);  // The threads cannot be joined.
}

template <class Result>
Result expect_returns(std::future<Result>& call, const char* what) {
    if (call.wait_for(kPatience) == std::future_status::ready) return call.get();
    stands_still(what);
}

// For a call made again and again: patience for each step, counted in `steps`, not for them all,
// so that a slow machine running many tests at once is not taken for one that stands still.
void expect_steps_end(std::future<void>& calls, const std::atomic<int>& steps, const char* what) {
    for (int seen = -1; calls.wait_for(kPatience) != std::future_status::ready; seen = steps) {
        if (steps == seen) stands_still(what);
    }
    calls.get();
}

class Flood : public device_test, public testing::WithParamInterface<named_model> {
protected:
    using clock = std::chrono::steady_clock;

    standin::model qxnet_model() const override { return GetParam().chosen; }

    void SetUp() override {
        device_test::SetUp();
        device = &new_device();
        baseline = held_bytes;
        peak_bytes = baseline;
    }

    void TearDown() override {
        const double peak = static_cast<double>(peak_bytes - baseline) / (1 << 20);
        const double longest = std::chrono::duration<double>(longest_login).count();
        std::printf("longest login %.3f s, peak %.1f MiB over the start\n", longest, peak);
        device_test::TearDown();
    }

    // Logs in, and gives the result once the login has returned.
    int32_t log_in(counts& to) {
        const auto begin = clock::now();
        auto login = std::async(std::launch::async, [&] {
            return qx_device_login(device->handle, R"({"ip or id": "nvr"})", on_status, on_message,
                                   &to);
        });
        const int32_t result = expect_returns(login, "the login waits for the device to stop");
        longest_login = std::max(longest_login, clock::now() - begin);
        return result;
    }

    // Bounded however many events come: a few hundred texts in flight at once.
    void expect_held_within(size_t budget) const {
        EXPECT_LE(peak_bytes - baseline, budget) << "what comes is kept";
    }

    test_device* device = nullptr;
    size_t baseline = 0;
    clock::duration longest_login{};
};

// The start lasts while the device sends hundreds of messages, and the device goes on until the
// login has returned. Each message is read and written as JSON on the sender's thread, so a count
// that a slow build reaches quickly shows the same as a larger one.
TEST_P(Flood, OfMessagesWhileTheLoginStarts) {
    counts flood;
    std::future<uint64_t> sender;
    on("QXNetConnectionStartV1", [&](call& made) {
        sender = standin::QXNetStandIn()->flood(made.handle, 1,
                                                [&, made] { return send_one(made, flood, 0); });
        while (flood.sent < kDuringTheStart) std::this_thread::yield();
    });
    EXPECT_EQ(log_in(flood), 0);
    flood.stop = true;
    EXPECT_EQ(expect_returns(sender, "the device cannot send"), flood.sent);
    EXPECT_LT(flood.sent, kEndless) << "the login returned only once the device had stopped";
    EXPECT_EQ(flood.delivered_inside, flood.sent) << "some were held back or lost";
    expect_held_within(8 << 20);
}

// Messages inside the start call: on the caller's thread where QXNet has threads of its own, on the
// connection's thread otherwise.
TEST_P(Flood, OfMessagesInsideTheStartCall) {
    constexpr uint64_t kMessages = kDuringTheStart;
    counts flood;
    on("QXNetConnectionStartV1", [&](call& made) {
        if (callbacks_take_turns()) {
            auto sender = standin::QXNetStandIn()->flood(made.handle, 1, [&, made] {
                return send_one(made, flood, 0) && flood.sent < kMessages;
            });
            EXPECT_EQ(expect_returns(sender, "the device cannot send"), kMessages);
        } else {
            while (flood.sent < kMessages) send_one(made, flood, 0);
        }
    });
    EXPECT_EQ(log_in(flood), 0);
    EXPECT_EQ(flood.sent, kMessages);
    EXPECT_EQ(flood.delivered_inside, kMessages) << "some were held back or lost";
    expect_held_within(8 << 20);
}

// 128 threads send messages and statuses from before the start returns until the login has; one
// login after another.
TEST_P(Flood, FromManyThreadsWhileLoginsStart) {
    for (int login = 0; login < 6; ++login) {
        SCOPED_TRACE(login);
        counts flood;
        std::future<uint64_t> senders;
        on("QXNetConnectionStartV1", [&](call& made) {
            senders = standin::QXNetStandIn()->flood(
                made.handle, kManySenders, [&, made] { return send_one(made, flood, 16); });
            while (flood.sent < 4 * kManySenders) std::this_thread::yield();
        });
        EXPECT_EQ(log_in(flood), 0);
        flood.stop = true;
        EXPECT_EQ(expect_returns(senders, "the device cannot send"), flood.sent);
        EXPECT_LT(flood.sent, kEndless) << "the login returned only once the device had stopped";
        EXPECT_EQ(flood.delivered_inside + flood.statuses_inside, flood.sent)
            << "some were held back or lost";
    }
    expect_held_within(64 << 20);
}

// The same while one thread logs in again and again and another logs out: each connection's
// senders go on until it has ended.
TEST_P(Flood, FromManyThreadsWhileOneThreadLogsInAndAnotherOut) {
    constexpr int kRounds = 6;
    counts flood;
    std::mutex mutex;
    std::vector<std::future<uint64_t>> senders;
    on("QXNetConnectionStartV1", [&](call& made) {
        const uint64_t before = flood.sent;
        auto started = standin::QXNetStandIn()->flood(
            made.handle, kManySenders, [&, made] { return send_one(made, flood, 16); });
        const std::lock_guard lock(mutex);
        senders.push_back(std::move(started));
        while (flood.sent < before + kManySenders && !flood.stop) std::this_thread::yield();
    });
    std::atomic<int> logged_in{0}, logged_out{0};
    auto logins = std::async(std::launch::async, [&] {
        for (int round = 0; round < kRounds; ++round, ++logged_in) EXPECT_EQ(log_in(flood), 0);
    });
    auto logouts = std::async(std::launch::async, [&] {
        for (int round = 0; round < kRounds; ++round, ++logged_out) {
            EXPECT_EQ(qx_device_logout(device->handle), 0);
            std::this_thread::yield();
        }
    });
    expect_steps_end(logins, logged_in, "a login waits for the device to stop");
    expect_steps_end(logouts, logged_out, "a logout waits for the device to stop");
    flood.stop = true;
    EXPECT_EQ(qx_device_logout(device->handle), 0);
    uint64_t ran = 0;
    for (auto& each : senders) ran += expect_returns(each, "the device cannot send");
    EXPECT_EQ(ran, flood.sent);
    EXPECT_LT(flood.sent, kEndless) << "the logins returned only once the device had stopped";
    EXPECT_EQ(flood.delivered_inside, flood.delivered) << "some were held back";
    EXPECT_EQ(flood.statuses_inside, flood.statuses_delivered) << "some were held back";
    expect_held_within(64 << 20);
}

INSTANTIATE_TEST_SUITE_P(Models, Flood, testing::ValuesIn(kThreadModels), model_name);

// Counts every byte that the process holds, the library's and the test's alike.
void* allocate(size_t size, const void*) noexcept {
    auto* block = static_cast<std::max_align_t*>(std::malloc(sizeof(std::max_align_t) + size));
    if (!block) return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    const size_t now = held_bytes += size;
    for (size_t seen = peak_bytes; now > seen && !peak_bytes.compare_exchange_weak(seen, now);) {
    }
    return block + 1;
}

void release(void* block) noexcept {
    if (!block) return;
    auto* header = static_cast<std::max_align_t*>(block) - 1;
    held_bytes -= *reinterpret_cast<size_t*>(header);
    std::free(header);
}

}  // namespace
}  // namespace test

#include "support/replaced_new.h"
