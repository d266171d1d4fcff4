// A line-crossing alarm that comes and goes, with its two summaries of all channels.
#include <array>
#include <cstdio>

#include "rig.h"

namespace bench {
namespace {

constexpr uint8_t kChannels = 64;
constexpr uint16_t kSmartAlarm = 251;

// Builds one report with its fields at the fixed offsets that baseline() reads back: the channel
// mask at 0, the mask of alarmed channels at 4, the time at 8 and the alarm type at 100.
byte_buffer alarm_report(uint32_t channels, uint32_t alarmed) {
    byte_buffer report(616);
    put(report, 0, channels);
    put(report, 4, alarmed);
    put(report, 8, qx::date_time_record{2024, 5, 1, 12, 0, 0});
    put<uint32_t>(report, 100, 0x8);
    return report;
}

// Holds two reports on the same channels, alarmed in the first and quiet in the second. Both sides
// alternate between them, so one message raises the alarm and the next clears it.
class alarm_message {
public:
    explicit alarm_message(uint32_t channels)
        : reports_{alarm_report(channels, channels), alarm_report(channels, 0)} {
        // The first summary of a login tells every kind of alarm, not just the changes.
        device_.send_message(kSmartAlarm, reports_[1]);
    }

    // The constructor has sent the quiet report, so the first call, with sent_ at 0, sends the
    // alarmed one and is already a change.
    void library() { device_.send_message(kSmartAlarm, reports_[sent_++ % 2]); }

    void baseline() {
        const byte_view report = reports_[written_++ % 2];
        const auto channels = load<uint32_t>(report, 0);
        // Signed, so 32 alarmed channels load as -1. The shift below keeps the sign, and & 1 still
        // gives 1 for each of the 32 bits.
        const auto alarmed = load<int32_t>(report, 4);
        const auto at = load<qx::date_time_record>(report, 8);
        char time[32];
        std::snprintf(time, sizeof time, "%04d-%02d-%02d-%02d-%02d-%02d", at.year, at.month, at.day,
                      at.hour, at.minute, at.second);

        Json::Value message;
        message["Channel"] = channels;
        message["Status"] = alarmed;
        message["AlarmTime"] = time;
        message["ProtocolType"] = load<uint32_t>(report, 20);
        message["Abilities"] = load<uint32_t>(report, 24);
        message["IPCDevTypeFlag"] = load<uint32_t>(report, 92);
        message["MsgValidFlagIPCWeb"] = report[96];
        message["AlarmType"] = load<uint32_t>(report, 100);
        message["AbilitiesEx"] = load<uint32_t>(report, 560);
        receive(styled(message).c_str());

        Json::Value extended;
        Json::Value& list = extended["alarm_list"];
        for (int channel = 0; channel < kChannels; ++channel) {
            // Indexing creates the element, so a channel that the mask leaves out stays in the
            // list as null and the later ones keep their positions.
            Json::Value& changes = list[channel];
            if (!qx::bit(channels, channel)) continue;
            changes["smart"] = alarmed >> channel & 1;
            changes["smart lcd"] = alarmed >> channel & 1;
        }
        // The list is a reference into extended, so one tree is written twice: bare, then under
        // its "alarm_list" key.
        receive(styled(list).c_str());
        receive(styled(extended).c_str());
    }

private:
    const recorder device_{kChannels};
    const std::array<byte_buffer, 2> reports_;
    size_t sent_ = 0;
    size_t written_ = 0;
};

// The mask is 32, so channel 5 has an entry with members and the other elements stay null.
const bool on_one_channel = compare<alarm_message>("alarm", 1U << 5);
// As many as one message can name.
const bool on_32_channels = compare<alarm_message>("alarms", UINT32_MAX);

}  // namespace
}  // namespace bench
