#include "api/frame.h"
#include "common/result.h"
#include "device/commands.h"
#include "device/login_rsp.h"

using namespace qx;

namespace {

QX_ASSERT_SIZE(device_login_param, 304);

int32_t fact_of(device_handle handle, uint8_t device_facts::*fact) {
    return ask_device<int32_t>(handle, -1,
                               [&](device& d) { return d.connection()->facts().*fact; });
}

// False for a channel outside 0 to 255, however many bits it has.
bool test_term(device_handle handle, const char* json,
               bool (*test)(device_connection&, std::string_view, uint8_t)) {
    return ask_device(handle, false, [&](device& d) {
        const auto request = json::parse(json);
        const auto channel = request["channel"].within<uint8_t>();
        return channel && test(*d.connection(), request["term"].text(), *channel);
    });
}

}  // namespace

device_handle qx_create_device() {
    return guarded<device_handle>(
        nullptr, [] { return reinterpret_cast<device_handle>(&device::create()); });
}

int32_t qx_destroy_device(device_handle handle) {
    if (!handle) return qx_success;
    return with_device(handle, [](device& d) {
        d.destroy();
        return qx_success;
    });
}

int32_t qx_device_login(device_handle handle, const char* json, status_callback on_status,
                        message_callback on_message, void* user) {
    const device_login_param param{handle, json, on_status, on_message, nullptr, user};
    return qx_device_login_ex(&param);
}

int32_t qx_device_login_ex(const device_login_param* param) {
    if (!param) return qx_failed;
    return with_device(param->device, [&](device& d) { return d.device_login(*param); });
}

int32_t qx_device_logout(device_handle handle) {
    return with_device(handle, [](device& d) {
        d.device_logout_clear_instance();
        return qx_success;
    });
}

int32_t qx_get_login_rsp(device_handle handle, char* buffer, int32_t size) {
    return with_device(handle, [&](device& d) {
        return copy_out(login_rsp_to_json(*d.connection()), buffer, size);
    });
}

int32_t qx_get_device_type(device_handle handle) {
    return fact_of(handle, &device_facts::type);
}

int32_t qx_get_channel_number(device_handle handle) {
    return fact_of(handle, &device_facts::channel_count);
}

int32_t qx_get_analogy_channel_number(device_handle handle) {
    return fact_of(handle, &device_facts::analog_channel_count);
}

bool qx_has_authority(device_handle handle, const char* json) {
    return test_term(handle, json, device_has_authority);
}

bool qx_has_ability(device_handle handle, const char* json) {
    return test_term(handle, json, device_has_ability);
}

int32_t qx_ptz_control(device_handle handle, const char* json) {
    return with_device(handle, [&](device& d) { return ptz_control(*d.connection(), json); });
}

int32_t qx_new_ptz_control(device_handle handle, const char* json) {
    return with_device(handle, [&](device& d) { return new_ptz_control(*d.connection(), json); });
}

int32_t qx_capture_picture_from_device(device_handle handle, const char* json) {
    return with_device(handle,
                       [&](device& d) { return capture_from_device(*d.connection(), json); });
}

int32_t qx_reset_connection(device_handle handle) {
    return with_device(handle, [](device& d) {
        reset_connection(*d.connection());
        return qx_success;
    });
}

int32_t qx_send_simple_command(device_handle handle, const simple_command_record* command) {
    return with_device(handle, [&](device& d) {
        if (command) send_simple_command(*d.connection(), *command);
        return success_if(command != nullptr);
    });
}

int32_t qx_cms_register_callback(device_handle handle, const cms_callback_record* record) {
    if (!handle) return qx_invalid_session;
    return with_device(handle, [&](device& d) {
        if (record) d.set_cms_callback(*record);
        return success_if(record != nullptr);
    });
}

int32_t qx_set_even_check_data(device_handle handle, const char* data) {
    if (!handle || !data) return qx_failed;
    return with_device(handle,
                       [&](device& d) { return set_even_check_data(*d.connection(), data); });
}
