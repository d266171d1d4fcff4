// The simulated recorder's JSON settings: a query answers the text that was last set for its code.
#include "platform/qxnet_json_param.h"
#include "qxnet/net.h"

using namespace standin;

namespace {

// One instance, reached through never_destroyed, is shared by queries and sets. Both forms of
// serve hold mutex while they touch by_code.
struct json_settings {
    std::mutex mutex;
    // The key is the code alone, without the connection, so a text set over one connection also
    // answers a query over another.
    std::map<uint32_t, std::string> by_code;
};

// Each carries the request out and gives the callback that replies to it.
library::job serve(const qx::JsonQueryRequest& query) {
    auto& kept = never_destroyed<json_settings>();
    const std::lock_guard lock(kept.mutex);
    // try_emplace stores "{}" only for a code that has no entry yet, so a text set earlier is
    // kept. The reply is copied while the lock is held: a later set can't change a reply that is
    // still waiting, and on_reply runs after the mutex is released.
    return [query, reply = kept.by_code.try_emplace(query.code, "{}").first->second] {
        if (!query.on_reply) return;
        query.on_reply(reply.data(), static_cast<int32_t>(reply.size()), query.user);
    };
}

library::job serve(const qx::JsonSetRequest& set) {
    auto& kept = never_destroyed<json_settings>();
    const std::lock_guard lock(kept.mutex);
    // A null text leaves the stored one as it was, yet the reply is the same. The length bounds
    // the copy, so the text needs no terminator.
    if (set.text) kept.by_code[set.code].assign(set.text, set.length);
    // The view points to a string literal, which lasts for the whole program, so the callback may
    // run long after this returns.
    return [set, reply = std::string_view(R"({"data":{"result":0}})")] {
        if (!set.on_reply) return;
        set.on_reply(0, reply.data(), static_cast<int32_t>(reply.size()), set.user);
    };
}

template <class Request>
call described(const char* operation, uint64_t connection, const Request* json) {
    // Shared by queries and sets, so both request types must have the members text and length.
    return request(operation, connection, json).target(json->text, json->length);
}

template <class Request>
int32_t reply_now(const char* operation, uint64_t connection, const Request* json) {
    return net().answer_on(connection, described(operation, connection, json), [&] {
        // A closed connection is answered 0 before serve runs, so a set over it changes nothing.
        // Otherwise the callback runs here, before the 1 is returned.
        if (!net().is_open(connection)) return 0;
        serve (*json)();
        return 1;
    });
}

template <class Request>
uint64_t reply_later(const char* operation, uint64_t connection, const Request* json) {
    // Here serve does its work at once and only the callback is posted. The callback holds its own
    // copy of the request, so the caller's record may be gone by the time it runs.
    return net().open_within(connection, described(operation, connection, json),
                             [&](uint64_t handle) { net().post(handle, serve(*json)); });
}

}  // namespace

int32_t qx::QXNetQueryParamJson(uint64_t connection, const JsonQueryRequest* query) {
    return reply_now(__func__, connection, query);
}

int32_t qx::QXNetSetParamJson(uint64_t connection, const JsonSetRequest* set) {
    return reply_now(__func__, connection, set);
}

uint64_t qx::QXNetAsyncStartQueryParamJson(uint64_t connection, const JsonQueryRequest* query) {
    return reply_later(__func__, connection, query);
}

uint32_t qx::QXNetAsyncStartSetParamJson(uint64_t connection, const JsonSetRequest* set) {
    return static_cast<uint32_t>(reply_later(__func__, connection, set));
}

int32_t qx::QXNetAsyncStopQueryParamJson(uint64_t connection, uint64_t handle) {
    return net().close_within(connection, request(__func__, connection, handle), handle);
}
