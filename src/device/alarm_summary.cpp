#include "device/connection.h"
#include "device/messages.h"
#include "device/summaries.h"

namespace qx {
namespace {

using kind = alarm_kind;
using level = alarm_level;

// The bit of "PageControl" by which a device says that its all-status report holds its alarms.
constexpr size_t kAlarmsInAllStatus = 18;

template <class... Numbers>
constexpr uint64_t set_of(Numbers... numbers) {
    return ((uint64_t{1} << numbers) | ...);
}

// The all-status report gives each channel one code for all that makes it record.
constexpr uint64_t kRecordsBySchedule = set_of(1);
constexpr uint64_t kRecordsByMotion = set_of(3, 5, 8, 10, 12, 13, 15, 17);
constexpr uint64_t kRecordsByIo = set_of(4, 5, 9, 10, 11, 13, 16, 17);
constexpr uint64_t kRecordsBySmart = set_of(6, 11, 12, 13, 14, 15, 16, 17, 18);
constexpr uint64_t kRecordsByPir = set_of(7, 8, 9, 10, 14, 15, 16, 17);

// The "Type" of a record status.
enum : uint32_t {
    kScheduleRecord = 0,
    kMotionRecord = 2,
    kIoRecord = 3,
    kMotionRecordEnd = 5,
    kIoRecordEnd = 6,
    kSmartRecord = 13,
    kSmartRecordEnd = 14,
    kPirRecord = 15,
    kPirRecordEnd = 16,
};

// The causes of a smart alarm take its level; the others are cleared.
void set_channel_alarm_kinds(channel_alarms& row, uint32_t causes) {
    constexpr std::pair<uint32_t, kind> cause_bits[] = {
        {0x8, kind::smart_lcd}, {0x20, kind::smart_sod}, {0x40, kind::smart_pid},
        {0x80, kind::smart_pd}, {0x100, kind::smart_fd}, {0x200, kind::smart_cc},
    };
    for (const auto& [mask, cause] : cause_bits) {
        row[cause] = (causes & mask) != 0 ? row[kind::smart] : level::none;
    }
}

// What one message does to the alarm table.
class alarm_update {
public:
    alarm_update(connection_state& state, json::view document)
        : facts_(state.facts), alarms_(state.alarms), document_(document) {}

    // Whether a summary is due, which it can be although no level has changed.
    bool apply(uint16_t code) {
        const bool dvr = facts_.type == kDeviceTypeDvr;
        switch (code) {
            case kMsgIoAlarm:
                return dvr && !alarms_.io_records && follow_status(kind::io);
            case kMsgMotionAlarm:
                return dvr && !alarms_.motion_records && follow_status(kind::motion);
            case kMsgPirAlarm:
                return dvr && !alarms_.pir_records && follow_status(kind::pir);
            case kMsgLensCovered:
                return follow_status(kind::lens_cover);
            case kMsgLineAlarm:
                return follow_status(kind::lcd);
            case kMsgObjectAlarm:
                return follow_status(kind::sod);
            case kMsgAreaAlarm:
                return follow_status(kind::pid);
            case kMsgSmartAlarm:
                return dvr ? note_smart_alarm() : note_smart_alarms();
            case kMsgDiskStatus:  // names no channel
                row(0)[kind::hdd] = disk_level(number("HddStatus") == (dvr ? 2U : 1U));
                return true;
            case kMsgRecordStatus:
                if (dvr) note_record_status();
                return dvr;
            case kMsgAllStatus:
                return bit(facts_.page_control, kAlarmsInAllStatus) && note_all_status();
            default:
                return false;
        }
    }

private:
    uint32_t number(const char* key) const { return document_[key].low_bits<uint32_t>(); }
    channel_alarms& row(size_t channel) { return alarms_.channel_alarm_table[channel]; }

    // That of the lowest channel in "Channel", or channel 0 when the device has no such channel.
    channel_alarms& named_row() {
        const uint32_t mask = number("Channel");
        const int lowest = std::countr_zero(mask);
        return row(mask != 0 && lowest < facts_.channel_count ? lowest : 0);
    }

    bool follow_status(kind alarm) {
        named_row()[alarm] = raised_if(number("Status") == 1);
        return true;
    }

    bool note_smart_alarm() {
        const bool causes_only = number("MsgValidFlagIPCWeb") == 1;
        if (!causes_only) follow_status(kind::smart);
        set_channel_alarm_kinds(named_row(), number("AlarmType"));
        return !causes_only;
    }

    // Here "Channel" and "Status" are masks, so they reach the first 32 channels only.
    bool note_smart_alarms() {
        const uint32_t reported = number("Channel");
        bool touched = false;
        for (size_t channel = 0; channel < facts_.channel_count; ++channel) {
            if (!bit(reported, channel)) continue;
            row(channel)[kind::smart] = raised_if(bit(number("Status"), channel));
            set_channel_alarm_kinds(row(channel), number("AlarmType"));
            touched = true;
        }
        return touched;
    }

