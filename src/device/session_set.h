// The sessions of one device, and who ends them when the device logs out.
//
// Who waits for whom. Callbacks run on threads of QXNet and QXPlay, the application's calls on its
// own. As in a lock order, each waits only for those below it, so no cycle of waits forms inside
// the library:
//   1. A logout made on a thread of the application waits until the running logout has ended, and
//      then runs itself. At its end it waits until every end of the device's logins and sessions
//      that has begun is over, those that other threads of the application run and those that
//      callbacks left to the last callback to leave, so that nothing of the device comes after it
//      has returned.
//   2. The running logout, at most one for each device, on a thread of the application waits for
//      the callbacks of what it ends. In a callback it waits for none of them, since they may be
//      waiting for it, inside QXNet too: what it ends falls silent, and the last of its callbacks
//      to leave releases it. Either way it waits for QXNet's and QXPlay's stops, which wait for the
//      callbacks of their own handles. It waits for nothing else. A callback that came inside a
//      start, where QXNet may hold the starting thread for it, silences the login and leaves its
//      stop to that start, since the thread may be in a callback that the stop would wait for.
//   3. A callback, of this device or of anything else, waits for no logout. While one runs, a
//      logout from the callback silences the latest login, whatever state that is in, and the
//      sessions, and leaves them to the running one. When none runs, it becomes the running one. A
//      start that fails in a callback waits for nobody either.
// So a thread of QXNet or QXPlay waits for the application only inside QXNet's and QXPlay's own
// stops, and where one of a login's statuses, or of a session's texts, waits for the delivery of
// the one before it, which keeps their order. What else a callback waits for is the application's
// choice, and its one rule is that a callback must not wait for a callback that may wait for it.
//
// The logins to end. The running logout keeps one list of them, its own first, then those that
// callbacks leave to it. A login stays listed until it has been ended, so a callback that finds it
// there only silences it; a login that has ended may be listed again, which ends nothing twice.
//
// Nothing held back. The statuses and messages that come while a login starts go out at once; what
// waits for the handle is the library's own follow-up requests, which the login makes once QXNet
// has given it. It makes them inside the login's gate, as a callback would, since what they report
// reaches the application from the login's thread.
//
// When a failed start is taken over. A start that fails on a thread of the application waits for
// its session's callbacks before it ends the session. If the running logout is one of them, it may
// be waiting for the callback that made the start, so the start does not wait for it: the logout
// takes the silent session over and ends it with the others. It lets off the starts that are
// waiting when it begins, and a start that fails while it runs is let off at once.
//
// Why the set is emptied twice for each login. The logout empties it, then ends the login outside
// the lock, and meanwhile the sessions that it takes over still enter the set. Emptying it again
// ends them, so none is left in the set after the logout.
//
// What `admit` refuses. A session belongs to the login that was latest when it was made, and enters
// the set only if no logout has run since and none is running. The one exception is a session whose
// own callback is the running logout: it is admitted silent, and that logout ends it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "common/gate.h"

namespace qx {

class base_instance;
class device;
class device_connection;

class session_set {
public:
    explicit session_set(device& owner) : owner_(owner) {}
    session_set(const session_set&) = delete;
    session_set& operator=(const session_set&) = delete;

    // Of the device's logins and sessions, for their gates. A login holds it, since its last
    // callback may still use it when the device has gone.
    teardowns& pending_teardowns() noexcept { return *pending_; }
    std::shared_ptr<teardowns> shared_teardowns() const noexcept { return pending_; }

    // A session notes the epoch when it is made and gives it to `admit`.
    uint64_t logout_epoch() const noexcept { return epoch_; }
    bool admit(const std::shared_ptr<base_instance>& session, uint64_t epoch);
    void dismiss(const base_instance& session) noexcept;
    bool holds(const base_instance& session);

    // For a start that failed: returns once no callback of the session runs, false, or once the
    // running logout, from one of them, has taken the session, true. That logout then ends it; the
    // callback may run on, as one that logs out always may.
    bool await_failed_start(const std::shared_ptr<base_instance>& session) noexcept;

    // Ends every session and the latest login, and empties the record caches. Gives the login that
    // it has ended, or left to the running logout.
    std::shared_ptr<device_connection> log_out() noexcept;

private:
    using device_session_map = std::map<const base_instance*, std::shared_ptr<base_instance>>;

    // A failed start that waits for its session's callbacks; on its thread's stack.
    struct failed_start {
        gate::vigil& waiting;
        const gate& entrance;
        failed_start* next;
    };

    // Whether the running logout is made from a callback that passes this gate.
    bool logs_out_inside(const gate& entrance) const noexcept;
    // Leaves the latest login and the sessions in the set to the running logout.
    void hand_over(const std::shared_ptr<device_connection>& login) noexcept;
    void enlist(const std::shared_ptr<device_connection>& login) noexcept;
    // Ends the sessions in the set, then the login, then what entered the set meanwhile.
    void end_login(std::unique_lock<std::mutex>& lock,
                   const std::shared_ptr<device_connection>& login,
                   bool from_own_callback) noexcept;
    void end_sessions(std::unique_lock<std::mutex>& lock,
                      const device_connection& connection) noexcept;
    // At once, unless this thread is a callback inside a start: then that start stops it.
    void stop_login(const std::shared_ptr<device_connection>& login) noexcept;

    device& owner_;
    const std::shared_ptr<teardowns> pending_ = std::make_shared<teardowns>();
    std::mutex lock_;  // guards this block; never held while a session is stopped
    device_session_map sessions_;
    // The caller of the running logout, on its thread's stack; null when none runs.
    const gate::trail* running_logout_ = nullptr;
    // The logins that it ends, linked through the logins themselves, so that joining the list
    // allocates nothing.
    std::shared_ptr<device_connection> first_to_end_;
    device_connection* last_to_end_ = nullptr;
    failed_start* failed_starts_ = nullptr;
    std::atomic<uint64_t> epoch_{0};
    std::condition_variable logout_ended_;
};

}  // namespace qx
