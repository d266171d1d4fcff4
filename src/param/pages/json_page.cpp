// The page that converts nothing: the application's JSON goes to the device as it is.
#include "common/tickets.h"
#include "param/pages/pages.h"
#include "platform/qxnet_json_param.h"

namespace qx {
namespace {

constexpr uint32_t kCode = 429;
constexpr uint32_t kSetReplyEvent = 35;

// A set has one reply. These are kept of those that come while it is being sent, so that a device
// that floods the page with replies cannot fill the memory before the set returns.
constexpr size_t kMaxEarlyReplies = 16;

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

    bool awaits_reply() {
        const auto connection = connection_.lock();
        return connection && connection->is_open() && !state_.lock()->answered;
    }

    void OnSetReply(uint32_t /*reserved*/, const char* text, int32_t length) {
        // Before the application hears of it, so that its callback can send the next set.
        state_.lock()->answered = true;

        std::string reply(as_text(payload_of(text, length)));
        if (const auto state = state_.lock(); !state->page_unlocked) {
            if (state->early_replies.size() < kMaxEarlyReplies) {
                state->early_replies.push_back(std::move(reply));
            }
            return;
        }
        raise(reply);
    }

    // A callback that uses the page would wait for its lock, whose holder may be waiting for that
    // very callback inside QXNet. So replies are put aside until this is called.
    void on_page_unlocked() {
        state_.lock()->page_unlocked = true;
        const auto early = std::exchange(state_.lock()->early_replies, {});
        for (const std::string& reply : early) raise(reply);
    }

private:
    struct progress {
        bool answered;
        bool page_unlocked;
        std::vector<std::string> early_replies;
    };

    void raise(const std::string& reply) const {
        const auto owner = owner_.lock();
        const auto connection = connection_.lock();
        if (!owner || !connection) return;

        const std::string event = set_reply_to_json(reply);
        const gate::pass pass(connection->entrance());
        const auto [on_reply, user] = owner->management_callback();
        if (pass && on_reply) on_reply(kSetReplyEvent, event.c_str(), user);
    }

    const std::weak_ptr<device> owner_;
    const std::weak_ptr<device_connection> connection_;
    synchronized<progress> state_;
};

class JsonPage final : public CParamBase {
public:
    ~JsonPage() override { tickets<running_set>::revoke(last_set_); }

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
        if (async_set_ && async_set_->awaits_reply()) return ParamSetResult::failed;
        const auto object = object_data(data);
        if (!object) return ParamSetResult::failed;

        const auto set = std::make_shared<running_set>(call);
        call.after_unlock = [set] { set->on_page_unlocked(); };
        tickets<running_set>::revoke(std::exchange(last_set_, tickets<running_set>::issue(set)));

        const JsonSetRequest request{
            .code = kCode,
            .text = data,
            .length = static_cast<uint32_t>(std::strlen(data)),
            .on_reply = ticket_relay<&running_set::OnSetReply>,
            .user = last_set_,
            .async = object["Async"].boolean(),
        };
        if (!request.async) {
            const bool done = QXNetSetParamJson(call.connection_handle, &request) != kParamFailed;
            return done ? ParamSetResult::done : ParamSetResult::failed;
        }
        if (QXNetAsyncStartSetParamJson(call.connection_handle, &request) != 0) async_set_ = set;
        // Even when it has started: applications take the outcome from the reply alone.
        return ParamSetResult::failed;
    }

private:
    // Only the latest set keeps its ticket, so replies that never come cost nothing.
    void* last_set_ = nullptr;
    std::shared_ptr<running_set> async_set_;  // the latest that started
};

}  // namespace

page_ptr make_json_page() {
    return std::make_unique<JsonPage>();
}

}  // namespace qx
