#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "common/synchronized.h"
#include "device/connection.h"

namespace qx {

class base_instance;
class record_cache_table;
class CParamRemoteTest;

// What stands behind a device handle. The application owns it from create to destroy; a session
// that a synchronous playback holds may keep its memory for longer.
class device final : public std::enable_shared_from_this<device> {
public:
    static device& create();
    void destroy() noexcept;

    qx_error_code device_login(const device_login_param& param);
    // Gives the login that it has ended.
    std::shared_ptr<device_connection> device_logout_clear_instance() noexcept;

    // The latest login; never null.
    std::shared_ptr<device_connection> connection() { return *connection_.lock(); }

    // A session notes the epoch when it is made, and is admitted only if no logout has run since.
    uint64_t logout_epoch() const noexcept { return epoch_; }
    bool admit(const std::shared_ptr<base_instance>& session, uint64_t epoch);
    void dismiss(const base_instance& session) noexcept;
    // For a start that failed: returns once no callback of the session runs, false, or once a
    // logout from one of them has taken the session, true. That logout then ends it; the callback
    // may run on, as one that logs out always may.
    bool await_failed_start(const std::shared_ptr<base_instance>& session) noexcept;
    bool holds(const base_instance& session);

    record_cache_table& record_caches() { return *record_caches_; }

    // One session at a time gets the face reports. False when another has them.
    bool claim_face_reports() noexcept { return !face_reports_claimed_.exchange(true); }
    void release_face_reports() noexcept { face_reports_claimed_ = false; }

    void set_cms_callback(const cms_callback_record& record) { *cms_.lock() = record; }
    cms_callback_record management_callback() { return *cms_.lock(); }

    qx_error_code device_remote_test(uint32_t type, const char* json,
                                     RemoteTestJsonCallback on_result, void* user);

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
        gate& entrance;
        std::atomic<bool> taken{false};
        failed_start* next;
    };

    template <class Test>
    bool any_logout(Test test) const noexcept;
    // A logout from a callback that passes this gate.
    bool logs_out_inside(const gate& entrance) const noexcept;
    bool replace_connection(const device_connection& ended,
                            const std::shared_ptr<device_connection>& next);
    void device_clear_sessions(std::unique_lock<std::mutex>& lock,
                               const device_connection& connection) noexcept;

    std::shared_ptr<device> application_reference_;
    synchronized<std::shared_ptr<device_connection>> connection_;

    std::mutex sessions_lock_;  // guards this block; never held while a session is stopped
    device_session_map sessions_;
    running_logout* logouts_ = nullptr;
    failed_start* failed_starts_ = nullptr;
    std::atomic<uint64_t> epoch_{0};
    std::condition_variable logout_ended_;

    std::shared_ptr<record_cache_table> record_caches_;
    std::atomic<bool> face_reports_claimed_{false};
    synchronized<cms_callback_record> cms_;
    std::shared_ptr<CParamRemoteTest> remote_test_;
};

}  // namespace qx
