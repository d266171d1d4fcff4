// Everything at once. Application threads and the library's own callbacks draw from one table of
// acts, while the stand-ins send what they like. Only promises are checked, never results, so a
// sound library passes under any schedule. For other draws: --gtest_shuffle --gtest_repeat=N.
#include <atomic>
#include <cstring>
#include <deque>
#include <fstream>
#include <future>
#include <random>
#include <thread>

#include "support/library_test.h"
#include "support/models.h"
#include "support/session_kinds.h"

// Lock orders that the rules on waiting make harmless would be reported. The watchdog finds the
// rest.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options() {  // NOLINT
    return "detect_deadlocks=0";
}

namespace test {
namespace {

using namespace std::chrono_literals;

// For each behaviour of QXNet.
constexpr int kRounds = 24;
constexpr int kThreads = 4;
constexpr int kStepsOfAThread = 60;
constexpr int kStepsOfCallbacks = 400;
// An ended session's handle is harmless only until 256 more have ended.
constexpr size_t kSessionsOfARound = 250;

// A slow machine plays fewer rounds, and only standing still is a failure.
constexpr auto kLastRoundBegins = 3s;
constexpr auto kStandstill = 60s;

std::atomic<uint32_t> next_seed;

size_t draw(size_t choices) {
    thread_local std::minstd_rand engine(next_seed++ * 2654435761U);
    return (engine() >> 8) % choices;
}

template <class T>
T any_of(std::initializer_list<T> choices) {
    return choices.begin()[draw(choices.size())];
}

// Widens the windows of callbacks and of the stand-ins' calls.
void dawdle() {
    if (draw(16) == 0) std::this_thread::sleep_for(100us);
}

// ---- What the application knows ----

struct site;
struct listener;

enum class role { login, request, async_request, job, player, playback, group };

constexpr std::string_view kDaySearch = "day search";

// The user value of a login, a session or a device's requests. It outlives them all, so that a late
// callback is reported and does not crash.
struct listener {
    const role is;
    site* const device;
    const session_kind* const kind = nullptr;

    std::atomic<bool> started{false};
    std::atomic<session_handle> handle{nullptr};
    std::atomic<uint32_t> index{0};  // of the last recording that it was told of
    std::atomic<bool> offered_to_a_group{false};
    std::atomic<listener*> group{nullptr};

    // No callback may be running any more.
    std::atomic<bool> over{false};
    // An end from inside a callback promises less: that thread brings no further one.
    std::atomic<bool> ends_itself{false};
    std::atomic<std::thread::id> ended_on{};

    bool plays() const { return is == role::player || is == role::playback || is == role::group; }
};

struct site {
    device_handle handle = qx_create_device();
    listener requests{role::request, this};
    listener async_requests{role::async_request, this};
    std::atomic<uint32_t> index{0};  // of a recording on channel 0
};

// Callbacks must not wait for each other. So those that wait for more than their own session do so
// one at a time, or else for one and the same device or group.
class waiting_room {
public:
    void wait_for(const void* subject, const std::function<void()>& act) {
        if (!enter(subject)) return;
        act();
        const std::lock_guard lock(mutex_);
        --waiting_;
    }

private:
    bool enter(const void* subject) {
        const std::lock_guard lock(mutex_);
        if (waiting_ > 0 && (!subject || subject != subject_)) return false;
        subject_ = subject;
        ++waiting_;
        return true;
    }

    std::mutex mutex_;
    const void* subject_ = nullptr;
    int waiting_ = 0;
};

struct round_state {
    explicit round_state(std::string folder) : directory(std::move(folder)) {}

    // Null when the round has had its share of sessions.
    listener* add(role is, site* device, const session_kind* kind = nullptr) {
        const std::lock_guard lock(mutex);
        if (kind && ++session_count > kSessionsOfARound) return nullptr;
        return &listeners.emplace_back(is, device, kind);
    }

