#include "platform/system.h"

#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace qx {
namespace {

constexpr DWORD kSpinCount = 1500;

CRITICAL_SECTION* section(void* storage) {
    return static_cast<CRITICAL_SECTION*>(storage);
}

}  // namespace

recursive_lock::recursive_lock() noexcept {
    static_assert(sizeof(section_) >= sizeof(CRITICAL_SECTION));
    InitializeCriticalSectionAndSpinCount(section(section_), kSpinCount);
}

recursive_lock::~recursive_lock() {
    DeleteCriticalSection(section(section_));
}

void recursive_lock::lock() noexcept {
    EnterCriticalSection(section(section_));
}

bool recursive_lock::try_lock() noexcept {
    return TryEnterCriticalSection(section(section_)) != 0;
}

void recursive_lock::unlock() noexcept {
    LeaveCriticalSection(section(section_));
}

std::string host_executable_path() {
    char path[1024];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return {path, length < sizeof path ? length : 0};
}

std::tm local_time(std::time_t time) noexcept {
    std::tm parts{};
    localtime_s(&parts, &time);
    return parts;
}

}  // namespace qx

#else

#include <filesystem>

namespace qx {

std::string host_executable_path() {
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored).string();
}

std::tm local_time(std::time_t time) noexcept {
    std::tm parts{};
    localtime_r(&time, &parts);
    return parts;
}

}  // namespace qx

#endif
