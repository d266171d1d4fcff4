#include "device/device.h"

#include "common/result.h"
#include "param/remote_test.h"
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

device& device::create() {
    const auto created = std::make_shared<device>();
    *created->connection_.lock() = std::make_shared<device_connection>();
    created->record_caches_ = std::make_shared<record_cache_table>();
    created->remote_test_ = CParamRemoteTest::open(*created);
    created->application_reference_ = created;
    return *created;
}

void device::destroy() noexcept {
    const auto last_reference = std::move(application_reference_);
    device_logout_clear_instance();
    remote_test_->close();
}

qx_error_code device::device_login(const device_login_param& param) {
    auto earlier = device_logout_clear_instance();

    const auto login = json::parse(param.json);
    if (!login) {
        // The device keeps the name and port of the earlier login, and so do its next indexes.
        record_caches_->record_cache_address(earlier->display_name(), earlier->port());
        return log_error(earlier->tag(), "connection login", qx_parse_json_error);
    }

    const auto next = std::make_shared<device_connection>(login.root(), param, *earlier);
    while (!replace_connection(*earlier, next)) earlier = device_logout_clear_instance();
    const qx_error_code result = next->connection_login(login.root());
    record_caches_->record_cache_address(next->display_name(), next->port());
    return result;
}

// False when another thread has logged in meanwhile.
bool device::replace_connection(const device_connection& ended,
                                const std::shared_ptr<device_connection>& next) {
    const auto latest = connection_.lock();
    if (latest->get() != &ended) return false;
    *latest = next;
    return true;
}

template <class Test>
bool device::any_logout(Test test) const noexcept {
    for (const running_logout* logout = logouts_; logout; logout = logout->next) {
        if (test(*logout)) return true;
    }
    return false;
}

bool device::logs_out_inside(const gate& entrance) const noexcept {
    return any_logout([&](const running_logout& logout) { return logout.caller.enters(entrance); });
}

// A logout returns after those that other threads have begun, but not from a callback of the device
// or of its sessions: they may be waiting for it.
std::shared_ptr<device_connection> device::device_logout_clear_instance() noexcept {
    const auto caller = gate::trail::of_this_thread();
    const bool from_own_callback = caller.enters_family(this);
    std::unique_lock lock(sessions_lock_);
    if (!from_own_callback) logout_ended_.wait(lock, [&] { return !logouts_; });

    auto ending = connection();
    if (any_logout([&](const running_logout& other) { return other.ending == ending.get(); })) {
        ending->entrance().shut();
        return ending;
    }
    const bool waits_for_login = ending->is_open() || !from_own_callback;
    running_logout logout{ending.get(), caller, logouts_};
    logouts_ = &logout;
    // A failed start made inside a callback that this logout waits for would wait for this one.
    for (failed_start* start = failed_starts_; start; start = start->next) {
        if (!caller.enters(start->entrance)) continue;
        start->taken = true;
        start->entrance.wake();
    }

    device_clear_sessions(lock, *ending);
    lock.unlock();
    if (waits_for_login) ending->connection_logout();
    record_caches_->record_cache_clear();
    record_caches_->record_cache_address({}, 0);
    lock.lock();
    device_clear_sessions(lock, *ending);  // See `admit`.

    unlink(logouts_, logout);
    ++epoch_;
    logout_ended_.notify_all();
    return ending;
}

void device::device_clear_sessions(std::unique_lock<std::mutex>& lock,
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

qx_error_code device::device_remote_test(uint32_t type, const char* json,
                                         RemoteTestJsonCallback on_result, void* user) {
    const auto parameters = json::parse(json);
    if (!parameters) return qx_parse_json_error;
    return success_if(remote_test_->Start(connection()->connection_handle(), type,
                                          parameters.root(), {on_result, user}));
}

bool device::admit(const std::shared_ptr<base_instance>& session, uint64_t epoch) {
    const std::lock_guard lock(sessions_lock_);
    // A refused start waits for its session's callbacks. If one of them is logging out, and so may
    // be waiting for the callback that makes the start, the session is left to that logout.
    const bool logs_out = logs_out_inside(session->entrance());
    if (!logs_out && (logouts_ || epoch_ != epoch)) return false;
    if (logs_out) session->fall_silent();
    sessions_.emplace(session.get(), session);
    return true;
}

bool device::await_failed_start(const std::shared_ptr<base_instance>& session) noexcept {
    gate& entrance = session->entrance();
    entrance.shut();
    failed_start waiting{entrance};
    std::unique_lock lock(sessions_lock_);
    waiting.taken = logs_out_inside(entrance);
    waiting.next = std::exchange(failed_starts_, &waiting);
    lock.unlock();

    entrance.wait_until_empty_or([&] { return waiting.taken.load(); });

    lock.lock();
    unlink(failed_starts_, waiting);
    // Like a session admitted during such a logout, it is left to the logout, which is still to
    // empty the set. Once that has ended, nobody waits for this thread any more.
    if (!waiting.taken || !logs_out_inside(entrance)) return false;
    session->fall_silent();
    return guarded<bool>(false, [&] { return sessions_.emplace(session.get(), session).second; });
}

void device::dismiss(const base_instance& session) noexcept {
    // The entry outlives the lock, in case it is the session's last owner.
    device_session_map::node_type entry;
    const std::lock_guard lock(sessions_lock_);
    entry = sessions_.extract(&session);
}

bool device::holds(const base_instance& session) {
    const std::lock_guard lock(sessions_lock_);
    return sessions_.contains(&session);
}

}  // namespace qx
