// How results reach the application: codes, and texts copied into its buffers.
#pragma once

#include <string_view>

#include "qx_sdk_wrapper.h"

namespace qx {

constexpr qx_error_code success_if(bool succeeded) noexcept {
    return succeeded ? qx_success : qx_failed;
}

// The code's name in log lines.
const char* log_word(qx_error_code code) noexcept;

// What a file-open result of QXPlay means to the application.
qx_error_code play_open_result_map(int32_t open_result) noexcept;

// Copies a text with its terminator, or leaves the buffer alone when it is empty or does not fit.
// The size is wide enough for the exports' signed and unsigned 32-bit sizes alike.
qx_error_code copy_out(std::string_view text, char* buffer, int64_t size) noexcept;

}  // namespace qx
