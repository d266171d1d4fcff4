#pragma once

#include <atomic>
#include <memory>

#include "common/synchronized.h"
#include "device/connection.h"
#include "device/session_set.h"

namespace qx {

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

    // Its sessions, which its logouts end.
    session_set& sessions() noexcept { return sessions_; }

    record_cache_table& record_caches() { return *record_caches_; }

    // One session at a time gets the face reports. False when another has them.
    bool claim_face_reports() noexcept { return !face_reports_claimed_.exchange(true); }
    void release_face_reports() noexcept { face_reports_claimed_ = false; }

    void set_cms_callback(const cms_callback_record& record) { *cms_.lock() = record; }
    cms_callback_record management_callback() { return *cms_.lock(); }

    qx_error_code device_remote_test(uint32_t type, const char* json,
                                     RemoteTestJsonCallback on_result, void* user);

private:
    bool replace_connection(const device_connection& ended,
                            const std::shared_ptr<device_connection>& next);

    std::shared_ptr<device> application_reference_;
    synchronized<std::shared_ptr<device_connection>> connection_;
    session_set sessions_{*this};

    std::shared_ptr<record_cache_table> record_caches_;
    std::atomic<bool> face_reports_claimed_{false};
    synchronized<cms_callback_record> cms_;
    std::shared_ptr<CParamRemoteTest> remote_test_;
};

}  // namespace qx
