#include "device/device.h"

#include "common/result.h"
#include "param/remote_test.h"
#include "session/base_instance.h"
#include "session/record_cache.h"

namespace qx {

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
    device_logout_clear_instance();

    const auto earlier = connection();
    const auto login = json::parse(param.json);
    if (!login) return log_error(earlier->tag(), "connection login", qx_parse_json_error);

    const auto next = std::make_shared<device_connection>(login.root(), param, *earlier);
    const auto displaced = std::exchange(*connection_.lock(), next);
    displaced->connection_logout();  // Another thread may have logged in meanwhile.
    return next->connection_login(login.root());
}

void device::device_logout_clear_instance() noexcept {
    // A logout returns after one that another thread has begun, but not from a callback: that other
    // thread may be waiting for it.
    std::unique_lock one_at_a_time(logout_lock_, std::try_to_lock);
    if (!one_at_a_time && !gate::any_entered_by_this_thread()) one_at_a_time.lock();

    const auto ending = connection();
    ++sessions_.lock()->logouts_running;
    device_clear_sessions(*ending);
    ending->connection_logout();
    record_caches_->record_cache_clear();

    const auto set = sessions_.lock();
    ++set->epoch;
    --set->logouts_running;
}

void device::device_clear_sessions(const device_connection& connection) noexcept {
    const auto ending = std::exchange(sessions_.lock()->sessions, {});
    for (const auto& [address, session] : ending) {
        wrapper_log("[%s] call <logout_clear_instance> name:%s\n",
                    connection.display_name().c_str(), session->name());
        session->stop_for_application();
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
    const auto set = sessions_.lock();
    if (set->logouts_running > 0 || set->epoch != epoch) return false;
    set->sessions.emplace(session.get(), session);
    return true;
}

void device::dismiss(const base_instance& session) noexcept {
    // The entry outlives the lock, in case it is the session's last owner.
    const auto entry = sessions_.lock()->sessions.extract(&session);
}

bool device::holds(const base_instance& session) {
    return sessions_.lock()->sessions.contains(&session);
}

}  // namespace qx
