// The page that converts nothing: the application's JSON goes to the device as it is.
#include "common/tickets.h"
#include "param/pages/pages.h"
#include "platform/qxnet_json_param.h"

namespace qx {
namespace {

constexpr uint32_t kCode = 429;
constexpr uint32_t kSetReplyEvent = 35;

std::string set_reply_to_json(const std::string& text) {
    auto reply = json::parse_page_reply(text.c_str());
    // The reply may be long: it is moved, and only its result is copied.
    Json::Value result = reply["data"]["result"].value();
    Json::Value data = reply ? std::move(reply).take() : Json::Value("JsonPage json parse err.");
    if (data.isObject() || data.isNull()) json::put(data, "result", std::move(result));

    Json::Value event = json::object_of("ParamData", std::move(data));
    json::put(event, "Page", kCode);
    return json::styled(event);
}

struct running_query {
    // A null text of no length is an empty reply all the same.
    void OnQueryReply(const char* text, int32_t length) {
        if (text || length == 0) *reply_text.lock() = as_text(payload_of(text, length));
    }

    synchronized<std::optional<std::string>> reply_text;
};

// One set, which takes its reply to the device that it was sent to.
class running_set {
public:
    explicit running_set(const param_call& call)
        : owner_(call.owner.weak_from_this()), connection_(call.connection) {}

    bool awaits_reply() const {
        const auto connection = connection_.lock();
        return connection && connection->is_open() && !answered_;
    }

    void OnSetReply(uint32_t /*reserved*/, const char* text, int32_t length) {
        // Before the application hears of it, so that its callback can send the next set.
        answered_ = true;

        const auto owner = owner_.lock();
        const auto connection = connection_.lock();
        if (!owner || !connection) return;
        const std::string event = set_reply_to_json(std::string(as_text(payload_of(text, length))));
        const gate::pass pass(connection->entrance());
        const auto [on_reply, user] = owner->management_callback();
        if (pass && on_reply) on_reply(kSetReplyEvent, event.c_str(), user);
    }

private:
    const std::weak_ptr<device> owner_;
    const std::weak_ptr<device_connection> connection_;
    std::atomic<bool> answered_{false};
};

// The sets of the page, which is one for the whole process and busy while an asynchronous set
// awaits its reply. Only the latest set to have returned keeps its ticket, besides those that are
// still being sent, so replies that never come cost nothing.
struct sent_sets {
    std::shared_ptr<running_set> async;  // the latest that started, or is starting
    void* last_ticket = nullptr;
};
immortal<synchronized<sent_sets>> sets;

class JsonPage final : public CParamBase {
public:
    std::string QueryWithData(const param_call& call, const std::string& data) override {
        if (!json::parse_page_data(data.c_str())) return kAnswerFailed;

        const auto query = std::make_shared<running_query>();
        const JsonQueryRequest request{
            .code = kCode,
            .text = data.c_str(),
            .length = static_cast<uint32_t>(data.size()),
            .on_reply = ticket_relay<&running_query::OnQueryReply>,
            .user = tickets<running_query>::issue(query),
        };
        const at_exit revoke([&] { tickets<running_query>::revoke(request.user); });
        QXNetQueryParamJson(call.connection_handle, &request);
        return query->reply_text.lock()->value_or(kAnswerFailed);
    }

    ParamSetResult SetAll(const param_call& call, const char* data) override {
        const auto object = object_data(data);
        const bool async = object && object["Async"].boolean();
        std::shared_ptr<running_set> set;
        void* ticket = nullptr;
        {
            const auto all = sets->lock();
            if (all->async && all->async->awaits_reply()) return ParamSetResult::failed;
            if (!object) return ParamSetResult::failed;
            tickets<running_set>::revoke(std::exchange(all->last_ticket, nullptr));
            set = std::make_shared<running_set>(call);
            ticket = tickets<running_set>::issue(set);
            if (async) all->async = set;
        }
        bool started = false;
        const at_exit returned([&] {
            const auto all = sets->lock();
            if (async && !started && all->async == set) all->async = nullptr;
            tickets<running_set>::revoke(std::exchange(all->last_ticket, ticket));
        });

        const JsonSetRequest request{
            .code = kCode,
            .text = data,
            .length = static_cast<uint32_t>(std::strlen(data)),
            .on_reply = ticket_relay<&running_set::OnSetReply>,
            .user = ticket,
            .async = async,
        };
        if (!async) {
            const bool done = QXNetSetParamJson(call.connection_handle, &request) != kParamFailed;
            return done ? ParamSetResult::done : ParamSetResult::failed;
        }
        started = QXNetAsyncStartSetParamJson(call.connection_handle, &request) != 0;
        // Even when it has started: applications take the outcome from the reply alone.
        return ParamSetResult::failed;
    }
};

}  // namespace

page_ptr make_json_page() {
    return std::make_unique<JsonPage>();
}

void ForgetJsonPageSets() noexcept {
    const auto all = sets->lock();
    all->async = nullptr;
    tickets<running_set>::revoke(std::exchange(all->last_ticket, nullptr));
}

}  // namespace qx
