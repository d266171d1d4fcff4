#include "param/pages/channel_record.h"
#include "param/pages/pages.h"
#include "platform/qxplay.h"

namespace qx {
namespace {

constexpr field sun_time_fields[] = {u8(0, "Hour"), u8(1, "Minute"), u8(2, "Second").read_only()};

constexpr field colour_fields[] = {
    u8(8, "Chroma"),
    u8(9, "Brightness"),
    u8(10, "contrast"),
    u8(11, "saturation"),
    u8(13, "Sharpness"),
    bits(14, 2, 4, "DisplayRule").read_only(),
    bits(14, 6, 1, "ShowDefault").read_only(),
    u8(16, "Gamma"),
    u8(17, "Chroma2"),
    u8(18, "Brightness2"),
    u8(19, "contrast2"),
    u8(20, "saturation2"),
    u8(21, "Sharpness2"),
    object(88, "SunRiseTime", sun_time_fields),
    object(92, "SunSetTime", sun_time_fields),
};
constexpr layout colour_layout{96, colour_fields};
constexpr param_form colour_form = channel_list_form(508, colour_layout.size());

// What the query of one channel answers.
constexpr field channel_fields[] = {
    colour_layout["Chroma"],      colour_layout["Brightness"],  colour_layout["contrast"],
    colour_layout["saturation"],  colour_layout["Sharpness"],   colour_layout["Gamma"],
    colour_layout["DisplayRule"], colour_layout["ShowDefault"], bits(14, 0, 2, "ColorMode"),
};
constexpr layout channel_layout{colour_layout.size(), channel_fields};

// The set of one channel changes one item, which "key" names by its number.
struct colour_item {
    int32_t number;
    field setting;
};

constexpr colour_item colour_items[] = {
    {1, colour_layout["Brightness"]}, {2, colour_layout["contrast"]},
    {3, colour_layout["saturation"]}, {4, colour_layout["Chroma"]},
    {7, colour_layout["Sharpness"]},  {8, bits(15, 0, 2, "LoadBalancing")},
    {9, colour_layout["Gamma"]},      {10, colour_layout["Brightness2"].renamed("ColorBright2")},
    {11, colour_layout["contrast2"]}, {12, colour_layout["saturation2"]},
    {13, colour_layout["Chroma2"]},   {14, colour_layout["Sharpness2"]},
};
enum : int32_t { kNoItem = 0, kVolumeItem = 5, kDefaultsItem = 6 };
constexpr field kRestoreDefaults = u8(12, "restore defaults");

void apply_item(int32_t number, json::view object, mutable_bytes record) {
    const auto* item = std::ranges::find(colour_items, number, &colour_item::number);
    if (item != std::end(colour_items)) item->setting.apply(object, record);
    kRestoreDefaults.put(record, number == kDefaultsItem);

    // The query of one channel does not answer these, so few callers can send them back.
    colour_layout["SunRiseTime"].if_present().apply(object, record);
    colour_layout["SunSetTime"].if_present().apply(object, record);
}

void set_play_volume(json::view volume) {
    if (volume.reads_as_number() || !volume.present()) {
        QXPlaySetPlayVolume(volume.low_bits<int32_t>());
    }
}

class VideoSet final : public list_page {
public:
    VideoSet() : list_page(colour_form, colour_layout) {}

    std::string QueryChannel(const param_call& call, uint32_t channel) override {
        return record_.answer(call, channel, [](byte_view record) {
            Json::Value object = channel_layout.to_json(record);
            json::put(object, "sound", QXPlayGetPlayVolume());
            return object;
        });
    }

    ParamSetResult SetChannel(const param_call& call, uint32_t channel, const char* data) override {
        const auto object = object_data(data);
        if (!object) return ParamSetResult::failed;
        // A number that no int holds is no item, as 99 is.
        const int32_t item = object["key"].within<int32_t>().value_or(kNoItem);
        if (item == kVolumeItem) set_play_volume(object["sound"]);
        return record_.update(call, channel, [&](mutable_bytes record) {
            apply_item(item, object.root(), record);
            put_channel_word(record, channel);
        });
    }

private:
    Json::Value RecordToJson(const param_call&, size_t channel) const override {
        return colour_layout.to_json(records().list[channel]);
    }

    channel_record record_{colour_form};
};

}  // namespace

page_ptr make_video_set() {
    return std::make_unique<VideoSet>();
}

}  // namespace qx