    // A record status has no "Channel", so it is that of channel 0.
    void note_record_status() {
        channel_alarms& levels = row(0);
        const bool on = number("RecordStatus") == 1;
        const auto drive = [&](kind alarm, bool& records, bool now) {
            records = now;
            levels[alarm] = now ? level::recording : level::none;
        };
        levels[kind::record] = level::none;
        switch (number("Type")) {
            case kScheduleRecord:
                if (on) levels[kind::record] = level::recording;
                break;
            case kMotionRecord:
                if (on) drive(kind::motion, alarms_.motion_records, true);
                break;
            case kMotionRecordEnd:
                if (!on) drive(kind::motion, alarms_.motion_records, false);
                break;
            case kIoRecord:
                if (on) drive(kind::io, alarms_.io_records, true);
                break;
            case kIoRecordEnd:
                if (!on) drive(kind::io, alarms_.io_records, false);
                break;
            case kSmartRecord:
                levels[kind::smart] = level::recording;
                break;
            case kSmartRecordEnd:
                if (!on) levels[kind::smart] = level::none;
                break;
            case kPirRecord:
                drive(kind::pir, alarms_.pir_records, true);
                break;
            case kPirRecordEnd:
                if (!on) drive(kind::pir, alarms_.pir_records, false);
                break;
            default:
                break;
        }
    }

    bool note_all_status() {
        row(0)[kind::hdd] = disk_level(document_["HddStatus"][0].low_bits<uint32_t>() == 1);
        for (size_t channel = 0; channel < facts_.channel_count; ++channel) {
            note_all_status_of(channel);
        }
        return true;
    }

    void note_all_status_of(size_t channel) {
        // The first 32 channels have a member of their own, each further 32 an element of another.
        const auto group = [&](const char* first, const char* further) {
            return channel < 32 ? document_[first] : document_[further][channel / 32 - 1];
        };
        const auto raised = [&](const char* first, const char* further) {
            return bit(group(first, further).low_bits<uint32_t>(), channel % 32);
        };
        const uint32_t reason =
            group("RecordAllStatus", "RecordAllStatusExt")[channel % 32].low_bits<uint32_t>();
        const auto recording_or = [&](uint64_t reasons, level otherwise) {
            return bit(reasons, reason) ? level::recording : otherwise;
        };
        const uint32_t causes = number("IntelligentStatus");

        // For motion and io the alarm outranks the recording; for pir and smart it is the reverse.
        channel_alarms& levels = row(channel);
        levels[kind::record] = recording_or(kRecordsBySchedule, level::none);
        levels[kind::motion] = raised("MotionStatus", "MotionStatusExt")
                                   ? level::raised
                                   : recording_or(kRecordsByMotion, level::none);
        levels[kind::io] = raised("IOStatus", "IOStatusExt")
                               ? level::raised
                               : recording_or(kRecordsByIo, level::none);
        levels[kind::pir] =
            recording_or(kRecordsByPir, raised_if(raised("PirStatus", "PIRStatusExt")));
        levels[kind::smart] = recording_or(
            kRecordsBySmart,
            raised_if(causes != 0 || raised("IntelligentChnStatus", "IntelligentChnStatusExt")));
        if (causes != 0 || bit(kRecordsBySmart, reason)) set_channel_alarm_kinds(levels, causes);
    }

    const device_facts& facts_;
    alarm_state& alarms_;
    json::view document_;
};

// Writing the list is most of an alarm's cost, so it is done once. In the extended summary it is
// the first member, and differs from its own text only by one more tab on each line.
std::string alarm_list_of(std::string_view extended) {
    const size_t begin = extended.find('[');
    const size_t end = extended.find(']') + 1;
    std::string list;
    list.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) {
        if (extended[i - 1] != '\n') list += extended[i];
    }
    return list;
}

}  // namespace

void report_alarm_status(device_connection& connection, uint16_t code, json::view document) {
    Json::Value changes;
    {
        const auto state = connection.state();
        if (!alarm_update(*state, document).apply(code)) return;
        changes = take_alarm_changes(*state);
    }
    send_alarm_status(connection, std::move(changes));
}

Json::Value take_alarm_changes(connection_state& state) {
    const auto rows = std::span(state.alarms.channel_alarm_table).first(state.facts.channel_count);
    Json::Value changes = json::blank_array(rows.size());
    size_t channel = 0;
    for (Json::Value& changed : changes) {
        const channel_alarms& row = rows[channel++];
        if (row.current == row.reported) continue;
        for (size_t i = 0; i < alarm_kind_keys.size(); ++i) {
            if (row.current[i] == row.reported[i]) continue;
            json::put(changed, alarm_kind_keys[i], static_cast<int>(row.current[i]));
        }
    }
    // Only now, so that a failed allocation loses no change.
    for (channel_alarms& row : rows) row.reported = row.current;
    return changes;
}

void send_alarm_status(device_connection& connection, Json::Value changes, Json::Value extended) {
    if (changes.empty()) return;
    json::put(extended, "alarm_list", std::move(changes));
    const std::string text = json::styled(extended);
    connection.send_message("QXSDKAlarmStatus", alarm_list_of(text));
    connection.send_message("QXSDKAlarmStatusEx", text);
}

}  // namespace qx
