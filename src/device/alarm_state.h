// The alarms of every channel, and what the application has been told of them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace qx {

// clang-format off
enum class alarm_kind : uint8_t {
    record, motion, io, hdd, lens_cover, smart, pir, lcd, pid, sod,
    smart_lcd, smart_sod, smart_pid, smart_pd, smart_fd, smart_cc,
    sound, vt, pvd, cd, qd, lpd, rsd, ad,
};

inline constexpr std::array alarm_kind_keys = {
    "record", "motion", "io", "hdd", "lens cover", "smart", "pir", "lcd", "pid", "sod",
    "smart lcd", "smart sod", "smart pid", "smart pd", "smart fd", "smart cc",
    "sound", "vt", "pvd", "cd", "qd", "lpd", "rsd", "ad",
};
// clang-format on
static_assert(alarm_kind_keys.size() == static_cast<size_t>(alarm_kind::ad) + 1);

enum class alarm_level : int8_t {
    none = 0,
    raised = 1,
    recording = 2,
    disk_fault = 2,  // the one level of alarm_kind::hdd
    unreported = -1,
};

constexpr alarm_level raised_if(bool condition) {
    return condition ? alarm_level::raised : alarm_level::none;
}

constexpr alarm_level disk_level(bool healthy) {
    return healthy ? alarm_level::none : alarm_level::disk_fault;
}

struct channel_alarms {
    channel_alarms() { reported.fill(alarm_level::unreported); }

    alarm_level& operator[](alarm_kind kind) { return current[static_cast<size_t>(kind)]; }

    // The kinds from `first` to `last`, as they stand in alarm_kind.
    void clear(alarm_kind first, alarm_kind last) {
        std::fill(&(*this)[first], &(*this)[last] + 1, alarm_level::none);
    }

    std::array<alarm_level, alarm_kind_keys.size()> current{};
    std::array<alarm_level, alarm_kind_keys.size()> reported;
};

struct alarm_state {
    // A row for channel 0 is always there: it takes the alarms that name no channel.
    explicit alarm_state(size_t channel_count)
        : channel_alarm_table(std::max<size_t>(channel_count, 1)) {}

    std::vector<channel_alarms> channel_alarm_table;

    // While an alarm makes the device record, its record status alone says when the alarm is over.
    bool motion_records = false;
    bool io_records = false;
    bool pir_records = false;
};

}  // namespace qx
