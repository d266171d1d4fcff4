#include "param/pages/pages.h"

namespace qx {
namespace {

Json::Value resolution_to_json(byte_view size) {
    const auto [width, height] = load<std::array<uint16_t, 2>>(size);
    return std::to_string(width) + " x " + std::to_string(height);
}

constexpr field status_fields[] = {
    u8(8, "RecStatus"),
    u8(9, "RecType"),
    u8(10, "Fps"),
    u32(12, "Bitrate"),
    formatted(16, 4, "Resolution", resolution_to_json),
    u8(20, "RecStreamMode"),
    u8(21, "RecordSwitch"),
};
constexpr layout status_layout{32, status_fields};
constexpr param_form status_form{
    .code = 702, .record_size = status_layout.size(), .has_defaults = false};

// Zero for a channel that has nothing to report.
constexpr field kInUse = u32(4, "in use");

class RecInfo final : public list_page {
public:
    RecInfo() : list_page(status_form, status_layout) {}

    // A status cannot be set, and a set that a page does not handle is no error.
    ParamSetResult SetAll(const param_call&, const char*) override { return ParamSetResult::done; }

private:
    Json::Value RecordToJson(const param_call& call, size_t channel) const override {
        if (kInUse.get(records().list[channel]) == 0) {
            return json::object_of("ch", Json::UInt64{channel});
        }
        Json::Value element = list_page::RecordToJson(call, channel);
        json::put(element, "ChnNo", Json::UInt64{channel});
        return element;
    }
};

}  // namespace

page_ptr make_rec_info() {
    return std::make_unique<RecInfo>();
}

}  // namespace qx
