/*
 * Builds the list of starts that the refusal tests go through, and runs one life of a start with a
 * fault in one step. The add functions append records of closures, which hand things on through
 * the start_test: prepare and start leave handles and texts in it, callbacks and stop pick them
 * up. rehearse has to come before live, because it records the texts of a life without a fault.
 * run_steps takes a life from preparation to the device's destruction and a restart of the
 * library, and live compares what is left and what was heard.
 */
#include "refusals/starts.h"

#include "support/jobs.h"
#include "support/session_kinds.h"

namespace test {
namespace {

using testing::IsSubsetOf;
using kind_list = std::vector<start_kind>;

constexpr const char* kCreatePort = "QXPlayCreatePlayInstance";
constexpr const char* kOpenFiles = "QXPlayNewOpenPlayFileListExV1";

// Texts are long, so that their copies allocate. The stand-in opens any path that exists.
constexpr const char* kAnyKeys = R"({
    "ip or id": "a-recorder.example", "user": "the administrator", "password": "a very long password",
    "file name": "./././././././././.", "source file": "./././././././././.",
    "filename": "./././././././././.", "start ip": "192.0.2.1", "stop ip": "192.0.2.9",
    "begin time": "2024-05-01 10:00:00", "end time": "2024-05-01 11:00:00",
    "record type arr": ["motion", "line crossing"], "stream type": "zero channel stream"})";

texts open_handles() {
    texts all = standin::QXNetStandIn()->open_handles();
    for (const std::string& port : standin::QXPlayStandIn()->open_handles()) all.push_back(port);
    return all;
}

// Sends the callback that is an argument of a call on a play port.
template <class Result = void, class... Args>
void send_on_port(const call& made, size_t callback, size_t user, Args... args) {
    // Here callback and user are positions in the argument list, such as 4 and 3 for
    // QXPlayConvertFileStart, not offsets into a record. The call's first argument must be the
    // port, under which the callback is run.
    as_callback(*standin::QXPlayStandIn(), made.args[0], [&] {
        made.arg<Result (*)(Args..., void*)>(callback)(args..., made.arg<void*>(user));
    });
}

bool log_in(start_test& t) {
    const device_login_param param = t.device->login_param(kAnyKeys);
    return qx_device_login_ex(&param) == 0;
}

// The stand-in's device is a recorder, whose "success" waits for its channels.
void greet(test_device& device, const call& login) {
    device.start = login;
    device.send_status(101);
    device.send_message(611, wire(312).u32(0, 312).u8(36, 2));
}

void add_devices(kind_list& kinds) {
    constexpr const char* kConnect = "QXNetConnectionStartV1";
    const auto be_recorder = [](start_test& t) { t.on("QXNetGetDevInfo", nullptr); };
    kinds.push_back({
        .name = "Device",
        .start = [](start_test& t) { return (t.created = qx_create_device()) != nullptr; },
        .stop = [](start_test& t) { EXPECT_EQ(qx_destroy_device(t.created), 0); },
    });
    kinds.push_back({
        .name = "Login",
        .needs = {kConnect},
        .start = log_in,
        .callbacks =
            [](start_test& t) {
                greet(*t.device, t.last(kConnect));
                t.device->send_message(610, wire(2220));
                t.device->send_message(251, wire(616).u32(0, 1).u32(4, 1).u32(100, 8));
            },
        // Whatever was lost, the next status must not be stuck behind it.
        .check =
            [](start_test& t) {
                // Any earlier status may have been lost to the fault, so these are dropped, and
                // the new one must then come alone.
                t.device->statuses.take();
                t.device->send_status(163);
                EXPECT_THAT(t.device->statuses.take(), ElementsAre(status("device reboot")));
            },
        .prepare = be_recorder,
        .caches = true,
    });
    kinds.push_back({
        .name = "LoginWithEarlyAnswers",
        .needs = {kConnect},
        .start =
            [](start_test& t) {
                // These answers come while the connect call is still running, so that call is
                // handed over directly. The reaction is removed after the login, or a later
                // connect would be greeted as well.
                t.on(kConnect, [&t](call& login) { greet(*t.device, login); });
                const bool started = log_in(t);
                t.on(kConnect, nullptr);
                return started;
            },
        .prepare = be_recorder,
        .caches = true,
    });
}