    std::vector<listener*> started(const std::function<bool(const listener&)>& wanted) {
        const std::lock_guard lock(mutex);
        std::vector<listener*> found;
        for (listener& one : listeners) {
            if (one.started && wanted(one)) found.push_back(&one);
        }
        return found;
    }

    const std::string directory;
    std::array<site, 3> sites;
    // Each round keeps to a few of each, so that even the rare ones meet.
    size_t busy_sites = 1 + draw(sites.size());
    std::vector<void (*)()> acts;
    std::vector<const session_kind*> kinds;
    waiting_room room;
    std::atomic<int> steps_of_callbacks{0};
    std::atomic<int> acting_callbacks{0};

    // Once every kind has started, QXNet refuses some logins and starts.
    std::atomic<bool> refusing{false};

    std::mutex mutex;
    std::deque<listener> listeners;
    size_t session_count = 0;
    std::vector<call> sources;              // the calls that gave a stand-in callbacks to send
    std::vector<std::future<void>> bursts;  // of messages while a login runs
};
round_state* now;
std::atomic<uint64_t> progress;
// Whether one thread of QXNet serves each connection.
bool one_thread_per_connection = false;

// The callback that this thread is in, and whether that came inside a call from another.
thread_local listener* caller = nullptr;
thread_local bool nested = false;

void take_a_step();
void waiting(const void* subject, const std::function<void()>& act);

// ---- Callbacks ----

void check(const listener& to, const char* when) {
    EXPECT_FALSE(to.over) << "a callback of a " << (to.kind ? to.kind->name : "device") << when;
}

void hear(void* user, bool may_call = true) {
    listener& to = *static_cast<listener*>(user);
    check(to, " came after its end");
    EXPECT_TRUE(to.ended_on.load() != std::this_thread::get_id())
        << "one came after the one that ended it";

    listener* const outer = std::exchange(caller, &to);
    const bool outer_nested = std::exchange(nested, outer != nullptr);
    ++now->acting_callbacks;
    if (may_call && now->steps_of_callbacks-- > 0) {
        // There a call on the device waits for the device's callbacks, as a seek waits for its
        // session's, so the callback's step waits its turn beside the others that wait.
        one_thread_per_connection&& to.device ? waiting(to.device, take_a_step) : take_a_step();
    }
    --now->acting_callbacks;
    caller = outer;
    nested = outer_nested;

    dawdle();
    check(to, " was running at its end");
}

void on_json(const char* json, void* user) {
    constexpr std::string_view kIndex = R"("index" : )";
    if (const char* at = json ? std::strstr(json, kIndex.data()) : nullptr) {
        listener& to = *static_cast<listener*>(user);
        to.index = static_cast<uint32_t>(std::strtoul(at + kIndex.size(), nullptr, 10));
        if (to.kind->name == kDaySearch) to.device->index = to.index.load();
    }
    hear(user);
}

// Any other callback whose user value comes last.
template <class... Args>
void on_other(Args... args) {
    hear(std::get<sizeof...(Args) - 1>(std::tuple(args...)));
}

// QXNet calls it straight, so the library cannot tell its thread from the application's: it
// starts, stops and logs out nothing.
void on_async_reply(const char*, int32_t, void* user) {
    hear(user, false);
}

int32_t on_data(const void*, uint32_t, void* user) {
    hear(user);
    return 1;
}

int32_t on_raw_frame(const void*, uint32_t, void* user) {
    hear(user, false);
    return any_of({1, 1, 1, 2});
}

// ---- Sessions ----

// One text with the keys of every start.
std::string request_of(const listener& session) {
    const std::string file = '"' + now->directory + "/file\"";
    return R"({"channel": 0, "count": 1, "time": "2024-05", "enable db": true,
        "begin time": "2024-05-01 00:00:00", "end time": "2024-05-01 05:00:00", "sync play": )" +
           std::to_string(draw(2)) + R"(, "index": )" +
           std::to_string(session.device ? session.device->index.load() : 0) +
           R"(, "file name": )" + file + R"(, "source file": )" + file +
           R"(, "file directory": ")" + now->directory + "\"}";
}

