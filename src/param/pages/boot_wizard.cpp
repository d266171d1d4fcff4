#include "param/pages/pages.h"
#include "param/pages/printable_text.h"

namespace qx {
namespace {

constexpr field time_fields[] = {u16(0, "Year"), u8(2, "Month"),  u8(3, "Day"),
                                 u8(4, "Hour"),  u8(5, "Minute"), u8(6, "Second")};

constexpr field wizard_fields[] = {
    object(8, "time", time_fields),
    u64(16, "LanguageMask"),
    u64(24, "AreaMask"),
    u8(32, "selLanguage"),
    u8(33, "selArea"),
    u8(34, "TimeMode"),
    u8(35, "TimeDisplayMode"),
    u8(36, "DateMode"),
    u8(37, "TimeZone"),
    u8(38, "Frequency"),
    u8(39, "NetworkTimeCheck"),
    text(56, 128, "cityName"),
};
constexpr layout wizard_layout{184, wizard_fields};
constexpr param_form kWizardForm = single_record_form(720, wizard_layout.size());
constexpr field kCity = wizard_layout["cityName"];

class BootWizard final : public CParamBase {
public:
    std::string QueryAll(const param_call& call, bool defaults) override {
        param_records records;
        const auto outcome = fetch_records(call, kWizardForm, {.defaults = defaults}, records);
        if (!has_answer(outcome)) return refusal_word(outcome);

        Json::Value answer = wizard_layout.to_json(records.main);
        json::put(answer, kCity.key(), printable_text(kCity.within(byte_view(records.main))));
        return json::compact(answer);
    }

    ParamSetResult SetAll(const param_call& call, const char* data) override {
        const auto object = object_data(data);
        if (!object) return ParamSetResult::failed;
        param_records records{blank_record(wizard_layout.size()), record_list()};
        wizard_layout.apply(object.root(), records.main);
        // A name without room for its terminator is no name.
        if (kCity.within(byte_view(records.main)).back() != 0) kCity.put_text(records.main, "");
        return send_records(call, kWizardForm.code, records);
    }
};

}  // namespace

page_ptr make_boot_wizard() {
    return std::make_unique<BootWizard>();
}

}  // namespace qx
