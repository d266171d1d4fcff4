// The few things that differ by operating system.
#pragma once

#include <ctime>
#include <mutex>
#include <string>

#if defined(__MINGW32__)
// Plain `printf` would check against an old Microsoft runtime, which MinGW's C++ does not use.
#define QX_PRINTF_LIKE __attribute__((format(gnu_printf, 1, 2)))
#elif defined(__GNUC__)
#define QX_PRINTF_LIKE __attribute__((format(printf, 1, 2)))
#else
#define QX_PRINTF_LIKE
#endif

// For the rare path of a hot function, so that the common one keeps a small frame.
#if defined(__GNUC__)
#define QX_NOINLINE __attribute__((noinline, cold))
#elif defined(_MSC_VER)
#define QX_NOINLINE __declspec(noinline)
#else
#define QX_NOINLINE
#endif

namespace qx {

#ifdef _WIN32

inline constexpr char kPathSeparator = '\\';

// A critical section, kept as bytes so that <windows.h> stays out of every other file.
class recursive_lock {
public:
    recursive_lock() noexcept;
    ~recursive_lock();
    recursive_lock(const recursive_lock&) = delete;
    recursive_lock& operator=(const recursive_lock&) = delete;

    void lock() noexcept;
    bool try_lock() noexcept;
    void unlock() noexcept;

private:
    alignas(void*) unsigned char section_[40];
};

#else

inline constexpr char kPathSeparator = '/';

using recursive_lock = std::recursive_mutex;

#endif

// The full path of the process's main module; empty when it cannot be had.
std::string host_executable_path();

std::tm local_time(std::time_t time) noexcept;

}  // namespace qx
