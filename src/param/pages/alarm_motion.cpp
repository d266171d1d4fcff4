// The motion and the passive-infrared detection pages, whose records are much alike.
#include "device/channel_info.h"
#include "param/pages/detection.h"
#include "param/pages/pages.h"

namespace qx {
namespace {

constexpr field detection_fields[] = {
    u8(8, "Sensitivity"),
    u8(9, "ChnSwitch"),
    u8(10, "SendEmail"),
    u8(11, "BuzzerMooTime"),
    u32(12, "RecordChannel"),
    u8(16, "RecordDelayTime"),
    u8(17, "Record"),
    u8(18, "ShowMessage"),
    u8(19, "FullScreen"),
    u8(20, "RegionSetting").array(32).partial(),
    u8(52, "MbRow").read_only(),
    u8(53, "MbCol").read_only(),
    u8(54, "AlarmOut"),
    u8(55, "AlarmOutTime"),
    u8(272, "FtpLink"),
    u8(273, "PushSwitch"),
    u8(274, "WirelessAlarmSensor"),
    u8(275, "LlluminationRing"),
    u8(276, "AudioAlert"),
    u8(277, "AudioSelect"),
    u8(278, "AlarmDurationTime"),
    u8(279, "CloudNotify"),
    u32(312, "RecordChannel_EX").array(8),
    u8(344, "AlarmOutManagerEx").array(32).array(3),
};

constexpr field motion_only_fields[] = {
    u8(280, "Pirflag").read_only(),
    u8(281, "SensitivityExNight"),
    u8(282, "onlySDexit").read_only(),
    u8(283, "sendToFTP"),
    u8(284, "LightLinkage"),
    u8(285, "LoudSpeaker"),
    u8(286, "Distance"),
    u8(287, "PageBit").read_only(),
    u8(288, "FtpVideoLink"),
    u8(289, "CloudPicUpload"),
    u8(290, "CloudVideoUpload"),
    u8(291, "FTPUpload"),
};
constexpr auto motion_fields = joined(detection_fields, motion_only_fields);
constexpr layout motion_layout{440, motion_fields};

constexpr field pir_only_fields[] = {
    u8(280, "PIRFlag").read_only(),
    u8(283, "LightLinkage"),
    u8(284, "LoudSpeaker"),
    u8(285, "FtpVideoLink"),
    u8(286, "CloudPicUpload"),
    u8(287, "CloudVideoUpload"),
    object(440, "DetectArea", point_fields).array(8).partial(),
};
constexpr auto pir_fields = joined(detection_fields, pir_only_fields);
constexpr layout pir_layout{472, pir_fields};

constexpr field kAlarmOutputs = u8(56, "AlarmOutManager").array(16);
constexpr size_t kRegion = 72;
constexpr field kRectRegion = rect_region(kRegion);
constexpr field kBlockRegion = block_region(kRegion);

// The motion page's third form of the region: polygons, as many and as large as the record says.
constexpr const char* kDetectArea = "DetectArea";
constexpr field kAreas = object(kRegion, "AreaCoordinates", point_fields).array(6).array(6);
constexpr field kAreaInUse = u8(216, "RectCurNum").array(6);
constexpr field area_fields[] = {
    u8(222, "MaxPonitNum"),
    u8(223, "MaxRectNum"),
    u16(224, "Width"),
    u16(226, "Height"),
};
constexpr layout area_layout{motion_layout.size(), area_fields};

enum class MotionRegionMode { rectangles, areas, blocks };

MotionRegionMode region_mode(const param_call& call, size_t channel, const field& abilities) {
    const uint64_t word = abilities.get(call.connection->state()->channel_info(channel));
    if (bit(word, 30)) return MotionRegionMode::areas;
    return bit(word, 7) ? MotionRegionMode::rectangles : MotionRegionMode::blocks;
}

// Devices give the mode in one word for the list and in another for a single channel.
constexpr field kListAbilities = channel_info_layout["AbilitiesArr"][0];
constexpr field kChannelAbilities = channel_info_layout["Abilities"];

field areas_in_use(byte_view record) {
    return kAreaInUse.first(area_layout["MaxRectNum"].get(record));
}

field area_points(byte_view record, size_t area) {
    return kAreas[area].first(area_layout["MaxPonitNum"].get(record));
}

Json::Value areas_to_json(byte_view record) {
    const field in_use = areas_in_use(record);
    Json::Value areas(Json::arrayValue);
    for (size_t i = 0; i < in_use.count(); ++i) {
        areas.append(area_points(record, i).to_json(record));
    }

    Json::Value object = area_layout.to_json(record);
    json::put(object, kAreas.key(), std::move(areas));
    in_use.add_to(object, record);
    return object;
}

void apply_areas(json::view object, mutable_bytes record) {
    if (!object.is_object()) return;
    area_layout.apply(object, record);
    const field in_use = areas_in_use(record);
    in_use.apply(object, record);

    const json::view areas = object[kAreas.key()];
    for (size_t i = 0; i < in_use.count(); ++i) {
        if (in_use[i].get(record) == 0) {
            area_points(record, i).assign({}, record);
        } else if (areas.is_array() || !areas.present()) {
            area_points(record, i).assign(areas[i], record);
        }
    }
}

// Everything but the region.
class detection_page : public list_page {
protected:
    detection_page(uint32_t code, const layout& record)
        : list_page(channel_list_form(code, record.size()), record) {}

