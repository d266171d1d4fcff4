// The on-screen display: the texts and marks that a device lays over each channel's picture.
#include "param/pages/pages.h"

namespace qx {
namespace {

constexpr field display_fields[] = {
    u16(8, "ChnNamePos_X"),
    u16(10, "ChnNamePos_Y"),
    u16(12, "DateTimePos_X"),
    u16(14, "DateTimePos_Y"),
    text(16, 40, "ChnName"),
    u8(56, "ChnNameFlag"),
    u8(57, "PreviewTimeFlag"),
    bits(58, 0, 4, "TimeMode"),
    bits(58, 4, 4, "DateMode"),
    u8(59, "FlickerCtrl"),
    u8(60, "DisplayRule"),
    u8(61, "Covert"),
    u8(62, "Transparent"),
    u8(63, "RecTimeFlag"),
    u8(64, "AHD_QESwitch"),
    u8(65, "NewNameFlag").read_only(),
    u8(66, "ChnName2Enable").read_only(),
    u8(67, "NewOsdLenEnable").read_only(),
    u8(68, "NewChNameStrlen").read_only(),
    u8(70, "ShowLiveFpsFlag").if_present(),
    u8(71, "signalStrength").if_present(),
    text(72, 128, "NewChName"),
    u16(200, "ChnNamePosX2"),
    u16(202, "ChnNamePosY2"),
    u16(204, "WaterMaskPosX"),
    u16(206, "WaterMaskPosY"),
    u8(208, "ShowChnNameFlag2"),
    text(216, 40, "ChnName2"),
    u32(256, "MulitRowOsdPosX"),
    u32(260, "MulitRowOsdPosY"),
    text(264, 64, "MulitRowOsdContent").array(11),
    u8(968, "ShowMulitRowOsdEnable").read_only(),
    u8(969, "ShowMulitRowOsdFlag"),
    u8(970, "TypeAlignment"),
    u8(971, "WaterMark"),
    u8(972, "FontSize"),
    text(976, 64, "MulitRowOsdContent2").array(9),
    u8(1552, "ColorArr").array(4).array(4),
};
constexpr layout display_layout{1696, display_fields};
constexpr param_form kDisplayForm{
    .code = 573, .record_size = display_layout.size(), .defaults_need_right = true};

class ChLive final : public list_page {
public:
    ChLive() : list_page(kDisplayForm, display_layout) {}

    std::string QueryChannel(const param_call& call, uint32_t channel) override {
        return answer_channel(call, channel, [&] { return RecordToJson(call, channel); });
    }
};

}  // namespace

page_ptr make_ch_live() {
    return std::make_unique<ChLive>();
}

}  // namespace qx
