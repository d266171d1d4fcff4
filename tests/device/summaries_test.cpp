#include <set>
#include <thread>

#include "support/device_test.h"

namespace test {
namespace {

const texts kKinds = {"hdd",       "record",   "io",       "motion",   "lens cover", "lcd",
                      "sod",       "pid",      "smart",    "pir",      "smart lcd",  "smart sod",
                      "smart pid", "smart pd", "smart fd", "smart cc", "vt",         "sound",
                      "pvd",       "cd",       "qd",       "lpd",      "rsd",        "ad"};

// The first alarm summary of a login: every kind of every channel, 0 unless `levels` has it.
std::string first_summary(const std::string& levels) {
    Json::Value list = parsed(levels);
    for (Json::Value& channel : list) {
        for (const std::string& kind : kKinds) channel[kind] = channel.get(kind, 0);
    }
    return compact(list);
}

texts alarm_summaries(const std::string& changes, const std::string& more_members = "") {
    if (changes.empty()) return {};
    return {"QXSDKAlarmStatus " + styled(changes),
            "QXSDKAlarmStatusEx " + styled(R"({"alarm_list": )" + changes + more_members + "}")};
}

template <class T>
std::string online_list(const std::vector<T>& states) {
    Json::Value list;
    for (const T state : states) list.append({})["online"] = state;
    return styled(compact(list));
}

std::string online(const std::vector<bool>& states) {
    return "QXSDKChannelStatus " + online_list(states);
}

std::string online_ex(const std::vector<int>& states) {
    return "QXSDKChannelStatusEx " + online_list(states);
}

template <class Payload>
texts summaries(test_device& device, uint16_t code, const Payload& payload) {
    device.send_message(code, payload);
    texts all = device.messages.take();
    std::erase_if(all, [](const std::string& text) { return !text.starts_with("QXSDK"); });
    return all;
}

wire report(uint32_t channel, uint32_t status, uint32_t causes = 0) {
    return wire(616).u32(0, channel).u32(4, status).u32(100, causes);
}

wire record_status(uint32_t type, uint32_t status) {
    return wire(32).u32(0, type).u8(16, status);
}

wire cameras(const std::vector<std::tuple<int, int, bool>>& states) {
    std::vector<wire> records;
    for (const auto& [state, video_loss, wireless] : states) {
        records.push_back(
            wire(312).u32(0, 312).u8(36, state).u8(41, video_loss).u32(52, wireless << 25));
    }
    return joined(records);
}

std::string channel_alarms(const std::string& items) {
    return R"({"data": {"alarm_list": [null, {}, {"channel_alarm": [)" + items + "]}]}}";
}

const std::string kChannelList = R"({"data": {"channel_param": {"items": [
    {"channel": "CH1", "connect_status": "Online"},
    {"channel": "twenty characters 20", "connect_status": "Sleep"},
    {"channel": "CH3", "connect_status": "Offline"}]}}})";

class Summaries : public device_test {
protected:
    struct step {
        uint16_t code;
        wire payload;
        std::string changes;  // empty when no summary is due
    };

    // A device whose first summary is behind it, with no alarm raised.
    test_device& quiet(unsigned type, unsigned channels, uint32_t login = 101) {
        test_device& device =
            logged_in(device_info(type, channels).u8(247, 1 << 2).u32(416, 1 << 18), login);
        device.send_message(65501, kChannelList);
        summaries(device, 207, wire(20));
        return device;
    }

    static void expect_alarms(test_device& device, const std::vector<step>& steps) {
        for (const step& each : steps) {
            EXPECT_EQ(summaries(device, each.code, each.payload), alarm_summaries(each.changes))
                << "step " << &each - steps.data();
        }
    }

    static void expect_json_alarms(test_device& device,
                                   const std::vector<std::pair<std::string, std::string>>& steps) {
        for (const auto& [items, changes] : steps) {
            EXPECT_EQ(summaries(device, 65502, channel_alarms(items)), alarm_summaries(changes))
                << items;
        }
    }
};