// Makes a start_kind of a session. A handle that is not null counts as started and is kept in
// t.session for the stop, which must give 0 even when a logout or the device's destruction has
// already ended the session.
start_kind with_session(std::string_view session, const std::string& name, const texts& needs,
                        std::function<session_handle(start_test&)> start,
                        const start_kind::action& callbacks, int32_t (*stop)(session_handle)) {
    return {
        .name = name,
        .session = session,
        .needs = needs,
        .start = [=](start_test& t) { return (t.session = start(t)) != nullptr; },
        .callbacks = callbacks,
        .stop = [=](start_test& t) { EXPECT_EQ(stop(t.session), 0); },
    };
}

// In place of the least that a job can say, where more makes the library work.
const std::map<std::string, void (*)(const call& start)> longer_answers = {
    {"QXNetAsyncQueryRecordFileByMonthV1",
     [](const call& start) {
         const wire day = wire(64).u32(0, 64).time(4, 2024, 5, 1, 0, 0, 0);
         send(start, 152, 144, static_cast<const void*>(day.data()), 1U);
     }},
    {"QXNetAsyncQueryRecordFileByDayV1",
     [](const call& start) {
         send_records(start, {recording(56, 8), recording(56, 9)});
     }},
    {"QXNetStartGetPlaybackThumbnails",
     [](const call& start) {
         const wire item(1024);
         const wire result = wire(32).address(0, item.data()).address(24, "a/picture.png");
         send(start, 16, 24, static_cast<const void*>(result.data()));
         send(start, 16, 24, static_cast<const void*>(nullptr));
     }},
    {"QXNetStartAlarmRequestInfo",
     [](const call& start) {
         // The item has 112 + 64 = 176 bytes, of which the last 64 stay 'p' and match the two 32s
         // at offsets 8 and 12. With the 16 bytes in front, the report is 192 bytes long.
         const wire item = wire(112 + 64, 'p').fill(0, 112).u32(0, 112).u32(8, 32).u32(12, 32);
         const wire report = joined({wire(16).u32(0, 16).u32(4, 1).u16(8, 1), item});
         const uint8_t binary[2] = {};
         send(start, 0, 16, static_cast<const void*>(report.data()),
              static_cast<int32_t>(report.size()), static_cast<const void*>(binary));
     }},
};

void add_jobs(kind_list& kinds) {
    for (const job_kind& job : job_kinds()) {
        const auto longer = longer_answers.find(job.start_operation);
        const auto speak = longer == longer_answers.end() ? job.speak : longer->second;
        // speak is a local of this loop and is copied, while job is kept by reference, so the rows
        // of job_kinds() must outlive the list made here.
        kinds.push_back(with_session(
            job.kind, job.start_operation, {job.start_operation},
            [&](start_test& t) { return job.start(t.device->handle, t.found, t.reports); },
            [&, speak](start_test& t) { speak(t.last(job.start_operation)); }, job.stop));
        kinds.back().prepare = [](start_test& t) {
            t.found = t.search(kDetailed, {recording(76, 8)}).at(0);
        };
    }
}

session_handle start_remote_playback(start_test& t, const char* json) {
    return session_kind_named("remote playback")
        .start({.device = t.device->handle,
                .json = json,
                .user = &t.reports,
                .on_json = inbox::receive});
}

session_handle start_local_playback(start_test& t, const char* json) {
    return session_kind_named("local playback")
        .start({.json = json, .user = &t.reports, .on_json = inbox::receive});
}

