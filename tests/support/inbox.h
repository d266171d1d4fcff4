// What callbacks deliver, and the means to wait for it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace test {

using texts = std::vector<std::string>;

// Only a failing test waits this long.
inline constexpr std::chrono::seconds kPatience{30};

// What an inbox holds for a null text.
inline const std::string kEndOfList = "<end of list>";

class inbox {
public:
    // Runs inside the callback, once the text is stored. Set it before anything can arrive.
    std::function<void(const std::string&)> reaction;

    // A json_callback whose user value is the inbox.
    static void receive(const char* text, void* user) {
        static_cast<inbox*>(user)->add(text ? text : kEndOfList);
    }

    void add(const std::string& text) {
        {
            const std::lock_guard lock(mutex_);
            texts_.push_back(text);
            changed_.notify_all();
        }
        if (reaction) reaction(text);
    }

    // What has arrived since the last take.
    texts take() {
        const std::lock_guard lock(mutex_);
        return std::exchange(texts_, {});
    }

    // The same, once a text that contains `part` is among it.
    texts take_with(const std::string& part) {
        std::unique_lock lock(mutex_);
        const auto arrived = [&] {
            return std::any_of(texts_.begin(), texts_.end(), [&](const std::string& text) {
                return text.find(part) != std::string::npos;
            });
        };
        EXPECT_TRUE(changed_.wait_for(lock, kPatience, arrived)) << "nothing came with " << part;
        return std::exchange(texts_, {});
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    texts texts_;
};

// Something that happens once, for forcing an order on threads.
class event {
public:
    void set() {
        const std::lock_guard lock(mutex_);
        happened_ = true;
        changed_.notify_all();
    }

    void wait() {
        std::unique_lock lock(mutex_);
        EXPECT_TRUE(changed_.wait_for(lock, kPatience, [&] { return happened_; }));
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool happened_ = false;
};

}  // namespace test
