#include "param/registry.h"

#include <mutex>

#include "common/immortal.h"
#include "common/result.h"
#include "param/pages/pages.h"

namespace qx {
namespace {

struct page_kind {
    int32_t message;
    page_ptr (*make)();
};

// clang-format off
constexpr page_kind page_kinds[] = {
    {429, make_json_page},
    {502, make_sys_inf_base},
    {503, make_sys_inf_hdd},
    {505, make_sys_param_user},
    {508, make_video_set},
    {511, make_net_base},
    {514, make_net_email},
    {516, make_alarm_motion},
    {518, make_alarm_io},
    {519, make_rec_config},
    {520, make_rec_plan},
    {521, make_default_param},
    {524, make_sys_param_dst},
    {530, make_ipc_set},
    {570, make_main_encode},
    {571, make_sub_encode},
    {572, make_mobile_encode},
    {573, make_ch_live},
    {582, make_key_id_board_id},
    {596, make_push},
    {702, make_rec_info},
    {715, make_live_param},
    {720, make_boot_wizard},
    {723, make_alarm_pir},
    {728, make_push_subscription},
    {805, make_pelso_clo_sto},
    {808, make_alarm_new_io},
    {813, make_new_net_email},
    {815, make_alarm_encode},
    {820, make_live_channel_set},
    {828, make_drop_box_param},
    {838, make_flood_light},
    {160608, make_devlog},
    {160825, make_rec_plan_ipc},
};
// clang-format on

enum request_type : int32_t {
    kLastChannel = 254,
    kSetFirstUserPassword = 800,
    kSetFirstUserAccount = 801,
    kQueryWithData = 900,
    kQueryCurrent = 1000,
    kQueryTemporary = 1100,
    kQueryDefaults = 1200,
    kQueryCached = 1300,
    kSetAll = 2000,
};

// A page that no call is using, as the call that finished last left it. A call takes it out and
// puts it back, and one that finds it taken works on a new page: no call waits for another, since
// the one that has the page may be inside QXNet, waiting for the very thread of QXNet that calls.
struct page_slot {
    std::mutex lock;
    page_ptr idle;
};

struct ParamPageRegistry {
    page_slot pages[std::size(page_kinds)];
};
immortal<ParamPageRegistry> registry;

class page_lease {
public:
    page_lease(page_slot& slot, const page_kind& kind) : slot_(slot) {
        page_ = take(slot_);
        if (!page_) page_ = kind.make();
    }
    ~page_lease() {
        const std::lock_guard lock(slot_.lock);
        // What it replaces goes once the slot is free again.
        std::swap(slot_.idle, page_);
    }
    page_lease(const page_lease&) = delete;
    page_lease& operator=(const page_lease&) = delete;

    CParamBase& operator*() const noexcept { return *page_; }

    static page_ptr take(page_slot& slot) {
        const std::lock_guard lock(slot.lock);
        return std::move(slot.idle);
    }

private:
    page_slot& slot_;
    page_ptr page_;
};

bool is_channel(int32_t type) {
    return type >= 0 && type <= kLastChannel;
}

template <class Operation>
qx_error_code on_page(device& served, const char* json, Operation operation) {
    const auto request = json::parse(json);
    if (!request) return qx_parse_json_error;
    const auto message = request["message"].within<int32_t>();
    const auto* kind = std::ranges::find(page_kinds, message, &page_kind::message);
    if (kind == std::end(page_kinds)) return qx_unknown_param_message;

    const page_lease page(registry->pages[kind - page_kinds], *kind);
    const param_call call(served);
    return operation(*page, call, request.root());
}

// A type that no int holds is no type, as a negative one is.
int32_t type_of(json::view request) {
    return request["type"].within<int32_t>().value_or(-1);
}

std::string run_query(CParamBase& page, const param_call& call, json::view request) {
    switch (const int32_t type = type_of(request)) {
        case kQueryCurrent:
        case kQueryDefaults:
            return page.QueryAll(call, type == kQueryDefaults);
        case kQueryWithData:
            return page.QueryWithData(call, request["data"].text());
        case kQueryTemporary:
            return page.QueryTemporary(call);
        case kQueryCached:
            return page.QueryCached(call);
        default:
            return is_channel(type) ? page.QueryChannel(call, static_cast<uint32_t>(type))
                                    : kAnswerFailed;
    }
}

ParamSetResult run_set(CParamBase& page, const param_call& call, int32_t type, const char* data) {
    switch (type) {
        case kSetAll:
            return page.SetAll(call, data);
        case kSetFirstUserPassword:
            return page.SetFirstUserPassword(call, data);
        case kSetFirstUserAccount:
            return page.SetFirstUserAccount(call, data);
        default:
            return is_channel(type) ? page.SetChannel(call, static_cast<uint32_t>(type), data)
                                    : ParamSetResult::failed;
    }
}

}  // namespace

qx_error_code query_param(device& served, const char* json, char* buffer, uint32_t size) {
    return on_page(served, json, [&](CParamBase& page, const param_call& call, json::view request) {
        const std::string answer = run_query(page, call, request);
        if (answer == kAnswerFailed) return qx_failed;
        if (answer == kAnswerNoRight) return qx_no_right;
        return copy_out(answer, buffer, size);
    });
}

qx_error_code set_param(device& served, const char* json, const char* data) {
    return on_page(served, json, [&](CParamBase& page, const param_call& call, json::view request) {
        const ParamSetResult result = run_set(page, call, type_of(request), data);
        if (result == ParamSetResult::no_right) return qx_no_right;
        return success_if(result == ParamSetResult::done);
    });
}

void ReleaseParamPageRegistry() noexcept {
    for (page_slot& slot : registry->pages) page_lease::take(slot);
    ForgetJsonPageSets();
}

}  // namespace qx