// One of the latest, which may well have ended.
listener* any_session(const std::function<bool(const listener&)>& wanted) {
    const auto found = now->started([&](const listener& one) { return one.handle && wanted(one); });
    if (found.empty()) return nullptr;
    return found[found.size() - 1 - draw(std::min<size_t>(found.size(), 1 + draw(12)))];
}

listener* any_session(role is) {
    return any_session([&](const listener& one) { return one.is == is; });
}

// The members are the handles of the group's start.
session_handle start_group(listener& to, session_start& with) {
    const auto is_free = [](const listener& one) {
        return one.is == role::playback && !one.group && !one.over;
    };
    std::vector<listener*> members;
    std::vector<session_handle> handles;
    for (listener* member : {any_session(is_free), any_session(is_free)}) {
        if (!member) continue;
        member->offered_to_a_group = true;
        members.push_back(member);
        handles.push_back(member->handle);
    }
    with.members = handles.data();
    with.member_count = static_cast<int32_t>(handles.size());
    const session_handle group = to.kind->start(with);
    for (listener* member : members) {
        if (group) member->group = &to;
    }
    return group;
}

// The request of each kind, in a text that outlives the start.
const char* request_for(const listener& to, std::string& text) {
    const std::string_view kind = to.kind->name;
    if (kind == "month search") return R"({"time": "2024-05"})";
    if (kind == "upgrade") return R"({"file name": "f", "file type": "normal"})";
    if (kind == "tunnel" || kind == "HTTP request") return "{}";
    if (kind == "face report" || kind == "face channel" || kind == "group") return nullptr;
    if (kind == "recording's thumbnail") {
        text = R"({"index": [)" + std::to_string(to.device->index) + R"(], "file directory": ")" +
               now->directory + "\"}";
    } else {
        text = request_of(to);
    }
    return text.c_str();
}

session_handle start_session(listener& to) {
    std::string text;
    session_start with{
        .device = to.device ? to.device->handle : nullptr,
        .json = request_for(to, text),
        .user = &to,
        .on_json = on_json,
        .on_raw_frame = on_raw_frame,
        .on_data = on_data,
        .on_upgrade = on_other,
        .on_picture = on_other,
    };
    return to.kind->family == session_family::group ? start_group(to, with) : to.kind->start(with);
}

role role_of(const session_kind& kind) {
    switch (kind.family) {
        case session_family::job:
            return role::job;
        case session_family::player:
            return role::player;
        case session_family::playback:
            return role::playback;
        case session_family::group:
            return role::group;
    }
    return role::job;
}

const session_kind& kDayThumbnails = session_kind_named("day's thumbnails");
const session_kind& kRemotePlayback = session_kind_named("remote playback");
const session_kind& kPreview = session_kind_named("preview");
const session_kind& kGroup = session_kind_named("group");

bool start(const session_kind& kind, site* device) {
    if (kind.needs_device && !device) return false;
    listener* session = now->add(role_of(kind), kind.needs_device ? device : nullptr, &kind);
    if (!session) return false;
    session->handle = start_session(*session);
    // A start that fails in a callback waits for none of its session's callbacks, like any end.
    session->over = !session->handle && !session->ends_itself && !caller;
    session->started = true;
    return session->handle != nullptr;
}

// Makes a call that ends the subject, and notes whose callbacks are over with it. The call tells
// whether it found its subject: a group that a callback ended has gone once its own last callback
// has left, and then a stop finds nothing and waits for none of its members.
void end(const void* subject, const std::function<bool()>& call) {
    const bool from_inside = caller && (caller == subject || caller->device == subject);
    if (from_inside) {
        const bool started = caller->started;
        caller->ends_itself = true;
        (void)call();
        if (started) caller->ended_on = std::this_thread::get_id();
        return;
    }
    const auto members = now->started([&](const listener& one) { return one.group == subject; });
    const auto others =
        now->started([&](const listener& one) { return &one == subject || one.device == subject; });
    const bool found = call();
    // From any callback an end waits for nobody: the callbacks that run of what it ended run on,
    // and the last of them finishes it.
    if (caller) return;
    if (found) {
        for (listener* one : members) one->over = true;
    }
    for (listener* one : others) {
        if (!one->ends_itself && !one->offered_to_a_group) one->over = true;
    }
}

