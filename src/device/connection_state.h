// What a device has said about itself since its login.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "device/alarm_state.h"

namespace qx {

inline constexpr size_t kMaxChannels = 256;

template <class T>
using per_channel = std::array<T, kMaxChannels>;

using login_rsp_record = byte_array<1232>;
using http_dev_info_record = byte_array<1512>;
using channel_info_record = byte_array<312>;

// The device types that behave differently from a camera.
inline constexpr uint8_t kDeviceTypeNvr = 3;
inline constexpr uint8_t kDeviceTypeDvr = 4;
inline constexpr uint8_t kDeviceTypeHybrid = 6;

// The fields of the login response that other code acts on.
struct device_facts {
    uint8_t type;
    uint8_t channel_count;
    uint8_t analog_channel_count;
    uint8_t alarm_out_count;
    uint8_t video_format;
    uint8_t playback_speed_level;
    bool intelligent_analysis;
    bool get_alarm_chns;
    bool reverse_playback;
    uint32_t page_control;
    uint32_t user_key;

    // Such a recorder describes each channel in a channel_info_record.
    bool has_camera_channels() const { return type == kDeviceTypeNvr || type == kDeviceTypeHybrid; }
};

// How the last successful login was made.
enum class login_mode : uint8_t { none = 0, json_first = 1, json_second = 2, binary = 3 };

// The capabilities of a device that reports in JSON messages.
struct json_ability_table {
    struct channel {
        bool main_stream, sub_stream, mobile_stream, talk_half, talk_full, ptz, new_ptz, fisheye;
    };

    bool talk_half, talk_full, new_record_detail, new_record_download, ai_picture_report;
    per_channel<channel> channels;
};

enum class channel_state : int8_t { unknown = -1, offline = 0, online = 1, asleep = 3 };

constexpr channel_state online_if(bool condition) {
    return condition ? channel_state::online : channel_state::offline;
}

struct json_channel {
    char name[16];
    channel_state online;
};

// Everything that a successful login starts afresh.
struct device_reports {
    login_rsp_record login_rsp;
    device_facts facts;
    http_dev_info_record http_dev_info;
    bool all_status_shows_faces;
    json_ability_table json_abilities;
    per_channel<json_channel> json_channel_table;
    per_channel<bool> channel_online_table;
    per_channel<channel_state> channel_state_table;
    per_channel<bool> channel_vloss_table;
};

struct connection_state : device_reports {
    login_mode mode;
    std::string password;
    std::vector<channel_info_record> channel_info_array;
    alarm_state alarms{0};  // has a row for each of facts.channel_count

    bool reports_in_json() const {
        return mode == login_mode::json_first || mode == login_mode::json_second;
    }

    // Zero for a channel that the device has not described.
    channel_info_record channel_info(size_t channel) const {
        const bool known = channel < facts.channel_count && channel < channel_info_array.size();
        return known ? channel_info_array[channel] : channel_info_record{};
    }
};

}  // namespace qx
