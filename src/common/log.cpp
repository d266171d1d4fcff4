#include "common/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "common/barrier.h"
#include "common/immortal.h"
#include "common/result.h"

namespace qx {
namespace {

// Changed under the lock; atomic so that a log without outlets costs no lock.
struct log_outlets {
    recursive_lock wrapper_log_lock;
    std::atomic<log_callback> callback{};
    std::atomic<std::FILE*> wrapper_log_file{};
};
immortal<log_outlets> outlets;

void replace_log_file(std::FILE* file) {
    const std::lock_guard lock(outlets->wrapper_log_lock);
    if (std::FILE* earlier = outlets->wrapper_log_file.exchange(file)) std::fclose(earlier);
}

void write_line(const char* line) {
    const std::lock_guard lock(outlets->wrapper_log_lock);
    if (const log_callback callback = outlets->callback) callback(line, nullptr);
    if (std::FILE* file = outlets->wrapper_log_file) {
        std::fputs(line, file);
        std::fflush(file);
    }
}

void log_call(const log_tag& tag, const char* operation, const char* kind, const char* outcome) {
    if (tag.channel) {
        wrapper_log("[%s ch:%d] call <%s> %s:%s\n", tag.name, static_cast<int>(*tag.channel),
                    operation, kind, outcome);
    } else {
        wrapper_log("[%s] call <%s> %s:%s\n", tag.name, operation, kind, outcome);
    }
}

}  // namespace

void set_log_callback(log_callback callback) {
    const std::lock_guard lock(outlets->wrapper_log_lock);
    outlets->callback = callback;
}

void open_log_file(const std::string& path) {
    replace_log_file(std::fopen(path.c_str(), "a"));
}

void close_log_file() {
    replace_log_file(nullptr);
}

void wrapper_log(const char* format, ...) noexcept {
    if (!outlets->callback && !outlets->wrapper_log_file) return;

    char line[256];
    const std::tm now = local_time(std::time(nullptr));
    const int prefix =
        std::snprintf(line, sizeof line, "[%04d-%02d-%02d %02d:%02d:%02d] ", now.tm_year + 1900,
                      now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    if (prefix <= 0) return;

    const int room = static_cast<int>(sizeof line) - prefix;
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line + prefix, room, format, arguments);
    va_end(arguments);
    if (length > 0 && length < room) guarded([&] { write_line(line); });
}

void log_result(const log_tag& tag, const char* operation, bool succeeded) noexcept {
    log_call(tag, operation, "result", succeeded ? "success" : "fail");
}

qx_error_code log_error(const log_tag& tag, const char* operation, qx_error_code code) noexcept {
    log_call(tag, operation, "error", log_word(code));
    return code;
}

}  // namespace qx