void stop(listener& session) {
    end(&session, [&] { return session.kind->stop(session.handle) == 0; });
}

// QXNet refuses a login to this address.
constexpr std::string_view kRefused = "refused";

void log_in(site& device) {
    listener* login = now->add(role::login, &device);
    const bool refused = now->refusing && draw(6) == 0;
    const std::string json = R"({"ip or id": ")" + std::string(refused ? kRefused : "nvr") +
                             R"(", "user": "admin", "password": "simulated"})";
    const device_login_param param{device.handle, json.c_str(), on_other,
                                   on_other,      on_other,     login};
    end(&device, [&] {
        EXPECT_EQ(qx_device_login_ex(&param), refused ? -1 : 0);
        return true;
    });
    login->started = true;
}

void log_out(site& device) {
    end(&device, [&] {
        EXPECT_EQ(qx_device_logout(device.handle), 0);
        return true;
    });
}

// ---- Acts ----

// Where one thread of QXNet serves each connection, a call on a device waits for that device's
// callbacks: then a callback calls on its own device alone, if it has one, since two that called
// each other's devices would wait for each other inside QXNet.
site* any_device() {
    if (caller && one_thread_per_connection) return caller->device;
    const bool own = caller && caller->device && draw(4) != 0;
    return own ? caller->device : &now->sites[draw(now->busy_sites)];
}

listener* any_session() {
    if (caller && caller->handle && draw(2) == 0) return caller;
    return any_session([](const listener&) { return true; });
}

// For an act that may wait for callbacks; `subject` is null unless all such acts on it may overlap.
void waiting(const void* subject, const std::function<void()>& act) {
    if (!caller) return act();
    // A start that fails waits too, so until it has returned its callbacks keep to their device.
    const bool may_be_awaited = caller->kind && !caller->started;
    if (nested || (may_be_awaited && (!subject || subject != caller->device))) return;
    now->room.wait_for(subject, act);
}

void waiting_for(listener& session, const std::function<void()>& act) {
    if (&session == caller && session.is != role::group && !nested) return act();
    waiting(session.is == role::group ? &session : nullptr, act);
}

bool in_a(role is) {
    return caller && caller->is == is;
}

void start_any() {
    if (in_a(role::login) && draw(2) == 0) {
        start(kPreview, caller->device);
    } else {
        start(*now->kinds[draw(now->kinds.size())], any_device());
    }
}

void start_a_group() {
    // A failure would end the members.
    if (!in_a(role::playback)) waiting(nullptr, [] { start(kGroup, any_device()); });
}

void stop_any() {
    listener* session = any_session();
    if (!session || (session->is == role::group && in_a(role::playback))) return;
    if (session != caller) return waiting(nullptr, [&] { stop(*session); });
    if (!session->plays() && !nested) stop(*session);
}

void log_in_or_out() {
    site* const device = any_device();
    if (!device) return;
    if (caller && caller->device == device && (caller->plays() || in_a(role::async_request)))
        return;
    waiting(device, [&] { draw(4) == 0 ? log_out(*device) : log_in(*device); });
}

void replace_a_stream() {
    listener* session = caller && caller->plays() && caller->handle && draw(2) == 0
                            ? caller
                            : any_session([](const listener& one) { return one.plays(); });
    if (!session) return;
    const auto [control, text] = any_of<std::pair<decltype(&qx_seek_by_time), const char*>>({
        {qx_seek_by_time, "2024-05-01 04:00:00"},
        {qx_switch_stream_type, R"({"stream type": "main stream"})"},
        {qx_switch_stream_type, R"({"stream type": "sub stream"})"},
        {qx_set_play_mode, R"({"operation type": "normal"})"},
        {qx_set_play_mode, R"({"operation type": "pause"})"},
        {qx_set_play_mode, R"({"operation type": "16 times faster"})"},
    });
    waiting_for(*session, [&, control = control, text = text] { control(session->handle, text); });
}