void add_players(kind_list& kinds) {
    const auto play_message = [](start_test& t) { t.send_play_message(21); };
    constexpr const char* kFileList = R"({"file list": [{"path": "."}, {"path": "."}]})";

    struct player {
        const char* kind;
        std::string name;
        texts needs;
        const char* json;
        start_kind::action callbacks;
        bool heard = true;
    };
    const player players[] = {
        {"preview", "Preview", {kCreatePort, "QXNetStartPreviewV1"}, kAnyKeys, play_message},
        {"remote playback",
         "RemotePlayback",
         {kCreatePort, "QXNetStartRecordPlayV2"},
         kAnyKeys,
         play_message},
        {"local playback", "LocalPlayback", {kCreatePort, kOpenFiles}, kFileList, play_message},
        {"group", "SyncPlayback", {kCreatePort, "QXNetStartRecordPlayV2"}, kAnyKeys, play_message},
        {"talk",
         "Talk",
         {kCreatePort, "QXNetStartDualtalk", "QXPlayStartDualTalk_V1"},
         kAnyKeys,
         [](start_test& t) { send(t.last("QXNetStartDualtalk"), 40, 8, 350U); }},
        {"conversion",
         "Conversion",
         {kCreatePort, "QXPlayConvertFileStart"},
         kAnyKeys,
         [](start_test& t) { send_on_port<int32_t>(t.last("QXPlayConvertFileStart"), 4, 3, 50); }},
        // Its pictures go nowhere.
        {"file's thumbnails",
         "LocalThumbnails",
         {kCreatePort, kOpenFiles},
         kAnyKeys,
         play_message,
         false},
    };
    for (const player& each : players) {
        const session_kind& kind = session_kind_named(each.kind);
        // The rows end with this function, so json and heard are copied. The session kind is kept
        // by address and must last as long as the list.
        kinds.push_back(with_session(
            kind.name, each.name, each.needs,
            [kind = &kind, json = each.json, heard = each.heard](start_test& t) {
                // members is read when the start runs, after prepare: it holds three sessions for
                // SyncPlayback and none for the other players, whose count is then 0.
                return kind->start({.device = kind->needs_device ? t.device->handle : nullptr,
                                    .json = json,
                                    .user = heard ? &t.reports : nullptr,
                                    .on_json = heard ? inbox::receive : nullptr,
                                    .members = t.members.data(),
                                    .member_count = static_cast<int32_t>(t.members.size())});
            },
            each.callbacks, kind.stop));
    }
    const auto group = std::ranges::find(kinds, "SyncPlayback", &start_kind::name);
    group->prepare = [](start_test& t) {
        constexpr const char* kMember = R"({"sync play": true, "file name": "."})";
        // stop_members ends these, since the kind's own stop passes only the group's handle.
        t.members = {start_remote_playback(t, kMember), start_local_playback(t, kMember),
                     start_remote_playback(t, kMember)};
    };
}

// A one-shot search has no handle, so this is no callback of one.
void report_device(const call& search, const wire* info) {
    // A null info becomes a null text. The one-shot kinds send that as their stop, having no
    // handle to stop by.
    const auto* text = info ? reinterpret_cast<const char*>(info->data()) : nullptr;
    search.field<int32_t (*)(const char*, void*)>(0)(text, search.field<void*>(8));
}

void add_device_searches(kind_list& kinds) {
    const auto find_on = [](const char* operation) {
        return [=](start_test& t) {
            const wire info = wire(1024).text(0, "192.0.2.5");
            report_device(t.last(operation), &info);
        };
    };
    for (const auto& [operation, json] :
         {std::pair("QXNetSearchDev", "{}"), std::pair("QXNetSearchDevPoint2Point", kAnyKeys)}) {
        // No needs are named: even when QXNet refuses the operation, qx_search_device has to give
        // 0, which counts as started.
        kinds.push_back({
            .name = operation,
            .start =
                [json = json](start_test& t) {
                    return !qx_search_device(json, inbox::receive, &t.reports);
                },
            .callbacks = find_on(operation),
            .stop = [name = operation](start_test& t) { report_device(t.last(name), nullptr); },
        });
    }
    kinds.push_back({
        .name = "ContinuousSearch",
        .needs = {"QXNetStartSearchDevice"},
        .start =
            [](start_test& t) {
                t.device_search = qx_start_search_device(kAnyKeys, inbox::receive, &t.reports);
                return t.device_search != nullptr;
            },
        .callbacks = find_on("QXNetStartSearchDevice"),
        .stop = [](start_test& t) { EXPECT_EQ(qx_stop_search_device(t.device_search), 0); },
    });
}

