// The encoding of the main, sub, alarm and mobile streams, which share one record.
#include "param/pages/capabilities.h"
#include "param/pages/detection.h"
#include "param/pages/pages.h"

namespace qx {
namespace {

constexpr size_t kEncodeRecordSize = 132;

constexpr field encode_fields[] = {
    u8(8, "BitRateMode"),
    u8(9, "Bitrate"),
    u16(10, "CustomBitrate"),
    u8(12, "BitrateType"),
    u8(13, "VideoQuality"),
    u8(14, "AudioSwitch"),
    u8(15, "Num").read_only(),
    u8(16, "IFrameInterval"),
    u8(17, "Fps"),
    u8(18, "ResolutionsetIndex"),
    u8(19, "HaveAudio").read_only(),
    capability(u8(20, "FrameRateMin")),
    capability(u8(21, "FrameRateMax")),
    capability(u16(24, "ResolutionWidth")),
    capability(u16(26, "ResolutionHight")),
    capability(u32(28, "BitrateRange")),
    u8(118, "VideoEncType"),
    u8(119, "ProfileLevel"),
    u8(120, "UsedEncType"),
    bits(123, 0, 1, "UseJPEG").read_only(),
    bits(123, 1, 1, "HideEncType").read_only(),
};
constexpr field kVideoSwitch = u8(116, "VideoSwitch");
constexpr field kAudioEncType = u8(117, "AudioEncType");
constexpr field kAmrSwitch = u8(121, "AMRSwitch");
constexpr field kSoleResolution = u8(122, "SoleResolutionMode").read_only();

constexpr auto main_fields = joined(encode_fields, {kAudioEncType, kAmrSwitch, kSoleResolution});
constexpr auto sub_fields = joined(encode_fields, {kVideoSwitch});
constexpr auto mobile_fields = joined(encode_fields, {kVideoSwitch, kAudioEncType});
constexpr layout main_layout{kEncodeRecordSize, main_fields};
constexpr layout sub_layout{kEncodeRecordSize, sub_fields};
constexpr layout mobile_layout{kEncodeRecordSize, mobile_fields};

class MainEncode : public list_page {
public:
    MainEncode() : list_page(channel_list_form(570, kEncodeRecordSize), main_layout) {}
};

class SubEncode final : public list_page {
public:
    SubEncode() : list_page(channel_list_form(571, kEncodeRecordSize), sub_layout) {}
};

// The main streams, each with its alarm stream. The alarm streams always travel first.
class AlarmEncode final : public MainEncode {
public:
    std::string QueryAll(const param_call& call, bool defaults) override {
        const query_outcome outcome = alarm_cache_.query(call, kAlarmForm, {.defaults = defaults});
        return has_answer(outcome) ? MainEncode::QueryAll(call, defaults) : refusal_word(outcome);
    }

    ParamSetResult SetAll(const param_call& call, const char* data) override {
        const auto elements = array_data(data);
        if (!elements) return ParamSetResult::failed;
        if (const auto outcome = acquire_both(call); outcome != query_outcome::done) {
            return refusal_result(outcome);
        }
        param_records alarm = alarm_cache_.records();
        param_records main = records();
        apply_alarm_streams(elements.root(), alarm.list);
        JsonToRecords(call, elements.root(), main);

        const ParamSetResult result = alarm_cache_.commit(call, kAlarmForm.code, std::move(alarm));
        if (result != ParamSetResult::done) return result;
        return cache_.commit(call, form(call).code, std::move(main));
    }

private:
    static constexpr param_form kAlarmForm = channel_list_form(815, kEncodeRecordSize);
    static constexpr const char* kAlarmStream = "AlarmStream";

    // One list alone may be the defaults of a query that went on to fail.
    query_outcome acquire_both(const param_call& call) {
        if (alarm_cache_.belongs_to(call) && cache_.belongs_to(call)) return query_outcome::done;
        const query_outcome outcome = alarm_cache_.query(call, kAlarmForm);
        return outcome == query_outcome::done ? cache_.query(call, form(call)) : outcome;
    }

    Json::Value RecordToJson(const param_call& call, size_t channel) const override {
        Json::Value element = MainEncode::RecordToJson(call, channel);
        if (const byte_view record = alarm_cache_.records().list[channel]; !record.empty()) {
            Json::Value stream = main_layout.to_json(record);
            json::put(stream, "ch", Json::UInt64{channel});
            json::put(element, kAlarmStream, std::move(stream));
        }
        return element;
    }

    static void apply_alarm_streams(json::view elements, record_list& list) {
        for (size_t i = 0; i < std::min(elements.size(), list.size()); ++i) {
            if (!elements[i].is_object()) continue;
            object(0, kAlarmStream, main_fields).apply(elements[i], list[i]);
            put_size_word(list[i]);
        }
    }

    param_cache alarm_cache_;
};

// The mobile stream's longer record has a region of interest before its encoding fields.
constexpr field roi_fields[] = {
    i16(8, "res_w").read_only(),
    i16(10, "res_h").read_only(),
    object(12, "rect", rect_fields),
    u8(152, "areaSwitch"),
};
constexpr layout roi_layout{160, roi_fields};
constexpr size_t kRoiShift = 20;
constexpr param_form kRoiForm{.code = 704, .record_size = roi_layout.size(), .has_defaults = false};

// One of the mobile stream's two forms: its own fields, and the encoding fields `shift` bytes on.
class mobile_list final : public list_page {
public:
    mobile_list(const param_form& form, const layout& own_fields, size_t shift)
        : list_page(form, own_fields), shift_(shift) {}

private:
    Json::Value RecordToJson(const param_call& call, size_t channel) const override {
        Json::Value element = list_page::RecordToJson(call, channel);
        mobile_layout.add_to(element, slice(records().list[channel], shift_));
        json::put(element, "TvSystem", call.facts.video_format);
        return element;
    }

    bool JsonToRecord(const param_call& call, json::view element, size_t channel,
                      mutable_bytes record) const override {
        mobile_layout.apply(element, slice(record, shift_));
        return list_page::JsonToRecord(call, element, channel, record);
    }

    size_t shift_;
};

class MobileEncode final : public CParamBase {
public:
    std::string QueryAll(const param_call& call, bool defaults) override {
        return list_of(call).QueryAll(call, defaults);
    }

    ParamSetResult SetAll(const param_call& call, const char* data) override {
        return list_of(call).SetAll(call, data);
    }

private:
    static constexpr size_t kHasRoi = 4;

    mobile_list& list_of(const param_call& call) {
        return bit(call.facts.page_control, kHasRoi) ? with_roi_ : plain_;
    }

    mobile_list plain_{channel_list_form(572, kEncodeRecordSize), layout(), 0};
    mobile_list with_roi_{kRoiForm, roi_layout, kRoiShift};
};

}  // namespace

page_ptr make_main_encode() {
    return std::make_unique<MainEncode>();
}

page_ptr make_sub_encode() {
    return std::make_unique<SubEncode>();
}

page_ptr make_alarm_encode() {
    return std::make_unique<AlarmEncode>();
}

page_ptr make_mobile_encode() {
    return std::make_unique<MobileEncode>();
}

}  // namespace qx
