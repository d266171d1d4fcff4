#include "param/pages/channel_record.h"
#include "param/pages/pages.h"
#include "param/pages/printable_text.h"

namespace qx {
namespace {

constexpr field kName = text(96, 128, "ChName").if_present();

// The record holds all the widths, then all the heights.
constexpr field resolution_fields[] = {u16(0, "solutionWidth"), u16(20, "solutionHight")};

constexpr field camera_fields[] = {
    u32(4, "channelmask"),
    u8(8, "curtime"),
    u8(9, "rectimecout"),
    u8(10, "cursolu"),
    u8(11, "soluCount"),
    u32(16, "recortime").array(10).partial(),
    object(56, "solution", resolution_fields).array(10, 2).partial(),
    u8(224, "enAudio"),
    u8(225, "enWhiteLight"),
    u8(226, "enSiren"),
    u8(227, "enLowBatteryEmail"),
};
constexpr layout camera_layout{1248, camera_fields};

void apply_name(json::view object, mutable_bytes record) {
    const std::string name = object[kName.key()].text();
    if (name.size() >= kName.within(record).size()) return;

    // A name that a query cannot show is answered as "", which must not erase it when set back.
    const bool hidden = printable_text(kName.within(record)).asString() != kName.get_text(record);
    if (!name.empty() || !hidden) kName.apply(object, record);
}

class LiveChannelSet final : public CParamBase {
public:
    std::string QueryChannel(const param_call& call, uint32_t channel) override {
        queried_ = channel;
        return record_.answer(call, channel, [&](byte_view record) {
            Json::Value object = camera_layout.to_json(record);
            json::put(object, kName.key(), printable_text(kName.within(record)));
            json::put(object, "chn", channel);
            return object;
        });
    }

    // "channelmask" says which channel changes. `channel` only says which to query, if need be.
    ParamSetResult SetChannel(const param_call& call, uint32_t channel, const char* data) override {
        const auto object = object_data(data);
        if (!object) return ParamSetResult::failed;
        if (!record_.belongs_to(call, queried_)) queried_ = channel;
        return record_.update(call, queried_, [&](mutable_bytes record) {
            camera_layout.apply(object.root(), record);
            apply_name(object.root(), record);
        });
    }

private:
    channel_record record_{{.code = 820, .record_size = camera_layout.size(), .extended = true}};
    uint32_t queried_ = 0;
};

}  // namespace

page_ptr make_live_channel_set() {
    return std::make_unique<LiveChannelSet>();
}

}  // namespace qx