TEST_F(Summaries, AnAlarmBelongsToTheLowestChannelItNames) {
    const std::pair<uint16_t, std::string> kinds[] = {
        {187, "pir"}, {191, "motion"}, {192, "io"},  {207, "lens cover"},
        {215, "lcd"}, {216, "sod"},    {218, "pid"}, {251, "smart"}};
    test_device& dvr = quiet(4, 3);
    for (const auto& [code, kind] : kinds) {
        const auto level = [key = kind](int value) {
            return "{\"" + key + "\": " + std::to_string(value) + "}";
        };
        expect_alarms(dvr, {{code, report(0x26, 1), "[null, " + level(1) + ", null]"},
                            {code, report(0x02, 1), "[null, null, null]"},
                            {code, report(0x08, 1), "[" + level(1) + ", null, null]"},
                            {code, report(0x02, 3), "[null, " + level(0) + ", null]"}});
    }
    expect_alarms(dvr, {{272, report(1, 1)}, {285, report(1, 1)}});
    expect_alarms(quiet(3, 1), {{187, report(1, 1)},
                                {191, report(1, 1)},
                                {192, report(1, 1)},
                                {212, record_status(0, 1)},
                                {215, report(1, 1), R"([{"lcd": 1}])"}});
    expect_alarms(quiet(6, 1), {{215, report(1, 1)}});

    const texts wide = summaries(quiet(4, 40), 191, report(0, 1));
    EXPECT_THAT(wide.at(0), testing::StartsWith("QXSDKAlarmStatus [\n\t{\n\t\t\"motion\" : 1"));
}

TEST_F(Summaries, ASmartAlarmListsItsCauses) {
    expect_alarms(quiet(4, 1),
                  {{251, report(1, 1, 0x28), R"([{"smart": 1, "smart lcd": 1, "smart sod": 1}])"},
                   {251, report(1, 1, 0x60), R"([{"smart lcd": 0, "smart pid": 1}])"},
                   {251, report(1, 0, 0x80).u8(96, 1)},
                   {207, wire(20), R"([{"smart sod": 0, "smart pid": 0, "smart pd": 1}])"},
                   {251, report(1, 1, 0x100), R"([{"smart pd": 0, "smart fd": 1}])"},
                   {251, report(1, 0, 0x200), R"([{"smart": 0, "smart fd": 0}])"}});
    for (const unsigned type : {3, 6}) {
        expect_alarms(
            quiet(type, 3),
            {{251, report(3, 7, 0), R"([{"smart": 1}, {"smart": 1}, null])"},
             {251, report(5, 4, 0x200), R"([{"smart": 0}, null, {"smart": 1, "smart cc": 1}])"},
             {251, report(8, 8, 0x200)}});
    }
}

TEST_F(Summaries, AHealthyDiskHasItsOwnCodeOnADvr) {
    for (const auto& [type, healthy] : {std::pair{4, 2}, {3, 1}, {0, 1}}) {
        expect_alarms(quiet(type, 2), {{213, wire(44).u8(0, 3 - healthy), R"([{"hdd": 2}, null])"},
                                       {213, wire(44).u8(0, healthy), R"([{"hdd": 0}, null])"}});
    }
}

