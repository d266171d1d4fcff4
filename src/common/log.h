// The library's own log: the application's callback and "QXWrapper.txt".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/system.h"
#include "qx_sdk_wrapper.h"

namespace qx {

void set_log_callback(log_callback callback);
void open_log_file(const std::string& path);
void close_log_file();

// Writes one line behind the local time. A line over 255 characters is dropped, never cut.
QX_PRINTF_LIKE void wrapper_log(const char* format, ...) noexcept;

// Whom a line is about: a device, one of its channels, or nothing of the kind.
struct log_tag {
    const char* name = ":";
    std::optional<uint32_t> channel;
};

// "[tag] call <operation> result:success", or fail.
void log_result(const log_tag& tag, const char* operation, bool succeeded) noexcept;

// "[tag] call <operation> error:word". Returns the code, for `return log_error(...)`.
qx_error_code log_error(const log_tag& tag, const char* operation, qx_error_code code) noexcept;

}  // namespace qx
