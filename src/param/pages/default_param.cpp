// Restores the factory defaults of the sections whose flags are set.
#include "param/pages/pages.h"

namespace qx {
namespace {

constexpr field section_fields[] = {
    u8(4, "DisplaySet_flag"),  u8(5, "RecordSet_flag"),       u8(6, "NetworkSet_flag"),
    u8(7, "AlarmSet_flag"),    u8(8, "DeviceSet_flag"),       u8(9, "SystemSet_flag"),
    u8(10, "AdvanceSet_flag"), u8(11, "IntelligentSet_flag"), u8(12, "Pairing_flag"),
};
constexpr layout section_layout{24, section_fields};

class Defaultparam final : public CParamBase {
public:
    ParamSetResult SetAll(const param_call& call, const char* data) override {
        const auto flags = object_data(data);
        return send_afresh(call, 521, section_layout, flags.root());
    }
};

}  // namespace

page_ptr make_default_param() {
    return std::make_unique<Defaultparam>();
}

}  // namespace qx
