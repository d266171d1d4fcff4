// What a device does when an alarm input fires: the classic page, and the one with PTZ actions.
#include "param/pages/pages.h"

namespace qx {
namespace {

constexpr field input_fields[] = {
    u32(0, "StructSize").read_only(),
    u8(8, "IoAlarmSet"),
    u8(9, "AlarmOut"),
    u8(10, "AlarmOutTime"),
    u8(11, "BuzzerMooTime"),
    u32(12, "RecordChannel"),
    u8(16, "RecordDelayTime"),
    u8(17, "ShowMessage"),
    u8(18, "SendEmail"),
    u8(19, "FullScreen"),
    u8(36, "Record"),
    u8(37, "AlarmIO"),
    u8(38, "FtpLink"),
    u8(39, "c2CloudNotify").if_present(),
    u32(40, "RecordChannel_EX").array(8),
    u8(72, "PushSwitch"),
    u8(73, "sendToFTP"),
    u8(74, "FtpVideoLink"),
    u8(75, "CloudPicUpload"),
    u8(76, "CloudVideoUpload"),
    u8(77, "FTPUpload"),
};
constexpr layout input_layout{136, input_fields};

// A single output is not answered, so setting the answer back must not erase its link.
field alarm_outputs(const param_call& call) {
    const field outputs = u8(20, "AlarmOutManager").array(16).first(call.facts.alarm_out_count);
    return outputs.count() > 1 ? outputs : outputs.set_only().if_present();
}

class AlarmIO final : public list_page {
public:
    AlarmIO() : list_page(channel_list_form(518, input_layout.size()), input_layout) {}

private:
    param_form form(const param_call& call) const override {
        param_form result = list_page::form(call);
        if (call.facts.type == kDeviceTypeDvr) result.code = 531;
        return result;
    }

    Json::Value RecordToJson(const param_call& call, size_t input) const override {
        Json::Value element = list_page::RecordToJson(call, input);
        alarm_outputs(call).add_to(element, records().list[input]);
        return element;
    }

    bool JsonToRecord(const param_call& call, json::view element, size_t input,
                      mutable_bytes record) const override {
        alarm_outputs(call).apply(element, record);
        return list_page::JsonToRecord(call, element, input, record);
    }
};

// The newer record holds three linkage groups, and behind them the PTZ arrays of each.
constexpr size_t kGroups = 3;

constexpr field group_fields[] = {
    u8(0, "IoAlarmSet"),
    u8(1, "AlarmOutTime"),
    u8(2, "BuzzerMooTime"),
    u8(3, "RecordDelayTime"),
    u8(4, "Record"),
    u8(5, "LinkFlag"),
    u8(8, "RecordChannel").array(32),
    u8(40, "AlarmOutManager").array(32).array(3),
    u8(136, "AlarmOut"),
};
constexpr layout group_layout{152, group_fields};

constexpr size_t group_offset(size_t group) {
    return 8 + group * group_layout.size();
}

constexpr field ptz_fields[] = {
    u8(464, "AlarmLinkPtzEnable").array(32).array(kGroups),
    u8(560, "LinkagePtzPresetIndex").array(256).array(kGroups),
    u8(1328, "LinkagePtzPatrolIndex").array(256).array(kGroups),
    u8(2096, "LinkagePtzPatternIndex").array(256).array(kGroups),
    u8(2864, "LinkagePtzMode").array(256).array(kGroups),
};
constexpr layout linkage_layout{3632, ptz_fields};

// An element is one group: first group 0 of every record, then group 1, then group 2.
class AlarmNewIO final : public list_page {
public:
    AlarmNewIO() : list_page(channel_list_form(808, linkage_layout.size()), linkage_layout) {}

private:
    std::string ListToJson(const param_call&) const override {
        const record_list& list = records().list;
        return json::compact_array(kGroups * list.size(), [&](size_t i) {
            const size_t group = i / list.size();
            const byte_view record = list[i % list.size()];
            Json::Value element = group_layout.to_json(slice(record, group_offset(group)));
            for (const field& ptz : ptz_fields) ptz[group].add_to(element, record);
            return element;
        });
    }

    bool JsonToRecords(const param_call&, json::view elements,
                       param_records& records) const override {
        record_list& list = records.list;
        for (size_t i = 0; i < std::min(elements.size(), kGroups * list.size()); ++i) {
            if (!elements[i].is_object()) continue;
            const size_t group = i / list.size();
            const mutable_bytes record = list[i % list.size()];
            group_layout.apply(elements[i], slice(record, group_offset(group)));
            for (const field& ptz : ptz_fields) ptz[group].apply(elements[i], record);
            put_size_word(record);
        }
        return true;
    }
};

}  // namespace

page_ptr make_alarm_io() {
    return std::make_unique<AlarmIO>();
}

page_ptr make_alarm_new_io() {
    return std::make_unique<AlarmNewIO>();
}

}  // namespace qx
