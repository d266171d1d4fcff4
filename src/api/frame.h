// What every export does before it calls the room below: cross the barrier and check its handle.
#pragma once

#include "common/barrier.h"
#include "device/device.h"
#include "qx_sdk_wrapper.h"
#include "session/base_instance.h"

namespace qx {

// For an export that returns a qx_error_code.
template <class Body>
int32_t exported(Body&& body) noexcept {
    return guarded<int32_t>(qx_failed, body);
}

// The reference keeps the device's memory, should a callback destroy it during the call.
inline std::shared_ptr<device> device_of(device_handle handle) {
    return reinterpret_cast<device*>(handle)->shared_from_this();
}

// For an export on a device whose result is not a qx_error_code.
template <class Result, class Body>
Result ask_device(device_handle handle, Result failure, Body&& body) noexcept {
    return handle ? guarded<Result>(failure, [&] { return body(*device_of(handle)); }) : failure;
}

template <class Body>
int32_t with_device(device_handle handle, Body&& body) noexcept {
    return handle ? ask_device<int32_t>(handle, qx_failed, body) : qx_invalid_device;
}

template <class Body>
session_handle start_on(device_handle handle, Body&& body) noexcept {
    return ask_device<session_handle>(handle, nullptr, body);
}

// For a start whose record names the device.
template <class Record, class Start>
session_handle start_on_record(const Record* record, Start&& start) noexcept {
    if (!record) return nullptr;
    return start_on(record->device, [&](device& owner) { return start(owner, *record); });
}

// For a start that needs no device.
template <class Start, class... Args>
session_handle start_without_device(Start&& start, const Args&... args) noexcept {
    return guarded<session_handle>(nullptr, [&] { return start(args...); });
}

// Runs a control inside the session's gate; `ended` is the result when there is no such session.
template <class Result, class Body>
Result ask_session(session_handle handle, Result ended, Body&& body) noexcept {
    return guarded<Result>(ended, [&]() -> Result {
        const auto session = base_instance::find(handle);
        if (!session) return ended;
        const gate::pass pass(session->entrance());
        return pass ? body(*session) : ended;
    });
}

template <class Body>
int32_t with_session(session_handle handle, Body&& body) noexcept {
    return handle ? ask_session<int32_t>(handle, qx_failed, body) : qx_invalid_session;
}

enum class stop_scope { any_session, device_session };

// A session that has already ended is no error.
inline int32_t stop_session(session_handle handle, stop_scope scope) noexcept {
    if (!handle) return qx_invalid_session;
    return exported([&] {
        const auto session = base_instance::find(handle);
        if (!session) return qx_success;
        if (scope == stop_scope::device_session && !session->owner()) return qx_invalid_session;
        return session->stop_for_application();
    });
}

}  // namespace qx
