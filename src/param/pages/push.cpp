// Push notifications to phones. Both pages build their record afresh for every set.
#include "param/pages/pages.h"

namespace qx {
namespace {

constexpr field registration_fields[] = {
    i32(4, "msg type"),
    i32(8, "device type"),
    i32(12, "push flag"),
    i32(16, "push type"),
    i32(20, "status"),
    text(32, 256, "device token"),
    text(288, 256, "channel id"),
    text(544, 256, "api key"),
    text(800, 256, "secret key"),
    text(1056, 256, "deviece name"),
    text(1312, 256, "phone name"),
    text(1568, 256, "phone type"),
};
// Bytes 24 to 31 belong to no field, so no JSON key reaches them. The last text starts at 1568 and
// ends at 1824, the record size.
constexpr layout registration_layout{1824, registration_fields};

constexpr field subscription_fields[] = {
    u8(10, "intellect"),
    u8(11, "hddPush"),
    u32(12, "hddPushSub"),
    i32(76, "motionAlarm").array(8),
    i32(108, "pirAlarm").array(8),
    i32(140, "videoLoss").array(8),
    i32(172, "ioAlarm").array(8),
    i32(204, "lowPower").array(8),
    i32(236, "smartAlarm").array(8),
    i32(268, "personAlarm").array(8),
};
// The last array ends at byte 300, but the record is 620 bytes long and must keep that length
// although the rest has no keys.
constexpr layout subscription_layout{620, subscription_fields};
constexpr param_form subscription_form = single_record_form(728, subscription_layout.size());

class QXPush final : public CParamBase {
public:
    // "time out" is not part of the record: it travels as a separate argument of the call, cut to
    // its low 32 bits.
    ParamSetResult SetAll(const param_call& call, const char* data) override {
        const auto object = object_data(data);
        return send_afresh(call, 596, registration_layout, object.root(),
                           object["time out"].low_bits<uint32_t>());
    }
};

// Only the set is replaced here; everything else is left to record_page, which works from the same
// form and layout.
class QXPushSubscription final : public record_page {
public:
    QXPushSubscription() : record_page(subscription_form, subscription_layout) {}

    ParamSetResult SetAll(const param_call& call, const char* data) override {
        const auto object = object_data(data);
        return send_afresh(call, subscription_form.code, subscription_layout, object.root());
    }
};

}  // namespace

page_ptr make_push() {
    return std::make_unique<QXPush>();
}

page_ptr make_push_subscription() {
    return std::make_unique<QXPushSubscription>();
}

}  // namespace qx
