// The weekly recording schedule: one record, of which recorders and cameras show different parts.
#include "param/pages/pages.h"
#include "param/pages/schedule.h"

namespace qx {
namespace {

// One entry for each day, side by side. An i32 at 220 takes seven words, bytes 220 to 247, which
// leaves the next list free to start at 252.
constexpr field daily(const field& entry) {
    return entry.array(week_schedule::kDays).items();
}

constexpr field plan_fields[] = {
    u8(136, "SmartScheduleEnable").read_only(), u8(137, "ScheduleMode"),
    u8(138, "onlySDexit").read_only(),          u8(139, "PageBit").read_only(),
    daily(i32(220, "SubNormalHour")),           daily(i32(252, "SubMotionHour")),
};
constexpr layout plan_layout{2268, plan_fields};
constexpr param_form plan_form = channel_list_form(520, plan_layout.size());

constexpr field smart_fields[] = {
    daily(u8(140, "SmartNormalResolution")),
    daily(u8(148, "SmartAlarmResolution")),
    daily(i32(156, "SmartNormalHour")),
    daily(i32(188, "SmartAlarmHour")),
};
// A second view of the same record, hence the same size. It is kept apart from plan_layout because
// these keys are shown and set only under conditions.
constexpr layout smart_layout{plan_layout.size(), smart_fields};

constexpr field kSmartEnable = plan_layout["SmartScheduleEnable"];
constexpr uint64_t kSmartMode = 1;  // of "ScheduleMode"

// Every half hour has a byte and a word, with one bit for each type of recording.
constexpr size_t kSlotBytes = 348;
// Seven days of 48 words take 1344 bytes, so these cells end at 2076, within the 2268 of the
// record. The byte cells before them end at 348 + 336 = 684.
constexpr size_t kSlotWords = 732;
// All four types share the same cells and differ only in the bit that they use, so a cell with the
// value 3 is on for both "Normal" and "Motion".
constexpr week_schedule common_types[] = {
    {bits(kSlotBytes, 0, 1, "Normal"), 1, "NormalLo", "NormalHi"},
    {bits(kSlotBytes, 1, 1, "Motion"), 1, "MotionLo", "MotionHi"},
    {bits(kSlotBytes, 2, 1, "Alarm"), 1, "AlarmLo", "AlarmHi"},
    {bits(kSlotBytes, 7, 1, "Pir"), 1, "PirLo", "PirHi"},
};
constexpr week_schedule kIntelligent{bits(kSlotWords, 0, 1, "Intelligent"), 4, "IntelligentLo",
                                     "IntelligentHi"};
constexpr week_schedule kSound{bits(kSlotWords, 6, 1, "Sound"), 4, "SoundLo", "SoundHi"};

class RecPlan final : public list_page {
public:
    // The base class handles the plain fields of plan_layout; the overrides below add the
    // schedules and the smart fields.
    RecPlan() : list_page(plan_form, plan_layout) {}

private:
    Json::Value RecordToJson(const param_call& call, size_t channel) const override {
        const byte_view record = records().list[channel];
        Json::Value element = list_page::RecordToJson(call, channel);
        // A channel without the flag gets no smart keys at all, and JsonToRecord has to allow for
        // their absence when such an element is set back.
        if (kSmartEnable.get(record) != 0) smart_layout.add_to(element, record);
        for (const week_schedule& type : common_types) type.add_to(element, record);
        kIntelligent.add_to(element, record);
        return element;
    }

    bool JsonToRecord(const param_call&, json::view element, size_t,
                      mutable_bytes record) const override {
        plan_layout.apply(element, record);
        for (const week_schedule& type : common_types) type.apply(element, record);
        kIntelligent.apply(element, record);

        // This looks at the page's own records, not only at the one being filled. If channel 0 has
        // the flag and channel 1 has not, channel 1 still counts as smart.
        const bool smart = smart_schedule();
        // Setting back an answer must not erase what that answer left out.
        const bool known = kSmartEnable.get(record) != 0 || smart_layout.is_mentioned_in(element);
        // The mode is read after plan_layout has been applied, so a mode that comes with this set
        // already decides whether the smart fields are taken.
        if (smart && known && plan_layout["ScheduleMode"].get(record) == kSmartMode) {
            smart_layout.apply(element, record);
        }
        // This must stay last, because the test for known needs the flag as it was before. Writing
        // 1 earlier would make every channel of a smart device look known and let absent smart
        // keys through.
        kSmartEnable.put(record, smart ? 1 : 0);
        return true;
    }

    // A device has the smart schedule as a whole, if any of its channels says so.
    bool smart_schedule() const {
        for (size_t i = 0; i < records().list.size(); ++i) {
            if (kSmartEnable.get(records().list[i]) != 0) return true;
        }
        return false;
    }
};

class RecPlanIPC final : public list_page {
public:
    // It uses the same form as RecPlan but an empty layout, so of the record's contents only the
    // schedules added below appear in the JSON.
    RecPlanIPC() : list_page(plan_form, {}) {}

private:
    Json::Value RecordToJson(const param_call& call, size_t channel) const override {
        const byte_view record = records().list[channel];
        Json::Value element = list_page::RecordToJson(call, channel);
        for (const week_schedule& type : common_types) type.add_to(element, record);
        kSound.add_to(element, record);
        return element;
    }

    bool JsonToRecord(const param_call&, json::view element, size_t,
                      mutable_bytes record) const override {
        // Unlike RecPlan, this accepts both shapes of the schedule, and it leaves the smart flag
        // and the plain fields of the record alone.
        for (const week_schedule& type : common_types) type.apply_flat_or_nested(element, record);
        kSound.apply_flat_or_nested(element, record);
        return true;
    }
};

}  // namespace

page_ptr make_rec_plan() {
    return std::make_unique<RecPlan>();
}

page_ptr make_rec_plan_ipc() {
    return std::make_unique<RecPlanIPC>();
}

}  // namespace qx
