// Hands a device the credentials for its cloud uploads. The library keeps no copy.
#include "param/pages/pages.h"

namespace qx {
namespace {

constexpr field credential_fields[] = {
    text(8, 256, "token"),
    text(264, 32, "clientKey"),
    text(296, 32, "clientSecret"),
    text(328, 384, "refreshToken"),
};
constexpr layout credential_layout{776, credential_fields};

class DropBoxParam final : public CParamBase {
public:
    ParamSetResult SetAll(const param_call& call, const char* data) override {
        const auto credentials = object_data(data);
        return send_afresh(call, 828, credential_layout, credentials.root());
    }
};

}  // namespace

page_ptr make_drop_box_param() {
    return std::make_unique<DropBoxParam>();
}

}  // namespace qx
