#include <thread>

#include "support/page_test.h"

namespace test {
namespace {

constexpr int kMessage = 429;
constexpr const char* kQuery = "QXNetQueryParamJson";
constexpr const char* kSet = "QXNetSetParamJson";
constexpr const char* kStart = "QXNetAsyncStartSetParamJson";
constexpr const char* kAsync = R"({"Async": true})";

// Sends a reply from a thread that no stop waits for, without a terminator behind its text. A
// text without data, as std::string_view() has none, goes as a null text.
template <class... Leading>
void reply(const call& made, std::string_view text, Leading... leading) {
    const std::string padded = std::string(text) + "#";
    const char* sent = text.data() ? padded.data() : nullptr;
    std::thread([&] {
        made.field<void (*)(Leading..., const char*, int32_t, void*)>(24)(
            leading..., sent, static_cast<int32_t>(text.size()), made.field<void*>(32));
    }).join();
}

void reply_to_set(const call& made, std::string_view text = "{}") {
    reply(made, text, uint32_t{7});
}

wire request(size_t size, std::string_view text, int async) {
    return wire(size).u32(0, 429).u32(16, text.size()).u8(40, async).pointers({8, 24, 32});
}

class JsonPage : public page_test {
protected:
    void SetUp() override {
        page_test::SetUp();
        listen(*device, events);
    }

    static void listen(const test_device& to, inbox& box) {
        const cms_callback_record record{[](uint32_t code, const char* json, void* user) {
                                             EXPECT_EQ(code, 35U);
                                             inbox::receive(json, user);
                                         },
                                         &box};
        ASSERT_EQ(qx_cms_register_callback(to.handle, &record), 0);
    }

    static int32_t send_set(const test_device& to, const char* data) {
        return qx_set_param(to.handle, R"({"message": 429, "type": 2000})", data);
    }

    call start_set(const test_device& to) {
        const size_t before = calls(kStart).size();
        EXPECT_EQ(send_set(to, kAsync), -1);
        EXPECT_EQ(calls(kStart).size(), before + 1) << "the page is busy";
        return last(kStart);
    }

