#include "common/text.h"
#include "param/pages/pages.h"

namespace qx {
namespace {

// A board that was never given an id has arbitrary bytes here.
Json::Value board_id_to_json(byte_view id) {
    return json::string_of(is_printable(load<char>(id)) ? until_zero(as_text(id)) : "");
}

constexpr field identity_fields[] = {
    u32(4, "KeyID"),
    formatted(8, 16, "BoardID", board_id_to_json),
    text(8, 16, "BoardID").terminated().set_only(),
    u8(24, "DeviceType"),
};
constexpr layout identity_layout{32, identity_fields};

constexpr param_form identity_form{.code = 582,
                                   .main_size = identity_layout.size(),
                                   .selector = param_form::selection::blank_main_record,
                                   .has_defaults = false};

}  // namespace

page_ptr make_key_id_board_id() {
    return std::make_unique<record_page>(identity_form, identity_layout);
}

}  // namespace qx