void add_requests(kind_list& kinds) {
    // The type decides which operation the library calls: 323 has to reach QXNetRemoteTest and 301
    // QXNetRemoteTestEx, where the callbacks then look for the call.
    for (const auto& [type, operation] :
         {std::pair(323U, "QXNetRemoteTest"), std::pair(301U, "QXNetRemoteTestEx")}) {
        kinds.push_back({
            .name = operation,
            .needs = {operation},
            .start =
                [type = type](start_test& t) {
                    const auto receive = [](uint32_t, const char* json, void* user) {
                        inbox::receive(json, user);
                    };
                    return !qx_remote_test(t.device->handle, type, kAnyKeys, receive, &t.reports);
                },
            .callbacks =
                [type = type, name = operation](start_test& t) {
                    call test = t.last(name);
                    test.handle = t.device->connection();
                    const wire result(504, 'r');
                    send<int32_t>(test, 32, 24, static_cast<uint16_t>(type),
                                  static_cast<const void*>(result.data()), result.size());
                },
        });
    }

    // Record is deduced from the start function, so one lambda serves the query and the set
    // whatever record each takes, as long as the fields have these names.
    const auto add_async = [&]<class Record>(
                               const char* operation,
                               async_json_handle (*start)(device_handle, const Record*)) {
        kinds.push_back({
            .name = operation,
            .needs = {operation},
            .start =
                [=](start_test& t) {
                    // The length is 2 for the two characters of the text, without the terminating
                    // zero.
                    const Record record{.code = 429, .text = "{}", .length = 2, .async = 1};
                    return (t.request = start(t.device->handle, &record)) != 0;
                },
            .stop = [](start_test& t) { qx_stop_async_json(t.device->handle, t.request); },
        });
    };
    add_async("QXNetAsyncStartQueryParamJson", qx_start_async_query_json);
    add_async("QXNetAsyncStartSetParamJson", qx_start_async_set_json);
}

// One row makes up to two kinds, and an empty type leaves its kind out. {503} gives both
// Query503_1000 and Set503, {530, 1100, {}} only Query530_1100, and {521, {}, 2000, "{}"} only
// Set521.
struct page_row {
    int message;
    std::optional<int> query_type = 1000;
    std::optional<int> set_type = 2000;
    const char* data = nullptr;  // of the set, unless that is the query's answer
};

// clang-format off
constexpr page_row pages[] = {
    {503}, {505}, {508}, {511}, {514}, {516}, {518}, {519}, {520}, {524}, {570}, {571}, {572},
    {573}, {582}, {720}, {723}, {728}, {805}, {808}, {813}, {815}, {838}, {160825},
    {429, 900}, {502, 900}, {715, 1, 1}, {820, 1, 1},
    {530, 1100, {}}, {702, 1000, {}}, {160608, 900, {}},
    {521, {}, 2000, "{}"}, {596, {}, 2000, "{}"}, {828, {}, 2000, "{}"},
    {530, 1000, 2000, R"({"type": 0, "data": [{"boundchannel": 1}, {"boundchannel": 2}]})"},
};
// clang-format on

std::string page_request(int message, int type) {
    return R"({"data": "{}", "message": )" + std::to_string(message) + R"(, "type": )" +
           std::to_string(type) + "}";
}

