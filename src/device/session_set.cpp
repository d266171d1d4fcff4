#include "device/session_set.h"

#include "common/barrier.h"
#include "common/log.h"
#include "device/device.h"
#include "session/base_instance.h"
#include "session/record_cache.h"

namespace qx {

namespace {

// Takes a node of a list that lies on the threads' stacks out of it.
template <class Node>
void unlink(Node*& first, const Node& node) noexcept {
    Node** link = &first;
    while (*link != &node) link = &(*link)->next;
    *link = node.next;
}

}  // namespace

bool session_set::logs_out_inside(const gate& entrance) const noexcept {
    return running_logout_ && running_logout_->enters(entrance);
}

std::shared_ptr<device_connection> session_set::log_out() noexcept {
    const auto caller = gate::trail::of_this_thread();
    const bool from_own_callback = caller.enters_family(pending_.get());
    // A callback waits for nobody: the running logout may be waiting for it.
    const bool waits = !gate::on_callback_thread();
    std::unique_lock lock(lock_);
    if (waits) logout_ended_.wait(lock, [&] { return !running_logout_; });

    auto latest = owner_.connection();
    if (running_logout_) {
        // Only a callback gets here, and the running logout may be waiting for it.
        hand_over(latest);
        return latest;
    }

    running_logout_ = &caller;
    enlist(latest);
    for (failed_start* start = failed_starts_; start; start = start->next) {
        if (caller.enters(start->entrance)) start->waiting.let_off();
    }
    while (first_to_end_) {
        end_login(lock, first_to_end_, from_own_callback);
        const auto ended = std::exchange(first_to_end_, nullptr);
        ended->listed_ = false;
        first_to_end_ = std::move(ended->next_to_end_);
        if (!first_to_end_) last_to_end_ = nullptr;
    }
    running_logout_ = nullptr;
    ++epoch_;
    logout_ended_.notify_all();
    lock.unlock();
    // What callbacks ended is over once the last of their callbacks has left.
    if (waits) pending_->wait();
    return latest;
}

void session_set::end_login(std::unique_lock<std::mutex>& lock,
                            const std::shared_ptr<device_connection>& login,
                            bool from_own_callback) noexcept {
    end_sessions(lock, *login);
    lock.unlock();
    // The callbacks of a login that has ended and still run are those that ended it from inside,
    // and a callback does not wait for them.
    if (!from_own_callback || !login->has_ended()) stop_login(login);
    owner_.record_caches().record_cache_clear();
    // Unless a login from a callback has already followed it.
    if (owner_.connection() == login) owner_.record_caches().record_cache_address({}, 0);
    lock.lock();
    end_sessions(lock, *login);
}

void session_set::stop_login(const std::shared_ptr<device_connection>& login) noexcept {
    login->fall_silent();
    // The connection's stop may wait for the callbacks of its requests, and the thread of one of
    // them may be waiting inside a start for the very callback that logs out. A logout on a thread
    // of the application waits for the stop all the same.
    const bool left = gate::on_callback_thread() && guarded<bool>(false, [&] {
                          std::function<void()> stop = [login, family = pending_] {
                              login->connection_logout();
                              family->done();
                          };
                          pending_->add();
                          if (gate::leave_to_start(stop)) return true;
                          pending_->done();
                          return false;
                      });
    if (!left) login->connection_logout();
}

void session_set::hand_over(const std::shared_ptr<device_connection>& login) noexcept {
    login->fall_silent();
    for (const auto& [address, session] : sessions_) session->fall_silent();
    owner_.record_caches().record_cache_address({}, 0);
    enlist(login);
}

void session_set::enlist(const std::shared_ptr<device_connection>& login) noexcept {
    if (std::exchange(login->listed_, true)) return;
    (last_to_end_ ? last_to_end_->next_to_end_ : first_to_end_) = login;
    last_to_end_ = login.get();
}

void session_set::end_sessions(std::unique_lock<std::mutex>& lock,
                               const device_connection& connection) noexcept {
    while (!sessions_.empty()) {
        auto ending = std::exchange(sessions_, {});
        // All at once, for the sake of a logout from a callback that returns without waiting.
        for (const auto& [address, session] : ending) session->fall_silent();
        lock.unlock();
        for (const auto& [address, session] : ending) {
            wrapper_log("[%s] call <logout_clear_instance> name:%s\n",
                        connection.display_name().c_str(), session->name());
            session->stop_for_application();
        }
        ending.clear();
        lock.lock();
    }
}

bool session_set::admit(const std::shared_ptr<base_instance>& session, uint64_t epoch) {
    const std::lock_guard lock(lock_);
    const bool logs_out = logs_out_inside(session->entrance());
    if (!logs_out && (running_logout_ || epoch_ != epoch)) return false;
    if (logs_out) session->fall_silent();
    sessions_.emplace(session.get(), session);
    return true;
}

bool session_set::await_failed_start(const std::shared_ptr<base_instance>& session) noexcept {
    gate& entrance = session->entrance();
    gate::vigil waiting(entrance);
    failed_start start{waiting, entrance};
    std::unique_lock lock(lock_);
    if (logs_out_inside(entrance)) waiting.let_off();
    start.next = std::exchange(failed_starts_, &start);
    lock.unlock();

    const bool let_off = waiting.wait();

    lock.lock();
    unlink(failed_starts_, start);
    // Once the logout that let it off has ended, nobody waits for this thread any more.
    if (!let_off || !logs_out_inside(entrance)) return false;
    session->fall_silent();
    return guarded<bool>(false, [&] { return sessions_.emplace(session.get(), session).second; });
}

void session_set::dismiss(const base_instance& session) noexcept {
    // The entry outlives the lock, in case it is the session's last owner.
    device_session_map::node_type entry;
    const std::lock_guard lock(lock_);
    entry = sessions_.extract(&session);
}

bool session_set::holds(const base_instance& session) {
    const std::lock_guard lock(lock_);
    return sessions_.contains(&session);
}

}  // namespace qx
