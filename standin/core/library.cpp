#include "core/library.h"

#include <algorithm>
#include <utility>

namespace standin {
namespace {

constexpr size_t kWorkers = 4;
// How much later than due the late model lets a start's callbacks go: after the start has returned.
constexpr std::chrono::milliseconds kLate{5};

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

uint64_t library::open_on(uint64_t connection, call made,
                          const std::function<bool(uint64_t)>& accept) {
    std::unique_lock lock(mutex_);
    const model chosen = model_;
    made.handle = ++last_handle_;
    handles_[made.handle] = std::make_shared<open_handle>(open_handle{made.name});
    attach(made.handle, connection);
    lock.unlock();
    show(made);

    using timing = model::start_callbacks;
    const bool holds_back = chosen.start != timing::as_due;
    // Where the callbacks are held back, a start that refuses has begun them all the same.
    const bool begins = !made.result || (holds_back && *made.result == 0);
    collected callbacks{made.handle, {}};
    bool accepted = false;
    run_on_connection(connection, [&] {
        bool simulated = false;
        if (begins) {
            collected* const outer = std::exchange(collecting_, holds_back ? &callbacks : nullptr);
            simulated = accept(made.handle);
            collecting_ = outer;
        }
        accepted = made.result ? *made.result != 0 : simulated;
    });

    for (auto& [delay, body] : callbacks.jobs) {
        if (chosen.start == timing::inside) {
            send(made.handle, body);
        } else if (chosen.start == timing::inside_on_caller) {
            lock.lock();
            if (const auto found = handles_.find(made.handle); found != handles_.end()) {
                const auto open = found->second;
                run_callback(lock, *open, body);
            }
            lock.unlock();
        } else if (accepted) {
            post(made.handle, std::move(body), delay + kLate);
        }
    }
    if (accepted) return made.handle;
    release(made.handle);
    if (chosen.start != timing::late) return 0;

    lock.lock();
    refused_.insert(made.handle);
    for (auto& [delay, body] : callbacks.jobs) {
        queue_.emplace(clock::now() + delay + kLate, posted{0, std::move(body)});
    }
    start_workers();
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
        attach(handle, parent);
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
    if (collecting_ && collecting_->handle == handle) {
        collecting_->jobs.emplace_back(delay, std::move(body));
    } else if (const auto on = strand_of(handle)) {
        on->jobs.emplace(clock::now() + delay, posted{handle, std::move(body)});
        on->changed.notify_all();
    } else {
        queue_.emplace(clock::now() + delay, posted{handle, std::move(body)});
        start_workers();
    }
}

void library::start_workers() {
    while (workers_.size() < kWorkers) workers_.emplace_back([this] { work(); });
    work_changed_.notify_all();
}

void library::shut_down() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    queue_.clear();
    refused_.clear();
    for (auto& [handle, on] : strands_) end_strand(*on);
    strands_.clear();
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

void library::choose(const model& chosen) {
    const std::lock_guard lock(mutex_);
    model_ = chosen;
}

bool library::send(uint64_t handle, const job& body) {
    std::unique_lock lock(mutex_);
    if (const auto on = strand_of(handle)) return send_on(lock, *on, handle, body);
    const bool straggles =
        model_.start == model::start_callbacks::late && refused_.contains(handle);
    lock.unlock();
    bool sent = false;
    std::thread([&] {
        std::unique_lock lock(mutex_);
        const auto found = handles_.find(handle);
        if (found != handles_.end()) {
            sent = true;
            const auto open = found->second;
            run_callback(lock, *open, body);
        } else if (straggles) {
            sent = true;
            lock.unlock();
            body();
        }
    }).join();
    return sent;
}

bool library::send_later(uint64_t handle, job body) {
    const std::lock_guard lock(mutex_);
    if (const auto on = strand_of(handle)) {
        on->jobs.emplace(clock::now(), posted{handle, std::move(body)});
        on->changed.notify_all();
        return true;
    }
    if (handles_.contains(handle)) {
        queue_.emplace(clock::now(), posted{handle, std::move(body)});
    } else if (model_.start == model::start_callbacks::late && refused_.contains(handle)) {
        queue_.emplace(clock::now(), posted{0, std::move(body)});
    } else {
        return false;
    }
    start_workers();
    return true;
}

std::future<uint64_t> library::flood(uint64_t handle, size_t senders, std::function<bool()> body) {
    auto count = std::make_shared<std::atomic<uint64_t>>(0);
    auto threads = std::make_shared<std::vector<std::thread>>();
    for (size_t i = 0; i < senders; ++i) {
        threads->emplace_back([this, handle, body, count] {
            bool more = true;
            while (more && send_here(handle, [&] {
                       more = body();
                       ++*count;
                   })) {
            }
        });
    }
    return std::async(std::launch::async, [threads, count] {
        for (std::thread& sender : *threads) sender.join();
        return count->load();
    });
}

bool library::send_here(uint64_t handle, const job& body) {
    std::unique_lock lock(mutex_);
    if (const auto on = strand_of(handle)) return send_on(lock, *on, handle, body);
    const auto found = handles_.find(handle);
    if (found == handles_.end()) return false;
    const auto open = found->second;
    run_callback(lock, *open, body);
    return true;
}

bool library::send_on(std::unique_lock<std::mutex>& lock, strand& on, uint64_t handle,
                      const job& body) {
    if (on.thread == std::this_thread::get_id()) {
        const auto found = handles_.find(handle);
        if (found == handles_.end()) return false;
        const auto open = found->second;
        run_callback(lock, *open, body);
        return true;
    }
    awaited waiter;
    on.jobs.emplace(clock::now(), posted{handle, body, &waiter});
    on.changed.notify_all();
    waiter.changed.wait(lock, [&] { return waiter.done || waiter.dropped; });
    return waiter.done;
}

bool library::run_on_connection(uint64_t connection, const job& effect) {
    std::unique_lock lock(mutex_);
    const auto on = connection ? strand_of(connection) : nullptr;
    if (!on || on->thread == std::this_thread::get_id()) {
        lock.unlock();
        effect();
        return true;
    }
    awaited waiter;
    const auto queued = on->jobs.emplace(clock::now(), posted{0, effect, &waiter});
    on->changed.notify_all();
    const auto taken = [&] { return waiter.begun || waiter.dropped; };
    if (!waiter.changed.wait_for(lock, model_.patience, taken)) {
        on->jobs.erase(queued);
        return false;
    }
    waiter.changed.wait(lock, [&] { return waiter.done || waiter.dropped; });
    return waiter.done;
}

void library::attach(uint64_t handle, uint64_t connection) {
    if (model_.callbacks_on != model::threads::per_connection) return;
    std::shared_ptr<strand> on = connection ? strand_of(connection) : nullptr;
    if (!on) {
        on = std::make_shared<strand>();
        std::thread([this, on] { serve(on); }).detach();
    }
    ++on->handles;
    strands_[handle] = on;
}

void library::detach(uint64_t handle) {
    const auto node = strands_.extract(handle);
    if (!node) return;
    strand& on = *node.mapped();
    std::erase_if(on.jobs, [&](const auto& entry) {
        if (entry.second.handle != handle) return false;
        drop(entry.second);
        return true;
    });
    if (--on.handles == 0) end_strand(on);
}

void library::drop(const posted& job) {
    if (!job.waiter) return;
    job.waiter->dropped = true;
    job.waiter->changed.notify_all();
}

void library::end_strand(strand& on) {
    on.ended = true;
    for (auto& [due, job] : on.jobs) drop(job);
    on.jobs.clear();
    on.changed.notify_all();
}

std::shared_ptr<library::strand> library::strand_of(uint64_t handle) {
    const auto found = strands_.find(handle);
    return found == strands_.end() ? nullptr : found->second;
}

void library::serve(const std::shared_ptr<strand>& on) {
    std::unique_lock lock(mutex_);
    on->thread = std::this_thread::get_id();
    while (!on->ended) {
        const auto next = on->jobs.begin();
        if (next == on->jobs.end()) {
            on->changed.wait(lock);
            continue;
        }
        if (const auto due = next->first; due > clock::now()) {
            on->changed.wait_until(lock, due);
            continue;
        }
        posted job = std::move(on->jobs.extract(next).mapped());
        if (job.waiter) {
            job.waiter->begun = true;
            job.waiter->changed.notify_all();
        }
        bool ran = true;
        if (!job.handle) {
            lock.unlock();
            job.body();
            lock.lock();
        } else if (const auto found = handles_.find(job.handle); found != handles_.end()) {
            const auto open = found->second;
            run_callback(lock, *open, job.body);
        } else {
            ran = false;
        }
        if (job.waiter) {
            (ran ? job.waiter->done : job.waiter->dropped) = true;
            job.waiter->changed.notify_all();
        }
    }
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
    detach(handle);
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
            return !entry.second.handle || !handles_.at(entry.second.handle)->busy;
        });
        if (next == queue_.end()) {
            work_changed_.wait(lock);
        } else if (const auto due = next->first; due > clock::now()) {
            work_changed_.wait_until(lock, due);
        } else if (posted callback = std::move(queue_.extract(next).mapped()); !callback.handle) {
            // Of a start that refused: nothing ends it.
            lock.unlock();
            callback.body();
            lock.lock();
        } else {
            const auto open = handles_.at(callback.handle);
            open->busy = true;
            run_callback(lock, *open, callback.body);
            open->busy = false;
            work_changed_.notify_all();
        }
    }
}

thread_local library::collected* library::collecting_ = nullptr;

}  // namespace standin