void change_a_group() {
    listener* group = caller && caller->group ? caller->group.load() : any_session(role::group);
    listener* member = any_session(role::playback);
    if (!member || member->group) start(kRemotePlayback, any_device());
    if (!group || group->over) return start_a_group();
    if (!member || !group->started) return;
    waiting(group, [&] {
        if (draw(3) == 0) {
            qx_sync_playback_del_session(group->handle, member->handle);
            return;
        }
        member->offered_to_a_group = true;
        if (qx_sync_playback_add_session(group->handle, member->handle) == 0) member->group = group;
    });
}

void delete_a_thumbnail() {
    listener* session =
        any_session([](const listener& one) { return one.kind == &kDayThumbnails && !one.over; });
    if (!session) start(kDayThumbnails, any_device());
    if (!session || session == caller) return;
    const std::string json = R"({"index": [)" + std::to_string(session->index) + "]}";
    waiting(nullptr, [&] { qx_delete_playback_thumbnails(session->handle, json.c_str()); });
}

void control_a_session() {
    const listener* session = any_session();
    if (!session) return;
    const session_handle handle = session->handle;
    char text[64] = "{}";
    const talk_send_record audio{handle, text, sizeof text};
    int32_t valid = 0;
    qx_talk_send_record_data(&audio);
    qx_send_human_face_param(handle, text, 2);
    qx_start_record(handle, text);
    qx_set_volume(handle, 10);
    qx_draw_line(handle, 0, 0, 1, 1);
    qx_get_stream_info(handle, text, sizeof text);
    qx_request_more_frame(handle);
    qx_seek_by_key_frame_index(handle, 1);
    qx_input_local_playback_time(handle, 1);
    qx_get_decoded_frame(handle, &valid);
}

void use_a_page() {
    const site* const chosen = any_device();
    if (!chosen) return;
    const device_handle device = chosen->handle;
    const int page = any_of({429, 429, 502, 505, 511, 516, 520, 530, 570, 573});
    const auto request = [&](int type) {
        return R"({"data": "{}", "message": )" + std::to_string(page) + R"(, "type": )" +
               std::to_string(type) + "}";
    };
    std::string answer(1 << 16, '\0');
    qx_query_param(device, request(page == 429 ? 900 : 1000).c_str(), answer.data(), 1 << 16);
    if (page == 429) answer = any_of({"{}", R"({"Async": true})"});
    qx_set_param(device, request(2000).c_str(), answer.c_str());
}

void run_a_remote_test() {
    site* const chosen = any_device();
    if (!chosen) return;
    site& device = *chosen;
    const auto run = [&](uint32_t type) {
        qx_remote_test(device.handle, type, "{}", on_other, &device.requests);
    };
    run(any_of({301, 302, 425}));
    if (draw(4) == 0) waiting(nullptr, [&] { run(412); });
}

void ask_a_device() {
    site* const chosen = any_device();
    if (!chosen) return;
    site& device = *chosen;
    const async_query_record query{1, "{}", 2, on_async_reply, &device.async_requests, 1};
    const async_json_handle request = qx_start_async_query_json(device.handle, &query);
    std::string text(8192, '\0');
    qx_get_login_rsp(device.handle, text.data(), 8192);
    qx_has_ability(device.handle, R"({"term": "ptz"})");
    qx_ptz_control(device.handle, R"({"ptz type": "call cruise"})");
    if (!caller) qx_stop_async_json(device.handle, request);
}

void search_for_devices() {
    waiting(nullptr, [] {
        listener* found = now->add(role::request, nullptr);
        const device_search_handle search = qx_start_search_device("{}", on_other, found);
        dawdle();
        qx_stop_search_device(search);
        found->over = true;
    });
}

