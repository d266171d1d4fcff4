#include "core/library.h"

#include <algorithm>
#include <utility>

namespace standin {
namespace {

constexpr size_t kWorkers = 4;

bytes copy_of(const void* data, size_t size) {
    const auto* first = static_cast<const uint8_t*>(data);
    return first ? bytes(first, first + size) : bytes();
}

}  // namespace

request& request::data(const void* data, size_t size) {
    record = copy_of(data, size);
    return *this;
}

request& request::text(const char* const& member) {
    return target(member, member ? std::strlen(member) : 0);
}

request& request::copy_target(const void* member, const void* target, size_t size) {
    const auto offset = static_cast<const char*>(member) - static_cast<const char*>(origin_);
    if (target) targets[static_cast<size_t>(offset)] = copy_of(target, size);
    return *this;
}

int32_t library::answer(call made, int32_t result) {
    return answer_with(std::move(made), [&] { return result; });
}

uint64_t library::open(call made, const std::function<bool(uint64_t)>& accept) {
    {
        const std::lock_guard lock(mutex_);
        made.handle = ++last_handle_;
        handles_[made.handle] = std::make_shared<open_handle>(open_handle{made.name});
    }
    show(made);
    if (made.result ? *made.result != 0 : accept(made.handle)) return made.handle;
    release(made.handle);
    return 0;
}

int32_t library::close(call made, uint64_t handle) {
    made.handle = handle;
    show(made);
    if (expect_open(made.name, handle)) release(handle);
    release_children(handle);
    return static_cast<int32_t>(made.result.value_or(0));
}

uint64_t library::open_within(uint64_t parent, call made,
                              const std::function<void(uint64_t)>& begin) {
    std::unique_lock lock(mutex_);
    const uint64_t handle = made.handle = ++last_handle_;
    if (handles_.contains(parent)) {
        handles_[handle] = std::make_shared<open_handle>(open_handle{made.name});
        parents_[handle] = parent;
    }
    lock.unlock();

    show(made);
    if (made.result ? *made.result == 0 : !is_open(handle)) {
        release(handle);
        return 0;
    }
    if (!made.result) begin(handle);
    return handle;
}

int32_t library::close_within(uint64_t parent, call made, uint64_t handle) {
    made.handle = handle;
    show(made);
    std::unique_lock lock(mutex_);
    const bool runs = parents_.contains(handle) && parents_[handle] == parent;
    lock.unlock();
    if (runs) release(handle);
    return static_cast<int32_t>(made.result.value_or(0));
}

bool library::is_open(uint64_t handle) {
    const std::lock_guard lock(mutex_);
    return handles_.contains(handle);
}

bool library::expect_open(const std::string& operation, uint64_t handle) {
    const std::lock_guard lock(mutex_);
    if (handles_.contains(handle)) return true;
    misuses_.push_back(operation);
    return false;
}

void library::post(uint64_t handle, job body, std::chrono::milliseconds delay) {
    const std::lock_guard lock(mutex_);
    if (!simulating_ || stopping_ || !handles_.contains(handle)) return;
    queue_.emplace(clock::now() + delay, posted{handle, std::move(body)});
    while (workers_.size() < kWorkers) workers_.emplace_back([this] { work(); });
    work_changed_.notify_all();
}

void library::shut_down() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    queue_.clear();
    work_changed_.notify_all();
    auto workers = std::exchange(workers_, {});
    lock.unlock();
    for (auto& worker : workers) worker.join();
    lock.lock();
    stopping_ = false;
}

void library::observe(std::function<void(call&)> observer) {
    const std::lock_guard lock(mutex_);
    observed_ = observer != nullptr;
    observer_ = observer ? std::make_shared<decltype(observer)>(std::move(observer)) : nullptr;
}

bool library::send(uint64_t handle, const job& body) {
    bool sent = false;
    std::thread([&] {
        std::unique_lock lock(mutex_);
        const auto found = handles_.find(handle);
        if (found == handles_.end()) return;
        sent = true;
        const auto open = found->second;
        run_callback(lock, *open, body);
    }).join();
    return sent;
}

std::vector<std::string> library::open_handles() {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> operations;
    for (const auto& [handle, open] : handles_) operations.push_back(open->operation);
    return operations;
}

std::vector<std::string> library::take_misuses() {
    const std::lock_guard lock(mutex_);
    return std::exchange(misuses_, {});
}

void library::show(call& made) {
    std::unique_lock lock(mutex_);
    const auto observer = observer_;
    lock.unlock();
    if (observer) (*observer)(made);
}

void library::release(uint64_t handle) {
    std::unique_lock lock(mutex_);
    const auto node = handles_.extract(handle);
    if (!node) return;
    parents_.erase(handle);
    std::erase_if(queue_, [&](const auto& entry) { return entry.second.handle == handle; });
    const auto& running = node.mapped()->in_callback;
    callback_ended_.wait(lock, [&] {
        return std::all_of(running.begin(), running.end(),
                           [](auto thread) { return thread == std::this_thread::get_id(); });
    });
}

void library::release_children(uint64_t parent) {
    std::unique_lock lock(mutex_);
    const auto parents = parents_;
    lock.unlock();
    for (const auto& [child, its_parent] : parents) {
        if (its_parent == parent) release(child);
    }
}

void library::run_callback(std::unique_lock<std::mutex>& lock, open_handle& handle,
                           const job& body) {
    auto& running = handle.in_callback;
    const auto entry = running.insert(running.end(), std::this_thread::get_id());
    lock.unlock();
    body();
    lock.lock();
    running.erase(entry);
    callback_ended_.notify_all();
}

void library::work() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto next = std::find_if(queue_.begin(), queue_.end(), [&](const auto& entry) {
            return !handles_.at(entry.second.handle)->busy;
        });
        if (next == queue_.end()) {
            work_changed_.wait(lock);
        } else if (const auto due = next->first; due > clock::now()) {
            work_changed_.wait_until(lock, due);
        } else {
            const posted callback = std::move(queue_.extract(next).mapped());
            const auto open = handles_.at(callback.handle);
            open->busy = true;
            run_callback(lock, *open, callback.body);
            open->busy = false;
            work_changed_.notify_all();
        }
    }
}

}  // namespace standin
