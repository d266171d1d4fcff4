#include "device/session_set.h"

#include <algorithm>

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

template <class Test>
bool session_set::any_logout(Test test) const noexcept {
    for (const running_logout* logout = logouts_; logout; logout = logout->next) {
        if (test(*logout)) return true;
    }
    return false;
}

bool session_set::logs_out_inside(const gate& entrance) const noexcept {
    return any_logout([&](const running_logout& logout) { return logout.caller.enters(entrance); });
}

std::shared_ptr<device_connection> session_set::log_out() noexcept {
    const auto caller = gate::trail::of_this_thread();
    const bool from_own_callback = caller.enters_family(&owner_);
    std::unique_lock lock(lock_);
    if (!from_own_callback) logout_ended_.wait(lock, [&] { return !logouts_; });

    auto ending = owner_.connection();
    if (is_being_ended(*ending)) {
        ending->fall_silent();
        return ending;
    }
    if (from_own_callback && logouts_ && ending->is_open() && hand_over(ending)) return ending;

    const bool waits_for_login = ending->is_open() || !from_own_callback;
    running_logout logout{ending.get(), caller, logouts_};
    logouts_ = &logout;
    for (failed_start* start = failed_starts_; start; start = start->next) {
        if (caller.enters(start->entrance)) start->waiting.let_off();
    }

    end_login(lock, ending, waits_for_login);
    while (!handed_over_.empty()) {
        const auto handed = std::move(handed_over_.back());
        handed_over_.pop_back();
        end_login(lock, handed, true);
    }

    unlink(logouts_, logout);
    ++epoch_;
    logout_ended_.notify_all();
    return ending;
}

void session_set::end_login(std::unique_lock<std::mutex>& lock,
                            const std::shared_ptr<device_connection>& login,
                            bool waits_for_login) noexcept {
    end_sessions(lock, *login);
    lock.unlock();
    if (waits_for_login) login->connection_logout();
    owner_.record_caches().record_cache_clear();
    // Unless a login from a callback has already followed it.
    if (owner_.connection() == login) owner_.record_caches().record_cache_address({}, 0);
    lock.lock();
    end_sessions(lock, *login);
}

bool session_set::is_being_ended(const device_connection& login) const noexcept {
    return any_logout([&](const running_logout& other) { return other.ending == &login; }) ||
           std::any_of(handed_over_.begin(), handed_over_.end(),
                       [&](const auto& handed) { return handed.get() == &login; });
}

bool session_set::hand_over(const std::shared_ptr<device_connection>& login) noexcept {
    if (!guarded<bool>(false, [&] {
            handed_over_.push_back(login);
            return true;
        })) {
        return false;
    }
    login->fall_silent();
    for (const auto& [address, session] : sessions_) session->fall_silent();
    owner_.record_caches().record_cache_address({}, 0);
    return true;
}

void session_set::end_sessions(std::unique_lock<std::mutex>& lock,
                               const device_connection& connection) noexcept {
    while (!sessions_.empty()) {
        auto ending = std::exchange(sessions_, {});
        // All at once, for the sake of a logout that returns without waiting for this one.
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
    if (!logs_out && (logouts_ || epoch_ != epoch)) return false;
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
