#include "session/net_session.h"

#include <cstdio>

namespace qx {

void net_session::stop() noexcept {
    set_running(false);
    if (handle_.release()) log_step("stop", true);
}

void net_session::log_step(const char* step, bool succeeded) const noexcept {
    char operation[64];
    std::snprintf(operation, sizeof operation, "%s %s", operation_, step);
    log_result(tag_, operation, succeeded);
}

}  // namespace qx
