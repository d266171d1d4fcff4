// Local media files: opening them in a play port, and asking about them without a session.
#pragma once

#include <span>
#include <string_view>

#include "platform/qxplay_file.h"
#include "qx_sdk_wrapper.h"

namespace qx {

// The path and the password are cut to fit.
void fill_entry(play_file_entry& entry, std::string_view path, std::string_view password) noexcept;

// Both give QXPlay's open result.
int32_t open_files(uint64_t port, std::span<const play_file_entry> entries);
int32_t open_file(uint64_t port, std::string_view path, std::string_view password);

qx_error_code get_file_time(const char* path, char* buffer, int32_t size);
qx_error_code get_file_time(const file_time_v1_record& record);
int32_t get_file_key_frame_count(const char* path);

// Rounded.
constexpr uint64_t milliseconds_of(uint64_t microseconds) noexcept {
    return (microseconds + 500) / 1000;
}

}  // namespace qx