    inbox events;
};

TEST_F(JsonPage, QueryAnswersTheReplyAsItCame) {
    const std::string data = R"( {"b": 1,  "a": 2})";
    const std::tuple<bool, std::string_view, const char*> replies[] = {
        {true, "{ \"z\":1 ,", "{ \"z\":1 ,"},
        {true, "", "-6"},
        {true, std::string_view(), "-6"},
        {true, "no_right", "-18"},
        {false, "", "-1"}};
    for (const auto& [replies_at_all, text, answer] : replies) {
        on(kQuery, [replies_at_all = replies_at_all, text = text](call& made) {
            if (replies_at_all) reply(made, text);
            made.result = 0;
        });
        EXPECT_EQ(query(kMessage, kWithData, data), answer);
    }
    const call made = last(kQuery);
    EXPECT_EQ(made.args[0], device->connection());
    EXPECT_TRUE(request(296, data, 0).matches(made.record));
    EXPECT_EQ(made.text_at(8), data);

    // A reply that comes too late is not taken for the next query's.
    on(kQuery, [&](call& next) {
        reply(made, "late");
        next.result = 1;
    });
    EXPECT_EQ(query(kMessage, kWithData, data), "-1");
}

TEST_F(JsonPage, SendsNothingThatIsNotJson) {
    for (const char* data : {"", "{"}) EXPECT_EQ(query(kMessage, kWithData, data), "-1");
    // The request is read by the newer reader, which takes a trailing comma; the data, by the
    // older.
    char buffer[8];
    EXPECT_EQ(
        qx_query_param(device->handle, R"({"message": 429, "type": 900, "data": "{\"a\": 1,}",})",
                       buffer, sizeof buffer),
        -1);
    for (const char* data : {"null", "{", "[1]", "5"}) EXPECT_EQ(send_set(*device, data), -1);
    EXPECT_EQ(send_set(*device, nullptr), -1);
    EXPECT_THAT(take_calls(), IsEmpty());
}

TEST_F(JsonPage, SetWaitsUnlessItIsAsync) {
    for (const char* data : {R"({"z": 1,  "a": 2})", R"({"Async": false})", R"({"Async": []})"}) {
        EXPECT_EQ(send_set(*device, data), 0);
        EXPECT_TRUE(request(288, data, 0).matches(last(kSet).record));
        EXPECT_EQ(last(kSet).text_at(8), data);
        EXPECT_EQ(events.take().size(), 1U);
        EXPECT_EQ(query(kMessage, kWithData, "{}"), data);
    }
    answer(kSet, 0);
    EXPECT_EQ(send_set(*device, "{}"), -1);
    EXPECT_TRUE(request(288, kAsync, 1).matches(start_set(*device).record));
}

TEST_F(JsonPage, RaisesTheReplyWithItsResultOnTop) {
    const std::pair<const char*, std::string> cases[] = {
        {R"({"data": {"result": 0}, "result": 5})", R"({"data": {"result": 0}, "result": 0})"},
        {R"({"result": 5})", R"({"result": null})"},
        {R"({"data": 3})", R"({"data": 3, "result": null})"},
        {"[1]", "[1]"},
        {"{", R"("JsonPage json parse err.")"},
        {"", R"("JsonPage json parse err.")"},
    };
    for (const auto& [text, data] : cases) {
        reply_to_set(start_set(*device), text);
        EXPECT_THAT(events.take(),
                    ElementsAre(styled(R"({"Page": 429, "ParamData": )" + data + "}")));
    }
}

TEST_F(JsonPage, IsBusyUntilTheReplyWhichGoesToTheDeviceThatAsked) {
    const test_device& other = logged_in();
    inbox others;
    listen(other, others);

    const call started = start_set(*device);
    take_calls();
    EXPECT_EQ(send_set(*device, kAsync), -1);
    EXPECT_EQ(send_set(other, "{}"), -1);
    char buffer[64];
    EXPECT_EQ(qx_query_param(other.handle, R"({"message": 429, "type": 900, "data": "{}"})", buffer,
                             sizeof buffer),
              0);
    EXPECT_THAT(take_calls(), ElementsAre(kQuery));

    reply_to_set(started);
    EXPECT_EQ(events.take().size(), 1U);
    EXPECT_THAT(others.take(), IsEmpty());

    // Neither a reply that nobody listens to nor a refused start leaves the page busy.
    const cms_callback_record nobody{};
    qx_cms_register_callback(other.handle, &nobody);
    reply_to_set(start_set(other));
    answer(kStart, 0);
    start_set(other);
    start_set(other);
}

TEST_F(JsonPage, ReplyAfterItsLoginDeviceOrPageHasGoneIsDropped) {
    const call of_login = start_set(*device);
    qx_device_logout(device->handle);
    reply_to_set(of_login);

    test_device& doomed = logged_in();
    listen(doomed, events);
    const call of_device = start_set(doomed);
    qx_destroy_device(std::exchange(doomed.handle, nullptr));

    const test_device& survivor = logged_in();
    listen(survivor, events);
    const call of_page = start_set(survivor);
    reply_to_set(of_device);
    EXPECT_EQ(send_set(survivor, "{}"), -1) << "another set's reply freed the page";

    qx_sdk_wrapper_uninit();
    reply_to_set(of_page);
    EXPECT_THAT(events.take(), IsEmpty());
}

TEST_F(JsonPage, CallbackMaySendTheNextSetHoweverEarlyTheReply) {
    for (const bool early : {false, true}) {
        on(kStart, [&](call& made) {
            if (early) reply_to_set(made);
        });
        int32_t next = 1;
        bool sent = false;
        events.reaction = [&](const std::string&) {
            // From another thread, which a lock that is still held would stop.
            if (!std::exchange(sent, true)) {
                std::thread([&] { next = send_set(*device, "{}"); }).join();
            }
        };
        const call started = start_set(*device);
        if (!early) reply_to_set(started);
        EXPECT_EQ(next, 0);
        EXPECT_EQ(events.take().size(), 2U);
    }
}

TEST_F(JsonPage, RepliesThatComeWhileTheSetIsSentReachTheApplicationAsTheyCome) {
    texts heard;
    on(kStart, [&](call& made) {
        for (int i = 0; i < 20; ++i) {
            reply_to_set(made, std::to_string(i));
            for (std::string& event : events.take()) heard.push_back(std::move(event));
        }
    });
    texts expected;
    for (int i = 0; i < 20; ++i) {
        expected.push_back(styled(R"({"Page": 429, "ParamData": )" + std::to_string(i) + "}"));
    }
    start_set(*device);
    EXPECT_EQ(heard, expected);
}

TEST_F(JsonPage, CallbackMayDestroyTheDevice) {
    events.reaction = [&](const std::string&) {
        qx_destroy_device(std::exchange(device->handle, nullptr));
    };
    on(kStart, [](call& made) {
        reply_to_set(made);
        reply_to_set(made);
    });
    start_set(*device);
    EXPECT_EQ(events.take().size(), 1U);
}

}  // namespace
}  // namespace test