// Empty when it fails.
std::string query_page(start_test& t, const std::string& request) {
    // Static, so that its 1 << 20 = 1,048,576 bytes are allocated on the first use and kept,
    // instead of coming and going within a step under a fault.
    static std::vector<char> buffer(1 << 20);
    const auto size = static_cast<uint32_t>(buffer.size());
    return qx_query_param(t.device->handle, request.c_str(), buffer.data(), size) ? ""
                                                                                  : buffer.data();
}

// What would reach the device counts among the texts that must not be damaged.
void hear_sets(start_test& t) {
    t.on("QXNetSetParam", [&t](call& set) {
        for (const auto& [offset, records] : set.targets) {
            t.reports.add(std::string(records.begin(), records.end()));
        }
        // A result that is already there, such as the 0 of a refusal, is kept. Only an unset one
        // becomes 1.
        set.result = set.result.value_or(1);
    });
    const cms_callback_record replies{
        [](uint32_t, const char* json, void* user) { inbox::receive(json, user); }, &t.reports};
    qx_cms_register_callback(t.device->handle, &replies);
}

void add_pages(kind_list& kinds) {
    // One list serves all pages: needs is searched only for an operation that was called and
    // refused, so those that a page never calls do no harm.
    const texts needs = {"QXNetQueryParam",  "QXNetQueryParamEx",   "QXNetQueryTemporaryParam",
                         "QXNetQueryLog",    "QXNetQueryParamJson", "QXNetSetParam",
                         "QXNetSetParamJson"};
    for (const page_row& page : pages) {
        const std::string number = std::to_string(page.message);
        // The 0 is a filler that is not sent: each row without a query type brings its own data,
        // so neither a query nor a set's preparation uses this request.
        const std::string query = page_request(page.message, page.query_type.value_or(0));
        if (page.query_type) {
            kinds.push_back({
                .name = "Query" + number + "_" + std::to_string(*page.query_type),
                .needs = needs,
                .start =
                    [=](start_test& t) {
                        const std::string answer = query_page(t, query);
                        if (!answer.empty()) t.reports.add(answer);
                        return !answer.empty();
                    },
                .caches = true,
            });
        }
        if (!page.set_type) continue;
        kinds.push_back({
            .name = "Set" + number,
            .needs = needs,
            .start =
                [set = page_request(page.message, *page.set_type)](start_test& t) {
                    return qx_set_param(t.device->handle, set.c_str(), t.text.c_str()) == 0;
                },
            // Only the rehearsal queries, so that the sets under test have to do that themselves.
            .prepare =
                [=](start_test& t) {
                    if (t.text.empty()) t.text = page.data ? page.data : query_page(t, query);
                    hear_sets(t);
                },
            .caches = true,
        });
    }
}

// Thumbnails are numbered throughout the process.
std::string without_index(std::string text) {
    // For {"index":12,"type":1} this leaves {,"type":1}, so that lives with different numbers
    // compare equal. Without a comma after the key, the rest of the text is erased.
    const size_t key = text.find(R"("index")");
    return key == std::string::npos ? text : text.erase(key, text.find(',', key) - key);
}

}  // namespace

std::vector<start_kind> start_kinds(bool with_pages) {
    kind_list kinds;
    for (const auto add : {add_devices, add_jobs, add_players, add_device_searches, add_requests}) {
        add(kinds);
    }
    if (with_pages) add_pages(kinds);
    return kinds;
}

void start_test::rehearse(const start_kind& kind) {
    // Each life has a device of its own.
    qx_destroy_device(std::exchange(device->handle, nullptr));
    // A set page fills an empty text in its first preparation and sends the same one from then on.
    // Without this it would send what an earlier kind had left.
    text.clear();
    // Also lets the library make what it keeps for the rest of the process.
    for (int round = 0; round < 2; ++round) {
        // With no fault the choice of step matters only in that logout and destruction would add a
        // call of their own before the stop. The second round's texts replace the first's.
        EXPECT_TRUE(run_steps(kind, step::stop, no_fault));
        sound_texts_ = take_heard();
    }
}