TEST_F(Summaries, WhileAnAlarmRecordsOnlyTheRecordStatusEndsIt) {
    const struct {
        std::string kind;
        uint16_t alarm;
        uint32_t begin, end;
    } cases[] = {{"motion", 191, 2, 5}, {"io", 192, 3, 6}, {"pir", 187, 15, 16}};
    for (const auto& c : cases) {
        const std::string is = "[{\"" + c.kind + "\": ";
        expect_alarms(quiet(4, 1), {{212, record_status(c.begin, 1), is + "2}]"},
                                    {c.alarm, report(1, 0)},
                                    {212, record_status(c.end, 1), "[null]"},
                                    {c.alarm, report(1, 1)},
                                    {212, record_status(c.end, 0), is + "0}]"},
                                    {c.alarm, report(1, 1), is + "1}]"}});
    }
    test_device& dvr = quiet(4, 1);
    expect_alarms(dvr, {{212, record_status(0, 1), R"([{"record": 2}])"},
                        {212, record_status(2, 0), R"([{"record": 0}])"},
                        {212, record_status(3, 0), "[null]"},
                        {212, record_status(0, 2), "[null]"},
                        {212, record_status(13, 0), R"([{"smart": 2}])"},
                        {212, record_status(14, 1), "[null]"},
                        {212, record_status(14, 0), R"([{"smart": 0}])"},
                        {212, record_status(15, 0), R"([{"pir": 2}])"}});

    dvr.send_status(101);
    dvr.messages.take();
    expect_alarms(dvr, {{187, report(1, 1), first_summary(R"([{"pir": 1}])")}});
}

TEST_F(Summaries, TheAllStatusReportSaysWhyEachChannelRecords) {
    // By code: Record, Motion, Io, Smart, Pir.
    const texts reasons = {"",    "r",  "",   "m",   "i",  "mi",  "s",   "p",    "mp", "ip",
                           "mip", "is", "ms", "mis", "sp", "msp", "isp", "misp", "s",  ""};
    const std::map<char, std::string> kinds = {
        {'r', "record"}, {'m', "motion"}, {'i', "io"}, {'s', "smart"}, {'p', "pir"}};
    wire all = wire(2220).u8(36, 1);
    Json::Value begun(Json::arrayValue);
    Json::Value ended(Json::arrayValue);
    for (Json::ArrayIndex channel = 0; channel < 255; ++channel) {
        all.u8(channel < 32 ? 300 + channel : 448 + channel - 32, channel % 20);
        begun[channel] = ended[channel] = Json::nullValue;
        for (const char letter : reasons[channel % 20]) {
            begun[channel][kinds.at(letter)] = 2;
            ended[channel][kinds.at(letter)] = 0;
        }
    }
    expect_alarms(quiet(3, 255),
                  {{610, all, compact(begun)}, {610, wire(2220).u8(36, 1), compact(ended)}});
    expect_alarms(logged_in(device_info(3, 1).u32(416, ~(1U << 18))), {{610, all}});
}

TEST_F(Summaries, TheAllStatusReportSaysWhichAlarmsAreRaised) {
    const std::tuple<const char*, size_t, size_t> words[] = {
        {"motion", 20, 384}, {"io", 28, 416}, {"pir", 1412, 704}, {"smart", 344, 348}};
    for (const auto& [kind, first, further] : words) {
        Json::Value raised;
        for (int channel = 0; channel < 70; ++channel) raised.append({});
        for (const int channel : {31, 32, 65}) raised[channel][kind] = 1;
        const wire all =
            wire(2220).u8(36, 1).u32(first, 1U << 31).u32(further, 1).u32(further + 4, 2);
        expect_alarms(quiet(6, 70), {{610, all, compact(raised)}});
    }

    const wire both = wire(2220).u8(300, 17).u32(20, 1).u32(28, 1).u32(1412, 1).u32(344, 1);
    expect_alarms(
        quiet(0, 2),
        {{610, both, R"([{"hdd": 2, "motion": 1, "io": 1, "pir": 2, "smart": 2}, null])"},
         {610, wire(both).u32(372, 8), R"([{"smart lcd": 2}, {"smart": 1, "smart lcd": 1}])"},
         {610, both, R"([{"smart lcd": 0}, {"smart": 0}])"}});
}

