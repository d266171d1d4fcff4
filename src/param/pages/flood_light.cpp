#include "param/pages/detection.h"
#include "param/pages/pages.h"
#include "param/pages/schedule.h"

namespace qx {
namespace {

constexpr size_t kRegion = 400;

constexpr field light_fields[] = {
    u8(8, "BrightTime"),
    u8(9, "FloodLightMode"),
    u8(10, "FloodLightValue"),
    u8(11, "FloodLightSwitch"),
    u8(12, "StrobeFrequency"),
    u8(13, "MbRow").read_only(),
    u8(14, "MbCol").read_only(),
    u8(15, "Sensitivity"),
    // Both forms are answered, but a set writes only one.
    block_region(kRegion).read_only(),
    rect_region(kRegion).read_only(),
    u8(600, "AlarmOutTime"),
    u8(601, "RecordDelayTime"),
    u8(602, "EmailLink"),
    u8(603, "RecordSwitch"),
    u8(604, "AlarmOut"),
    u8(605, "SensitivityExNight"),
    u8(606, "loudAlarmLink"),
    u8(607, "SirenSwitch"),
    u8(608, "SirenValue"),
    u8(609, "SirenTime"),
    u8(611, "ColorImageCtrl"),
    u8(613, "PageBit"),
    u8(614, "WirelessLightMode"),
    u8(617, "HideBit"),
};
constexpr layout light_layout{628, light_fields};

constexpr week_schedule kLightSchedule{u8(16, "Flood"), 1, "FloodLo", "FloodHi"};

class FloodLight final : public list_page {
public:
    FloodLight() : list_page(channel_list_form(838, light_layout.size()), light_layout) {}

private:
    Json::Value RecordToJson(const param_call& call, size_t channel) const override {
        Json::Value element = list_page::RecordToJson(call, channel);
        kLightSchedule.add_to(element, records().list[channel]);
        return element;
    }

    bool JsonToRecord(const param_call&, json::view element, size_t,
                      mutable_bytes record) const override {
        light_layout.apply(element, record);
        kLightSchedule.apply(element, record);
        region_for_rows(kRegion, light_layout["MbRow"].get(record)).apply(element, record);
        return true;
    }
};

}  // namespace

page_ptr make_flood_light() {
    return std::make_unique<FloodLight>();
}

}  // namespace qx
