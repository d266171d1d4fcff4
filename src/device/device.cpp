#include "device/device.h"

#include "common/result.h"
#include "param/remote_test.h"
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
    auto earlier = device_logout_clear_instance();

    const auto login = json::parse(param.json);
    if (!login) {
        // The device keeps the name and port of the earlier login, and so do its next indexes.
        record_caches_->record_cache_address(earlier->display_name(), earlier->port());
        return log_error(earlier->tag(), "connection login", qx_parse_json_error);
    }

    const auto next = std::make_shared<device_connection>(login.root(), param, *earlier,
                                                          sessions_.shared_teardowns());
    while (!replace_connection(*earlier, next)) earlier = device_logout_clear_instance();
    // Before the start: a callback inside it may log out, or in elsewhere, and say so here.
    record_caches_->record_cache_address(next->display_name(), next->port());
    return next->connection_login(login.root());
}

// False when another thread has logged in meanwhile.
bool device::replace_connection(const device_connection& ended,
                                const std::shared_ptr<device_connection>& next) {
    const auto latest = connection_.lock();
    if (latest->get() != &ended) return false;
    *latest = next;
    return true;
}

std::shared_ptr<device_connection> device::device_logout_clear_instance() noexcept {
    return sessions_.log_out();
}

qx_error_code device::device_remote_test(uint32_t type, const char* json,
                                         RemoteTestJsonCallback on_result, void* user) {
    const auto parameters = json::parse(json);
    if (!parameters) return qx_parse_json_error;
    return success_if(remote_test_->Start(connection()->connection_handle(), type,
                                          parameters.root(), {on_result, user}));
}

}  // namespace qx
