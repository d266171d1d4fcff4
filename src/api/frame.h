// What every export does before it calls the room below: cross the barrier and check its handle.
#pragma once

#include "common/barrier.h"
#include "qx_sdk_wrapper.h"

namespace qx {

// For an export that returns a qx_error_code.
template <class Body>
int32_t exported(Body&& body) noexcept {
    return guarded<int32_t>(qx_failed, body);
}

}  // namespace qx