    Json::Value RecordToJson(const param_call& call, size_t channel) const override {
        Json::Value element = list_page::RecordToJson(call, channel);
        if (call.facts.alarm_out_count > 0) {
            kAlarmOutputs.first(call.facts.alarm_out_count)
                .add_to(element, records().list[channel]);
        }
        return element;
    }

    bool JsonToRecord(const param_call& call, json::view element, size_t channel,
                      mutable_bytes record) const override {
        kAlarmOutputs.first(call.facts.alarm_out_count).apply(element, record);
        return list_page::JsonToRecord(call, element, channel, record);
    }
};

class AlarmMotion final : public detection_page {
public:
    AlarmMotion() : detection_page(516, motion_layout) {}

    std::string QueryChannel(const param_call& call, uint32_t channel) override {
        return answer_channel(call, channel,
                              [&] { return element_of(call, channel, kChannelAbilities); });
    }

private:
    Json::Value RecordToJson(const param_call& call, size_t channel) const override {
        return element_of(call, channel, kListAbilities);
    }

    Json::Value element_of(const param_call& call, size_t channel, const field& abilities) const {
        const byte_view record = records().list[channel];
        Json::Value element = detection_page::RecordToJson(call, channel);
        switch (region_mode(call, channel, abilities)) {
            case MotionRegionMode::rectangles:
                kRectRegion.add_to(element, record);
                break;
            case MotionRegionMode::areas:
                json::put(element, kDetectArea, areas_to_json(record));
                break;
            case MotionRegionMode::blocks:
                kBlockRegion.add_to(element, record);
                break;
        }
        return element;
    }

    bool JsonToRecord(const param_call& call, json::view element, size_t channel,
                      mutable_bytes record) const override {
        detection_page::JsonToRecord(call, element, channel, record);

        // An element without its region was made for a channel of another kind.
        const MotionRegionMode mode = region_mode(call, channel, kListAbilities);
        if (mode == MotionRegionMode::areas) {
            apply_areas(element[kDetectArea], record);
            return element[kDetectArea].present();
        }
        const field& region = mode == MotionRegionMode::rectangles ? kRectRegion : kBlockRegion;
        region.apply(element, record);
        return element[region.key()].present();
    }
};

class AlarmPIR final : public detection_page {
public:
    AlarmPIR() : detection_page(723, pir_layout) {}

    std::string QueryChannel(const param_call& call, uint32_t channel) override {
        return answer_channel(call, channel, [&] { return RecordToJson(call, channel); });
    }

private:
    Json::Value RecordToJson(const param_call& call, size_t channel) const override {
        Json::Value element = detection_page::RecordToJson(call, channel);
        kBlockRegion.add_to(element, records().list[channel]);
        kRectRegion.add_to(element, records().list[channel]);
        return element;
    }

    bool JsonToRecord(const param_call& call, json::view element, size_t channel,
                      mutable_bytes record) const override {
        region_for_rows(kRegion, pir_layout["MbRow"].get(record)).apply(element, record);
        return detection_page::JsonToRecord(call, element, channel, record);
    }
};

}  // namespace

page_ptr make_alarm_motion() {
    return std::make_unique<AlarmMotion>();
}

page_ptr make_alarm_pir() {
    return std::make_unique<AlarmPIR>();
}

}  // namespace qx