TEST_F(Summaries, ARecorderSaysWhichCamerasAreOnline) {
    const wire states = cameras({{2, 2, false},
                                 {2, 0, false},
                                 {2, 1, false},
                                 {3, 0, false},
                                 {6, 0, false},
                                 {1, 0, false},
                                 {2, 0, true},
                                 {3, 0, true},
                                 {6, 0, true},
                                 {1, 0, true}});
    const std::string connected = online({1, 1, 0, 0, 0, 0, 1, 0, 0, 0});
    for (const unsigned type : {3, 6}) {
        EXPECT_THAT(summaries(logged_in(device_info(type, 10).u8(245, 2)), 611, states),
                    ElementsAre(connected, online_ex({0, 1, 1, 1, 1, 0, 0, 3, 3, 0})));
        EXPECT_THAT(take_log(), ElementsAre("[cam] ===channel_status:{0111100330}\n"));
    }
    EXPECT_THAT(summaries(logged_in(device_info(4, 10)), 611, states), ElementsAre(connected));
}

TEST_F(Summaries, OneCameraComesAndGoes) {
    for (const unsigned long_form : {0, 1}) {
        test_device& nvr = logged_in(device_info(3, 2).u8(247, long_form << 2));
        EXPECT_THAT(summaries(nvr, 190, report(1, 3)), ElementsAre(online_ex({0, 1})));
        summaries(nvr, 611, cameras({{2, 0, false}, {0, 0, true}}));
        EXPECT_THAT(summaries(nvr, 190, report(1, 3)), ElementsAre(online_ex({1, 3})));
        EXPECT_THAT(summaries(nvr, 190, report(0, 1)), ElementsAre(online_ex({0, 3})));
        EXPECT_THAT(summaries(nvr, 190, report(255, 2)), ElementsAre(online_ex({0, 3})));
        for (const wire& nothing : {report(256, 2), report(~0U, 2), report(1, ~0U)}) {
            EXPECT_THAT(summaries(nvr, 190, nothing), IsEmpty());
        }
    }
    for (const auto& [type, state] : {std::pair{0, 1}, {4, 1}, {5, 0}}) {
        EXPECT_THAT(summaries(quiet(type, 1), 190, report(0, 0)), ElementsAre(online_ex({state})))
            << type;
    }
    EXPECT_THAT(summaries(quiet(3, 0), 190, report(0, 2)), IsEmpty());
    EXPECT_THAT(take_log(), ElementsAre("[cam] ===channel_status:{}\n"));
}

TEST_F(Summaries, ALostVideoTakesAnAnalogChannelOffline) {
    test_device& hybrid = logged_in(device_info(6, 3).u8(245, 2).u8(247, 1 << 2));
    summaries(hybrid, 611, cameras({{2, 0, false}, {2, 1, false}, {2, 0, false}}));
    EXPECT_THAT(summaries(hybrid, 189, report(3, 1)),
                ElementsAre(online({0, 1, 1}), online_ex({0, 1, 1})));
    EXPECT_THAT(summaries(hybrid, 189, report(4, 4)), ElementsAre(online({0, 1, 0})));
    for (const uint32_t channel : {0, 1, 2}) {
        EXPECT_THAT(summaries(hybrid, 190, report(channel, 2)), ElementsAre(online_ex({0, 1, 1})));
    }
}

TEST_F(Summaries, AJsonDeviceNamesItsChannels) {
    test_device& device = quiet(3, 3, 151);
    const std::pair<std::string, std::vector<int>> steps[] = {
        {R"({"channel": "CH3", "camera_connect_status": {"connect_status": "Offline"}})",
         {1, 3, 0}},
        {R"({"camera_connect_status": {"connect_status": "NotConfigured"}})", {-1, 3, 0}},
        {R"({"channel": "twenty characte", "videoloss": true}, {"channel": "CH3", "videoloss": false})",
         {-1, 0, 1}},
        {R"({"videoloss": false, "camera_connect_status": {"connect_status": "Sleep"}})",
         {1, 0, 1}},
    };
    for (const auto& [items, states] : steps) {
        EXPECT_THAT(summaries(device, 65502, channel_alarms(items)),
                    ElementsAre(online_ex(states)));
    }
    EXPECT_THAT(take_log(), testing::Contains("[cam] ===channel_status:{-130}\n"));

    std::string too_many;
    for (int i = 0; i < 256; ++i) too_many += "{},";
    expect_json_alarms(
        device,
        {{R"({"channel": "twenty characters 20", "videoloss": true, "record_flag": {}})", ""},
         {R"({"videoloss": [], "record_flag": 1, "alarm_state": {}, "int_alarm": [], "camera_connect_status": "Online"}, 7)",
          ""},
         {too_many + R"({"videoloss": true})", ""}});
}