bool start_test::live(const start_kind& kind, step faulty, const fault& with_fault) {
    SCOPED_TRACE(name_of(faulty));
    const size_t held = held_bytes();
    const bool started = run_steps(kind, faulty, with_fault);
    EXPECT_EQ(held_bytes(), held);
    EXPECT_THAT(open_handles(), IsEmpty());

    const texts heard = take_heard();
    // A fault may cost a text, so fewer than in the rehearsal will do, but each one heard must
    // equal a text heard there.
    EXPECT_THAT(heard, testing::Each(testing::AnyOfArray(sound_texts_)));
    // The end of a list is the exception: it may be neither lost nor repeated, whatever else was.
    EXPECT_EQ(std::ranges::count(heard, kEndOfList), std::ranges::count(sound_texts_, kEndOfList));
    return started;
}

bool start_test::run_steps(const start_kind& kind, step faulty, const fault& with_fault) {
    const auto run = [&](step which, const std::function<void()>& body) {
        which == faulty ? with_fault(body) : body();
    };
    device = &logged_in();
    // Taken before prepare, so the handles of members are not among these. That is why a failed
    // start stops the members before it compares.
    const texts idle = open_handles();
    kind.prepare(*this);

    bool started = false;
    // Taken after prepare, so this includes what the members hold. They are gone when a failed
    // start is checked, hence the comparison with at most this much.
    const size_t held = held_bytes();
    run(step::start, [&] { started = kind.start(*this); });
    if (!started) {
        stop_members();
        EXPECT_THAT(open_handles(), IsSubsetOf(idle));
        EXPECT_TRUE(kind.caches || held_bytes() <= held) << held_bytes() - held << " more bytes";
        // The members were stopped above, so they have to be prepared again. This second start
        // runs without the fault and must succeed, since the steps below need what it makes.
        kind.prepare(*this);
        if (!kind.start(*this)) throw std::runtime_error(kind.name + " does not start");
    }
    run(step::callbacks, [&] { kind.callbacks(*this); });
    kind.check(*this);

    // The exchange leaves a null handle. When destruction is the faulty step, this runs a second
    // time at the end of the life, and destroying null must then give 0 too.
    const auto destroy = [&] {
        EXPECT_EQ(qx_destroy_device(std::exchange(device->handle, nullptr)), 0);
    };
    // A logout or destruction under a fault comes before the stop, so that the stop meets a
    // session that has already ended.
    if (faulty == step::logout) with_fault([&] { EXPECT_EQ(qx_device_logout(device->handle), 0); });
    if (faulty == step::destruction) with_fault(destroy);
    run(step::stop, [&] { kind.stop(*this); });
    stop_members();
    destroy();

    // Shutting down frees what the library holds between lives. It is started again so that live
    // compares the held bytes in the same state as before, and the next life can begin.
    EXPECT_EQ(qx_sdk_wrapper_uninit(), 0);
    EXPECT_EQ(qx_sdk_wrapper_init(nullptr), 0);
    return started;
}

void start_test::stop_members() {
    // The list is emptied as it is taken, so the call at the end of a life does not stop members
    // again that a failed start has already stopped.
    for (const session_handle member : std::exchange(members, {})) {
        EXPECT_EQ(qx_stop_playback(member), 0);
    }
}

texts start_test::take_heard() {
    texts heard = reports.take();
    std::ranges::transform(heard, heard.begin(), without_index);
    return heard;
}

// A session kind that is added to session_kinds() fails here until exactly one start names it.
// Pages are left out, as they start no session.
TEST(SessionKinds, EachLivesHere) {
    const std::vector<start_kind> kinds = start_kinds(false);
    for (const session_kind& each : session_kinds()) {
        EXPECT_EQ(std::ranges::count(kinds, each.name, &start_kind::session), 1) << each.name;
    }
}

}  // namespace test
