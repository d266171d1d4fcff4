// What a device says about its channels.
#pragma once

#include "common/layout.h"
#include "device/connection_state.h"

namespace qx {

inline constexpr field channel_info_fields[] = {
    u32(8, "DevTypeL"),
    u32(12, "DevTypeH"),
    text(16, 20, "CurChnName"),
    i8(36, "CurChnState"),
    i8(37, "RecState"),
    i8(38, "CurRecType"),
    i8(39, "MDState"),
    i8(40, "IOState"),
    i8(41, "VLossState"),
    i8(42, "HddState"),
    i8(43, "MDSchedule"),
    i8(44, "AlarmSchedule"),
    u8(45, "ChannelNum"),
    u8(46, "IPCDevTypeFlag"),
    u32(48, "ProtocolType"),
    u32(52, "Abilities"),
    text(56, 128, "chnName_EX"),
    i8(184, "chnMode"),
    u8(185, "u8WirelessIpcType"),
    u32(192, "AbilitiesEx"),
    u32(196, "AbilitiesArr").array(8),
};
inline constexpr layout channel_info_layout{sizeof(channel_info_record), channel_info_fields};

// The bit of "Abilities" that marks a wireless camera.
inline constexpr size_t kWirelessAbility = 25;

// One bit per channel: a word for the first 32 channels, and an array of words for the others.
struct channel_mask {
    field first_channels;
    field further_channels;

    bool has(byte_view record, size_t channel) const {
        return channel < 32 ? bit(first_channels.get(record), channel)
                            : bit(further_channels[channel / 32 - 1].get(record), channel % 32);
    }
};

}  // namespace qx