constexpr void (*kActs[])() = {
    stop_any,       stop_any,          log_in_or_out,      log_in_or_out,
    log_in_or_out,  replace_a_stream,  replace_a_stream,   start_a_group,
    change_a_group, change_a_group,    delete_a_thumbnail, control_a_session,
    use_a_page,     run_a_remote_test, ask_a_device,       search_for_devices};

void take_a_step() {
    now->acts[draw(now->acts.size())]();
    ++progress;
}

// ---- The stand-ins' side ----

template <class Result = void, class... Args>
void send_if_open(const call& start, size_t callback, size_t user, Args... args);

constexpr uint8_t kBlank[2220] = {};

// Messages that QXNet sends while the login is still in its start.
void send_a_burst(const call& login) {
    const auto burst = [login, count = 1 + draw(64)] {
        for (size_t i = 0; i < count; ++i) {
            send_if_open(login, 64, 48, any_of<uint16_t>({251, 610, 611}),
                         static_cast<const void*>(kBlank), uint32_t{sizeof kBlank});
        }
    };
    const std::lock_guard lock(now->mutex);
    now->bursts.push_back(std::async(std::launch::async, burst));
}

void observe(call& made) {
    const bool is_login = made.name == "QXNetConnectionStartV1";
    if (is_login && made.text_at(0) == kRefused) {
        made.result = 0;
        return;
    }
    if (now->refusing && made.name.starts_with("QXNetStart") && draw(12) == 0) {
        made.result = 0;
        return;
    }
    if (is_login && draw(2) == 0) send_a_burst(made);
    for (const char* source : {"QXNetConnectionStartV1", "QXNetStartPreviewV1",
                               "QXNetStartRecordPlayV2", "QXPlaySetCallbackMessageEx"}) {
        if (made.name != source) continue;
        const std::lock_guard lock(now->mutex);
        now->sources.push_back(made);
    }
    dawdle();
}

template <class Result, class... Args>
void send_if_open(const call& start, size_t callback, size_t user, Args... args) {
    standin::QXNetStandIn()->send(start.handle, [&] {
        start.field<Result (*)(Args..., void*)>(callback)(args..., start.field<void*>(user));
    });
}

// Beside what the simulation sends, which comes one at a time for each handle.
void send_anything() {
    std::unique_lock lock(now->mutex);
    const call source =
        now->sources
            .rbegin()[static_cast<ptrdiff_t>(draw(std::min<size_t>(now->sources.size(), 24)))];
    lock.unlock();

    const void* const data = kBlank;
    const uint32_t length = sizeof kBlank;
    const bool status = draw(2) == 0;
    if (source.name == "QXNetConnectionStartV1") {
        const void* const no_payload = nullptr;
        status ? send_if_open(source, 120, 48, any_of<uint32_t>({2, 101, 102}), no_payload)
               : send_if_open(source, 64, 48, any_of<uint16_t>({251, 610, 611}), data, length);
    } else if (source.name == "QXNetStartPreviewV1") {
        status ? send_if_open(source, 48, 24, uint32_t{209})
               : send_if_open(source, 16, 24, data, length);
    } else if (source.name == "QXNetStartRecordPlayV2") {
        status ? send_if_open(source, 32, 40, int32_t{324})
               : send_if_open<int32_t>(source, 24, 40, data, length);
    } else {
        // 1 asks for more frames, and 33 ends the play.
        const auto code = any_of<uint32_t>({1, 1, 11, 21, 35, 40, 40, 33});
        standin::QXPlayStandIn()->send(source.args[0], [&] {
            source.arg<void (*)(uint32_t, void*)>(1)(code, source.arg<void*>(2));
        });
    }
}

// ---- A round ----

void wait_until(const std::function<bool()>& condition) {
    while (!condition()) std::this_thread::sleep_for(1ms);
}

// While the callbacks only listen, every kind must start: the rest of the round may fail any.
void open_round() {
    for (site& device : now->sites) {
        const cms_callback_record management{on_other, &device.requests};
        qx_cms_register_callback(device.handle, &management);
        log_in(device);
    }
    site& device = now->sites[0];
    for (const session_kind& kind : session_kinds()) {
        ASSERT_TRUE(start(kind, &device)) << kind.name;
        wait_until([&] { return device.index != 0; });
    }
}