TEST_F(Summaries, AJsonDeviceFlagsWhatRecords) {
    const std::pair<std::string, std::string> letters[] = {{"m", "motion"}, {"i", "io"},
                                                           {"p", "pir"},    {"s", "smart"},
                                                           {"h", "hdd"},    {"c", "lens cover"}};
    test_device& device = quiet(0, 1, 152);
    for (const auto& [letter, kind] : letters) {
        const std::string flag = R"({"record_flag": {")" + letter + "\": ";
        const std::string is = "[{\"" + kind + "\": ";
        expect_json_alarms(device, {{flag + R"("R"}})", is + "2}]"},
                                    {flag + R"("r"}})", is + "1}]"},
                                    {R"({"record_flag": {"r": ""}})", is + R"(0, "record": 2}])"},
                                    {R"({"record_flag": {}})", R"([{"record": 0}])"}});
    }
}

TEST_F(Summaries, AJsonDeviceNamesItsSmartAlarms) {
    const std::pair<std::string, std::string> subtypes[] = {
        {"video_tamper", "vt"}, {"sod", "smart sod"}, {"lcd", "smart lcd"}, {"pid", "smart pid"},
        {"pd", "smart pd"},     {"fd", "smart fd"},   {"sound", "sound"},   {"pd_vd", "pvd"},
        {"cc", "smart cc"},     {"cd", "cd"},         {"qd", "qd"},         {"lpd", "lpd"},
        {"rsd", "rsd"},         {"ad", "ad"}};
    const std::set<std::string> states_only = {"cd", "qd", "lpd", "rsd", "ad"};
    for (const auto& [word, kind] : subtypes) {
        const std::string subtype = R"("int_subtype": ")" + word + "\"";
        const std::string raise = R"({"int_alarm": {"alarm_val": true, )" + subtype + "}}";
        const std::string on = "[{\"" + kind + "\": 1}]";
        const std::string off = "[{\"" + kind + "\": 0}]";
        test_device& device = quiet(0, 1, 152);
        summaries(device, 207, report(1, 1));  // no business of the lists below
        expect_json_alarms(device, {{R"({"alarm_state": [{}, {)" + subtype + "}]}", on},
                                    {R"({"alarm_state": [{"int_subtype": "avd"}]})", off}});
        if (states_only.contains(word)) {
            expect_json_alarms(device, {{raise, "[null]"}});
        } else {
            expect_json_alarms(
                device, {{raise, on},
                         {R"({"int_alarm": {)" + subtype + "}}", off},
                         {raise, on},
                         {R"({"int_alarm": {}})", kind.starts_with("smart") ? off : "[null]"}});
        }
    }
}

TEST_F(Summaries, AJsonDevicesErrorBringsItsDiskAlarmAlong) {
    test_device& device = quiet(0, 2, 151);
    const std::string error = R"("error_code": "7", "reason": "full", "type": "disk")";
    const std::pair<std::string, std::string> steps[] = {
        {R"({"hdd": {"hdd_alarm_type": "Full"}})", R"([{"hdd": 2}, null])"},
        {R"({"hdd": {"hdd_alarm_type": "OK"}}, null, {})", R"([{"hdd": 0}, null])"},
        {R"({"fan": 1})", R"([{"hdd": 2}, null])"}};
    for (const auto& [alarms, changes] : steps) {
        const std::string disk =
            R"({"data": {"reason": "alone", "alarm_list": [{"system_alarm": [)" + alarms + "]}]}}";
        EXPECT_THAT(summaries(device, 65502, disk), IsEmpty());
        EXPECT_EQ(summaries(device, 65502, R"({"data": {)" + error + "}}"),
                  alarm_summaries(changes, ", " + error));
    }
    EXPECT_THAT(summaries(quiet(0, 0, 151), 65502, channel_alarms(R"({"record_flag": {}})")),
                IsEmpty());
}

