#include "param/pages/channel_record.h"
#include "param/pages/pages.h"

namespace qx {
namespace {

constexpr field live_fields[] = {
    u32(8, "IntCrossSwitch"),
    u8(12, "PreviewAudioEnable").read_only(),
    u8(13, "FloodLightMode"),
    u8(14, "FloodLightValue"),
    u8(15, "AudioAlarmSwitch"),
    u8(16, "FlashLight"),
    u8(17, "LineOutVolume"),
    u8(18, "FlashFrequency").if_present(),
    u8(22, "OperBtn").set_only().if_present(),
    u8(23, "SnapFlag").set_only().if_present(),
};
constexpr layout live_layout{64, live_fields};
constexpr param_form live_form = channel_list_form(715, live_layout.size());

Json::Value live_to_json(byte_view record, size_t channel) {
    Json::Value object = live_layout.to_json(record);
    json::put(object, "chn", Json::UInt64{channel});
    return object;
}

class LiveParam final : public CParamBase {
public:
    // The list is only ever answered, so it is not kept.
    std::string QueryWithData(const param_call& call, const std::string&) override {
        param_records records;
        const query_outcome outcome = fetch_records(call, live_form, {}, records);
        if (!has_answer(outcome)) return refusal_word(outcome);
        Json::Value list(Json::arrayValue);
        for (size_t i = 0; i < records.list.size(); ++i) {
            list.append(live_to_json(records.list[i], i));
        }
        return json::compact(list);
    }

    std::string QueryChannel(const param_call& call, uint32_t channel) override {
        return record_.answer(call, channel,
                              [&](byte_view record) { return live_to_json(record, channel); });
    }

    ParamSetResult SetChannel(const param_call& call, uint32_t channel, const char* data) override {
        const auto object = object_data(data);
        if (!object) return ParamSetResult::failed;
        return record_.update(call, channel, [&](mutable_bytes record) {
            live_layout.apply(object.root(), record);
            put_channel_word(record, channel);
        });
    }

private:
    channel_record record_{live_form};
};

}  // namespace

page_ptr make_live_param() {
    return std::make_unique<LiveParam>();
}

}  // namespace qx
