// The sessions of one device, and who ends them when the device logs out.
//
// Who waits for whom. A logout ends its device's sessions and then its login, and so waits for
// their callbacks, as every stop does. It also waits for the logouts that other threads have begun,
// so that nothing of theirs comes after it has returned. A logout from a callback of the device or
// of one of its sessions waits for no other logout, since that one may be waiting for this very
// callback. Nor does it end anything while another runs: it silences the login and the sessions and
// leaves them to that one, which ends them before it returns. Two such logouts that each ended
// sessions would each wait for a callback that the other runs in. For the same reason it does not
// wait for the callbacks of a login that is shut already; whoever shut it ends it.
//
// When a failed start is taken over. A start that fails waits for its session's callbacks before it
// ends the session. If one of them is logging the device out, that logout may be waiting for the
// callback that made the start, so the start does not wait for it: the logout takes the silent
// session over and ends it with the others. A logout takes over the starts that are waiting when it
// begins, and a start that fails while such a logout runs is taken over at once.
//
// Why the set is emptied twice. The logout empties it, then ends the login outside the lock, and
// meanwhile the sessions that it takes over still enter the set. Emptying it again ends them, so
// none outlives the logout.
//
// What `admit` refuses. A session belongs to the login that was latest when it was made, and enters
// the set only if no logout has run since and none is running. The one exception is a session whose
// own callback is logging out: it is admitted silent, and that logout ends it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "common/gate.h"

namespace qx {

class base_instance;
class device;
class device_connection;

class session_set {
public:
    explicit session_set(device& owner) noexcept : owner_(owner) {}
    session_set(const session_set&) = delete;
    session_set& operator=(const session_set&) = delete;

    // A session notes the epoch when it is made and gives it to `admit`.
    uint64_t logout_epoch() const noexcept { return epoch_; }
    bool admit(const std::shared_ptr<base_instance>& session, uint64_t epoch);
    void dismiss(const base_instance& session) noexcept;
    bool holds(const base_instance& session);

    // For a start that failed: returns once no callback of the session runs, false, or once a
    // logout from one of them has taken the session, true. That logout then ends it; the callback
    // may run on, as one that logs out always may.
    bool await_failed_start(const std::shared_ptr<base_instance>& session) noexcept;

    // Ends every session and the latest login, and empties the record caches. Gives the login that
    // it has ended.
    std::shared_ptr<device_connection> log_out() noexcept;

private:
    using device_session_map = std::map<const base_instance*, std::shared_ptr<base_instance>>;

    // A list of them lies on their threads' stacks. Each login has one at most.
    struct running_logout {
        const device_connection* ending;
        gate::trail caller;
        running_logout* next;
    };

    // A failed start that waits for its session's callbacks; on its thread's stack.
    struct failed_start {
        gate::vigil& waiting;
        const gate& entrance;
        failed_start* next;
    };

    template <class Test>
    bool any_logout(Test test) const noexcept;
    // Whether a running logout ends this login already.
    bool is_being_ended(const device_connection& login) const noexcept;
    // Leaves a login and the sessions in the set to the running logouts. False when it cannot.
    bool hand_over(const std::shared_ptr<device_connection>& login) noexcept;
    // A logout from a callback that passes this gate.
    bool logs_out_inside(const gate& entrance) const noexcept;
    // Ends the sessions in the set, then the login, then what entered the set meanwhile.
    void end_login(std::unique_lock<std::mutex>& lock,
                   const std::shared_ptr<device_connection>& login, bool waits_for_login) noexcept;
    void end_sessions(std::unique_lock<std::mutex>& lock,
                      const device_connection& connection) noexcept;

    device& owner_;
    std::mutex lock_;  // guards this block; never held while a session is stopped
    device_session_map sessions_;
    running_logout* logouts_ = nullptr;
    failed_start* failed_starts_ = nullptr;
    // Logins that a logout from a callback left to the running ones, which end them before they
    // return.
    std::vector<std::shared_ptr<device_connection>> handed_over_;
    std::atomic<uint64_t> epoch_{0};
    std::condition_variable logout_ended_;
};

}  // namespace qx