void play_round() {
    // A group is started by the acts that find it members.
    std::vector<const session_kind*> alone;
    for (const session_kind& kind : session_kinds()) {
        if (kind.family != session_family::group) alone.push_back(&kind);
    }
    now->acts = {start_any};
    for (int i = 0; i < 5; ++i) {
        now->acts.push_back(kActs[draw(std::size(kActs))]);
        now->kinds.push_back(alone[draw(alone.size())]);
    }
    now->steps_of_callbacks = kStepsOfCallbacks;
    now->refusing = true;
    std::atomic<int> applications = kThreads;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            for (int step = 0; step < kStepsOfAThread; ++step) take_a_step();
            --applications;
        });
        threads.emplace_back([&] {
            while (applications > 0) send_anything();
        });
    }
    for (std::thread& thread : threads) thread.join();
}

// Callbacks still come, but no call may be using a device when it is destroyed.
void close_round() {
    now->steps_of_callbacks = 0;
    now->refusing = false;
    wait_until([] { return now->acting_callbacks == 0; });
    std::unique_lock lock(now->mutex);
    const auto bursts = std::exchange(now->bursts, {});
    lock.unlock();
    for (const std::future<void>& burst : bursts) burst.wait();
    for (site& device : now->sites) {
        end(&device, [&] {
            qx_destroy_device(device.handle);
            return true;
        });
        for (listener* one : {&device.requests, &device.async_requests})
            one->over = !one->ends_itself;
    }
    for (listener* one :
         now->started([](const listener& any) { return any.handle && !any.device; })) {
        stop(*one);
    }
}

void run_rounds(const standin::model& chosen) {
    const temporary_directory directory;
    std::ofstream(directory / "file") << "a recording";
    const auto stand_ins = {standin::QXNetStandIn(), standin::QXPlayStandIn()};
    const auto deadline = std::chrono::steady_clock::now() + kLastRoundBegins;
    one_thread_per_connection = chosen.callbacks_on == standin::model::threads::per_connection;

    for (int round = 0; round < kRounds && !testing::Test::HasFailure(); ++round) {
        standin::QXNetStandIn()->choose(chosen);
        ASSERT_EQ(qx_sdk_wrapper_init(nullptr), 0);
        round_state state(directory.path());
        now = &state;
        for (auto* library : stand_ins) library->observe(observe);
        open_round();
        play_round();
        close_round();
        EXPECT_EQ(qx_sdk_wrapper_uninit(), 0);
        for (auto* library : stand_ins) {
            library->observe(nullptr);
            EXPECT_THAT(library->open_handles(), IsEmpty());
            EXPECT_THAT(library->take_misuses(), IsEmpty());
        }
        if (std::chrono::steady_clock::now() > deadline) break;
    }
}

class Interleaving : public testing::TestWithParam<named_model> {};

TEST_P(Interleaving, NothingRacesHangsLeaksOrComesAfterItsEnd) {
    const int seed = testing::UnitTest::GetInstance()->random_seed();
    std::printf("--gtest_random_seed=%d\n", seed);
    next_seed = static_cast<uint32_t>(seed) << 15;

    auto rounds = std::async(std::launch::async, run_rounds, GetParam().chosen);
    // Counted in looks, so that a machine that was suspended is not taken for a deadlock.
    auto still = 0s;
    for (uint64_t seen = 0; rounds.wait_for(1s) != std::future_status::ready;) {
        const uint64_t steps = progress;
        still = std::exchange(seen, steps) == steps ? still + 1s : 0s;
        if (still < kStandstill) continue;
        ADD_FAILURE() << "deadlock";
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);  // The threads cannot be joined.
    }
    rounds.get();
    standin::QXNetStandIn()->choose({});
}

INSTANTIATE_TEST_SUITE_P(Models, Interleaving, testing::ValuesIn(kAllModels), model_name);

}  // namespace
}  // namespace test