TEST_F(Summaries, ACallbackMayWaitForAnotherThreadThatAsksTheDevice) {
    test_device& hybrid = quiet(6, 1);
    hybrid.messages.reaction = [&](const std::string&) {
        std::thread([&] { EXPECT_EQ(qx_get_channel_number(hybrid.handle), 1); }).join();
    };
    EXPECT_EQ(summaries(hybrid, 611, cameras({{2, 0, false}})).size(), 2U);
    EXPECT_EQ(summaries(hybrid, 251, report(1, 1)).size(), 2U);
    EXPECT_EQ(summaries(hybrid, 65502, channel_alarms(R"({"videoloss": true, "record_flag": {}})"))
                  .size(),
              3U);
}

TEST_F(Summaries, NoneFollowsALogoutFromTheCallback) {
    test_device& dvr = quiet(4, 1);
    dvr.raw.take();
    dvr.messages.reaction = [&](const std::string& text) {
        if (text.starts_with("QXSDK")) qx_device_logout(dvr.handle);
    };
    EXPECT_THAT(summaries(dvr, 191, report(1, 1)),
                ElementsAre(alarm_summaries(R"([{"motion": 1}])")[0]));
    EXPECT_THAT(dvr.raw.take(), IsEmpty());
}

// For the sanitizers: the device's size changes under messages and questions.
TEST_F(Summaries, MessagesMayRaceARenewedLogin) {
    test_device& hybrid = quiet(6, 40);
    std::atomic<unsigned> logins = 0;
    on("QXNetGetDevInfo", [&](call& made) {
        const wire info = device_info(6, ++logins % 2 == 0 ? 40 : 1).u32(416, 1 << 18);
        std::memcpy(made.arg<void*>(1), info.data(), info.size());
        made.result = 1;
    });
    const std::function<void()> racers[] = {
        [&] { hybrid.send_status(101); },
        [&] {
            for (const uint16_t code : std::vector<uint16_t>{189, 251, 610, 611}) {
                hybrid.send_message(code, wire(2220, 1));
            }
        },
        [&] {
            hybrid.send_message(65501, kChannelList);
            hybrid.send_message(65502, channel_alarms(R"({"channel": "CH3", "record_flag": {}})"));
        },
        [&] { qx_has_ability(hybrid.handle, R"({"term": "ptz", "channel": 39})"); }};
    std::vector<std::thread> threads;
    for (const auto& racer : racers) {
        threads.emplace_back([&racer] {
            for (int i = 0; i < 20; ++i) racer();
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(hybrid.statuses.take(), texts(20, status("success")));
}

// One device from its login to its logout, with every text in the order of its arrival.
class Story : public device_test {
protected:
    void log_in(const wire& info, uint32_t login) {
        device = &new_device();
        device->statuses.reaction = [this](const std::string& text) { device->messages.add(text); };
        start_login(*device, info);
        device->send_status(0);
        device->send_status(login);
    }

    // The long documents of reports have tests of their own.
    void expect_story(const std::vector<texts>& chapters) {
        EXPECT_EQ(qx_device_logout(device->handle), 0);
        texts told = device->messages.take();
        for (std::string& text : told) {
            if (text.find("StatusReq ") != std::string::npos) text.resize(text.find(' '));
        }
        texts expected = {status("connecting"), status("success")};
        for (const texts& chapter : chapters) {
            expected.insert(expected.end(), chapter.begin(), chapter.end());
        }
        EXPECT_EQ(told, expected);
    }

    test_device* device = nullptr;
};

TEST_F(Story, OfACamera) {
    log_in(device_info(0, 1), 101);
    device->send_message(207, wire(20).u32(0, 1).u32(4, 1).time(8, 2024, 3, 7, 9, 5, 0));
    expect_story(
        {{online({true}), online_ex({1}),
          "MsgVideoHideAlarm {\n\t\"AlarmTime\" : \"2024-03-07-09-05-00\",\n\t\"Channel\" : 1,"
          "\n\t\"RecState\" : 0,\n\t\"Status\" : 1\n}"},
         alarm_summaries(first_summary(R"([{"lens cover": 1}])"))});
}

TEST_F(Story, OfARecorder) {
    const std::string alarm = "MsgAlarmIntManage " + styled(R"({"Channel": 2, "Status": -1,
        "AlarmTime": "0000-00-00-00-00-00", "ProtocolType": 0, "Abilities": 0, "AbilitiesEx": 0,
        "AlarmType": 8, "IPCDevTypeFlag": 0, "MsgValidFlagIPCWeb": 0})");
    for (const unsigned type : {3, 6}) {
        log_in(device_info(type, 2).u32(416, 1 << 18), 101);
        device->send_message(611, cameras({{0, 0, false}, {2, 0, false}}));
        device->send_message(610, wire(2220).u8(36, 1).u8(301, 1));
        device->send_message(251, report(2, ~0U, 8));
        expect_story({{"MsgRemoteCHStatusReq", online({false, true}), online_ex({0, 1}),
                       "MsgDevAllStatusReq"},
                      alarm_summaries(first_summary(R"([{}, {"record": 2}])")),
                      {alarm},
                      alarm_summaries(R"([null, {"smart": 1, "smart lcd": 1}])")});
    }
}

TEST_F(Story, OfADigitalRecorder) {
    log_in(device_info(4, 2).u32(416, 1 << 18), 101);
    device->send_message(610, wire(2220).u8(36, 1));
    device->send_message(191, wire(36).u32(0, 2).u32(4, 1).time(8, 2024, 3, 7, 9, 5, 0));
    device->send_message(212, wire(32).u32(0, 2).u8(16, 1));
    device->send_message(191, wire(36).u32(0, 1).u32(4, 0));
    expect_story({{online({true, true}), online_ex({1, 1}), "MsgDevAllStatusReq"},
                  alarm_summaries(first_summary("[{}, {}]")),
                  {"MsgMotionAlarm " + styled(R"({"Channel": 2, "Status": 1,
                       "AlarmTime": "2024-03-07-09-05-00", "ProtocolType": 0, "Abilities": 0,
                       "AbilitiesEx": 0, "AlarmType": 0, "IPCDevTypeFlag": 0,
                       "MsgValidFlagIPCWeb": 0})")},
                  alarm_summaries(R"([null, {"motion": 1}])"),
                  {"MsgRecordStatusReport " + styled(R"({"Type": 2,
                       "AlarmTime": "0000-00-00-00-00-00", "ChannelNum": 0, "RecordStatus": 1,
                       "AllChanRecState": 0})")},
                  alarm_summaries(R"([{"motion": 2}, null])"),
                  // While the motion records, the alarm's own end is not the end.
                  {"MsgMotionAlarm " + styled(R"({"Channel": 1, "Status": 0,
                       "AlarmTime": "0000-00-00-00-00-00", "ProtocolType": 0, "Abilities": 0,
                       "AbilitiesEx": 0, "AlarmType": 0, "IPCDevTypeFlag": 0,
                       "MsgValidFlagIPCWeb": 0})")}});
}

TEST_F(Story, OfAJsonDevice) {
    log_in(device_info(3, 3), 152);
    device->send_message(65501, kChannelList);
    device->send_message(65502, channel_alarms(R"({"channel": "CH3", "record_flag": {"m": "R"},
        "camera_connect_status": {"connect_status": "Online"}})"));
    expect_story(
        {{online_ex({1, 3, 1})}, alarm_summaries(first_summary(R"([{}, {}, {"motion": 2}])"))});
}

}  // namespace
}  // namespace test
