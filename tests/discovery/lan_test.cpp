// LAN jobs against real datagrams. The test's own thread plays the devices.
#include "support/lan.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "common/barrier.h"
#include "support/hostile_json.h"
#include "support/library_test.h"

namespace test {
namespace {

using testing::ElementsAreArray;

// A round that the test answers and then ends with a stop, and one that has to run out.
constexpr int kUntilStopped = 10000;
constexpr int kRunsOut = 1500;

const std::string kParseError = R"({"msg":"parse json error"})";

std::string found(const std::string& info) {
    return pb::bytes(2, pb::bytes(1, info));
}

std::string found_at(const std::string& mac, const std::string& ip) {
    return found(pb::bytes(4, mac) + pb::bytes(14, ip));
}

std::string activated(int64_t result) {
    return pb::bytes(3, pb::number(1, result));
}

std::string updated(int64_t result, const std::string& challenge = "") {
    return pb::bytes(4, pb::number(1, result) + pb::bytes(2, challenge));
}

// A device's entry in the list of an activation or update.
Json::Value entry(const lan_device& device, const std::string& members = "{}") {
    Json::Value value = parsed(members);
    value["id"] = to_base64(device.id());
    if (!value.isMember("key")) value["key"] = to_base64(device.key_form());
    return value;
}

Json::Value update_entry(const lan_device& device, const std::string& info = "{}",
                         const std::string& password = "right") {
    Json::Value value = entry(device, R"({"username": "admin"})");
    value["password"] = password;
    value["info"] = info;
    return value;
}

std::string input(const std::vector<Json::Value>& devices, int timeout, int delay = 0) {
    Json::Value data;
    for (const auto& device : devices) data["device"].append(device);
    Json::Value value;
    value["data"] = compact(data);
    value["timeout"] = timeout;
    value["delay"] = delay;
    return compact(value);
}

std::string result(const lan_device& device, const std::string& word) {
    return "{\n\t\"dev id\" : \"" + to_base64(device.id()) + "\",\n\t\"result\" : \"" + word +
           "\"\n}";
}

// The plaintext of an update.
std::string update_request(const std::string& challenge, const std::string& info = "",
                           const std::string& changed = "") {
    return pb::bytes(2, pb::bytes(1, "admin") + pb::bytes(2, sha256("right" + challenge)) +
                            (challenge.empty() ? "" : pb::bytes(3, challenge)) +
                            pb::bytes(4, info) + (changed.empty() ? "" : pb::bytes(5, changed)));
}

// Changes a kernel setting for a while. It is the private network's own.
// Wine finds the same path on its drive Z:, which is the current one.
class net_setting {
public:
    net_setting(const std::string& name, const char* value) : path_("/proc/sys/net/" + name) {
        std::getline(std::ifstream(path_), before_);
        std::ofstream(path_) << value;
    }
    ~net_setting() { std::ofstream(path_) << before_; }

private:
    std::string path_;
    std::string before_;
};

class Lan : public testing::Test {
protected:
    using start_function = multi_job_handle (*)(const char*, json_callback, void*);

    void SetUp() override {
        if (!private_lan::is_available()) {
            const char* ci = std::getenv("CI");
            ASSERT_STRNE(ci, "true") << "run this through scripts/private-lan";
            GTEST_SKIP() << "run this through scripts/private-lan";
        }
        lan = std::make_unique<private_lan>();
    }

    void TearDown() override {
        if (job) qx_stop_multi_search(job);
    }

    // Starts a job and hears its first round.
    void start(start_function function, const std::string& json,
               json_callback callback = inbox::receive) {
        job = function(json.c_str(), callback, &results);
        if (!job) throw std::runtime_error("refused: " + json);
        round = lan->receive_round();
    }

    void start_search() { start(qx_start_multi_search, R"({"timeout": 10000})"); }

    void answer(size_t path, const lan_device& device, const std::string& body) {
        lan->reply(round[path], device.answer(round[path].sender_key(), body));
    }

    texts stop(int32_t (*function)(multi_job_handle)) {
        EXPECT_EQ(function(std::exchange(job, nullptr)), 0);
        return results.take();
    }

    // "mac ip" of each device of a search's whole list.
    static texts found_devices(texts devices) {
        EXPECT_EQ(devices.at(devices.size() - 1), kEndOfList);
        devices.pop_back();
        for (std::string& text : devices) {
            const Json::Value device = parsed(text);
            text = device["mac"].asString() + " " + device["wired ip"].asString();
        }
        return devices;
    }

    texts stop_search() { return found_devices(stop(qx_stop_multi_search)); }

    // When the IPv4 addresses have failed. They come first in the walk, which must go on.
    void expect_ipv6_to_find_both_devices() {
        job = qx_start_multi_search(R"({"timeout": 10000})", inbox::receive, &results);
        round = {lan->receive(true), lan->receive(true)};
        answer(0, one, found_at("A", "1.0.0.1"));
        answer(1, two, found_at("B", "1.0.0.2"));
        EXPECT_THAT(stop_search(), ElementsAre("A 1.0.0.1", "B 1.0.0.2"));
        EXPECT_TRUE(lan->is_silent());
    }

    std::unique_ptr<private_lan> lan;
    inbox results;
    multi_job_handle job = nullptr;
    std::vector<lan_request> round;
    const lan_device one{"one"}, two{"two!"}, three{"three"}, four{std::string("\0\xFF", 2)};
};

TEST_F(Lan, SearchSendsItsRequestOnEveryPathAndEndsByItself) {
    std::string every_id;
    for (const char* id :
         {"116", "", "144", "148", "221", "199", "313", "313", "309", "43", "142", "253", ""}) {
        every_id += pb::bytes(3, id);
    }
    const std::pair<std::string, std::string> cases[] = {
        {R"("manufactures": ["K21"])", from_hex("1A 09 1A 03 313136 22 02 01 00")},
        {R"("manufactures": ["K21"], "must understand": true, "delay": 200)",
         from_hex("1A 0E 08 01 10 C8 01 1A 03 313136 22 02 01 00")},
        {R"("manufactures": ["K21", "K43", "K36", "K58", "K19", "M72", "K64", "K64-1", "K64-2",
                             "K36-1", "K27", "M35", "k21"])",
         pb::bytes(3, every_id + from_hex("22 02 01 00"))},
    };
    for (const auto& [members, body] : cases) {
        start(qx_start_multi_search, R"({"timeout": 20, )" + members + "}");
        const std::string key = round[0].sender_key();
        EXPECT_EQ(key[0], '\xB0');
        for (const auto& heard : round) {
            EXPECT_EQ(heard.datagram, from_hex("11 AA 12 21") + key + body);
        }
        EXPECT_THAT(results.take_with(kEndOfList), ElementsAre(kEndOfList));
        EXPECT_THAT(stop(qx_stop_multi_search), IsEmpty());
        EXPECT_TRUE(lan->is_silent());
    }
}

TEST_F(Lan, SearchReportsEveryFieldOfADevice) {
    std::string info;
    for (const int field : {1, 2, 3, 4, 5, 6, 7, 14, 15, 16, 17, 18, 20, 25, 28, 30, 31, 32, 35}) {
        info += pb::bytes(field, "t" + std::to_string(field));
    }
    for (const int field : {8, 9, 19, 26, 27, 100, 101}) info += pb::number(field, 1000 + field);
    info += pb::number(10, -1) + pb::number(34, 1) + pb::bytes(77, "unknown");
    const std::string limit = pb::bytes(1, pb::bytes(5, "!?")) + pb::bytes(100, pb::number(2, 80));

    Json::Value expected = parsed(R"({
        "dev type": "t1", "software": "t2", "dev name": "t3", "mac": "t4", "phy": "t5",
        "manufacture": "t6", "p2pid": "t7", "channel num": 1008, "analog num": 1009,
        "category": 4294967295, "support sta": false, "support ap": false, "activated": false,
        "wired ip": "t14", "wired mask": "t15", "wired gateway": "t16", "wired dns1": "t17",
        "wired dns2": "t18", "web port": 1019, "wireless ip": "t20", "dhcp": "static",
        "wired connect": false, "enable wifi": false, "wifi connect": false, "ipv6": "t25",
        "sys channel num": 1027, "cloud id": "t28", "is added": false, "product code": "t30",
        "serial number": "t31", "net card": "t32", "cloud switch": false, "dev data": "t35",
        "media port": 1100, "rtsp port": 1101, "dev id": "b25l"})");
    expected["dev enc"] = to_base64(one.key_form());

    const std::pair<int, std::string> flags[] = {
        {11, "support sta"},  {12, "support ap"},    {13, "activated"},
        {21, "dhcp"},         {22, "wired connect"}, {23, "enable wifi"},
        {24, "wifi connect"}, {29, "is added"},      {33, "cloud switch"},
    };
    for (const auto& [field, key] : flags) {
        start_search();
        answer(0, one,
               pb::bytes(2, pb::bytes(1, info + pb::number(field, 1)) + pb::number(2, 7) +
                                pb::bytes(3, limit)));
        Json::Value flagged = expected;
        flagged[key] = key == "dhcp" ? Json::Value("dhcp") : Json::Value(true);
        EXPECT_THAT(stop(qx_stop_multi_search), ElementsAre(styled(compact(flagged)), kEndOfList));
    }
}

TEST_F(Lan, SearchReportsEachDeviceOnceByAscendingAddress) {
    start_search();
    answer(0, one, pb::bytes(2, ""));
    answer(1, one, found_at("A", "192.168.001.010"));
    answer(2, one, found_at("B", "10.0.0.1xyz"));
    answer(3, one, found_at("C", "9.200.0.0"));
    answer(3, one, found_at("D", "-1111111111.1111111111.1111111111.01111111111"));
    for (const size_t path : {0, 2, 3}) {
        answer(path, two, found_at("E", "192.168.1.9"));
        answer(path, two, found_at("E", "192.168.1.100"));
        answer(path, three, found_at("F", "192.168.1.9"));
    }
    answer(0, one, found_at("A", "192.168.1.10"));
    EXPECT_THAT(stop_search(), ElementsAre("C 9.200.0.0", "B 10.0.0.1", "F 192.168.1.9",
                                           "E 192.168.1.9", "A 192.168.1.10", "E 192.168.1.100",
                                           "D -1111111111.1111111111.1111111111.1111111111", " "));
}

TEST_F(Lan, BadDatagramsAreDroppedAndTheSocketGoesOn) {
    start_search();
    const std::string key = round[0].sender_key();
    const std::string bad = one.answer(key, found_at("bad", "1.1.1.1"));
    const auto padded = [](const std::string& datagram, size_t size) {
        return datagram + pb::bytes(1, std::string(size - datagram.size() - 3, 'x'));
    };
    std::string forged = bad;
    forged.back() ^= 1;
    const std::string blob = pb::bytes(1, one.seal(key, found_at("bad", "1.1.1.2")));
    const std::string garbage[] = {
        "",
        "\x11",
        "\x11\xAA",
        "\x11\xAB" + bad.substr(2),
        bad.substr(0, bad.size() - 1),
        forged,
        padded(bad, 1025),
        padded(bad, 1024) + std::string(3000, 'x'),
        round[0].datagram,
        reply_datagram(one.key_form().substr(0, 32), blob),
        reply_datagram(std::string(33, 0), blob),
        reply_datagram(one.key_form(), blob + pb::bytes(2, two.key_form())),
        reply_datagram(one.key_form(), pb::bytes(2, one.key_form())),
        reply_datagram(one.key_form(), pb::bytes(1, one.seal(key, ""))),
        one.answer(key, found_at("\xFF", "1.1.1.3")),
        one.answer(key, activated(0)),
        one.answer(key, pb::bytes(5, "")),
    };
    for (const auto& path : round) {
        for (const std::string& datagram : garbage) lan->reply(path, datagram);
    }

    const auto sealed = [&](const char* mac, const char* ip) {
        return pb::bytes(1, two.seal(key, found_at(mac, ip)));
    };
    lan->reply(round[0], padded(two.answer(key, found_at("longest", "2.0.0.1")), 1024));
    lan->reply(round[1], reply_datagram(one.key_form(), sealed("own key", "2.0.0.2") +
                                                            pb::bytes(2, two.key_form())));
    lan->reply(round[2],
               reply_datagram(two.key_form(), sealed("empty key", "2.0.0.3") + pb::bytes(2, "")));
    answer(3, two, found_at("plain", "2.0.0.4"));
    EXPECT_THAT(stop_search(), ElementsAre("longest 2.0.0.1", "own key 2.0.0.2",
                                           "empty key 2.0.0.3", "plain 2.0.0.4"));
}

TEST_F(Lan, AFloodOfAnswersIsCutToWhatARoundKeepsAndCannotHoldUpAStop) {
    start_search();
    texts answers;
    for (int i = 0; i < 10000; ++i) {
        answers.push_back(
            one.answer(round[0].sender_key(), found_at(std::to_string(i), "1.0.0.1")));
    }
    // Until the stop has returned, so that a stop that waits for the flood to end never returns.
    std::atomic<bool> stopped = false;
    event flooding;
    std::thread flood([&] {
        for (size_t sent = 0; !stopped; ++sent) {
            try {
                lan->reply(round[sent % round.size()], answers[sent % answers.size()]);
            } catch (const std::exception&) {
                // A full queue of the link's own, which drops the datagram as a device's would.
            }
            if (sent == 2 * answers.size()) flooding.set();
        }
    });
    flooding.wait();
    const texts found = stop(qx_stop_multi_search);
    stopped = true;
    flood.join();
    EXPECT_EQ(found.back(), kEndOfList);
    EXPECT_LE(found.size(), 8192 + 1);
}

TEST_F(Lan, ADeviceIsToldByTheKeyThatItSendsAlsoWhenItsReplyNamesAnother) {
    start_search();
    const std::string sealed = two.seal(round[0].sender_key(), found_at("A", "1.0.0.1"));
    lan->reply(round[0],
               reply_datagram(one.key_form(), pb::bytes(1, sealed) + pb::bytes(2, two.key_form())));
    const texts told = stop(qx_stop_multi_search);
    ASSERT_THAT(told, testing::SizeIs(2));
    EXPECT_EQ(parsed(told[0])["dev enc"].asString(), to_base64(one.key_form()));
}

TEST_F(Lan, SearchesAtOnceEachReportTheirOwnAnswers) {
    start_search();
    inbox other_results;
    std::unique_ptr<qx_multi_job, decltype(&qx_stop_multi_search)> other(
        qx_start_multi_search(R"({"timeout": 10000})", inbox::receive, &other_results),
        qx_stop_multi_search);
    const std::vector<lan_request> other_round = lan->receive_round();
    EXPECT_NE(other_round[0].sender_key(), round[0].sender_key());

    // On every path of the job, so that it arrives even where two jobs' sockets share a port.
    const auto answer_all = [&](const std::vector<lan_request>& paths, const lan_device& device,
                                const std::string& mac, const std::string& ip) {
        for (const lan_request& path : paths) {
            lan->reply(path, device.answer(paths[0].sender_key(), found_at(mac, ip)));
        }
    };
    answer_all(round, one, "A", "1.0.0.1");
    answer_all(other_round, two, "B", "1.0.0.2");
    EXPECT_THAT(stop_search(), ElementsAre("A 1.0.0.1"));

    answer_all(other_round, three, "C", "1.0.0.3");
    EXPECT_EQ(qx_stop_multi_search(other.release()), 0);
    EXPECT_THAT(found_devices(other_results.take()), ElementsAre("B 1.0.0.2", "C 1.0.0.3"));
}

TEST_F(Lan, AnAddressThatCannotJoinIsSkipped) {
    const net_setting no_joins("ipv4/igmp_max_memberships", "0");
    expect_ipv6_to_find_both_devices();
}

// Linux decides here which sockets may share a port; Windows, also under Wine, has rules of its
// own.
#ifndef _WIN32
TEST_F(Lan, AnAddressWhoseSocketCannotBindIsSkipped) {
    // The one port left is taken for IPv4 alone.
    const net_setting one_port("ipv4/ip_local_port_range", "9556 9556");
    const net_setting families_apart("ipv6/bindv6only", "1");
    lan->take_ipv4_port(9556);
    expect_ipv6_to_find_both_devices();
}
#endif

TEST_F(Lan, AJobThatCannotOpenItsSocketsStillReports) {
    const net_setting no_free_port("ipv4/ip_local_port_range", "9555 9555");
    job = qx_start_multi_update(input({update_entry(one)}, 20).c_str(), inbox::receive, &results);
    EXPECT_THAT(results.take_with(kEndOfList), ElementsAre(result(one, "no response"), kEndOfList));
    EXPECT_TRUE(lan->is_silent());
}

TEST_F(Lan, ActivationSealsARequestForEachUsableDevice) {
    const lan_device short_key("short"), low_order("low"), too_long("long");
    start(qx_start_multi_activate,
          input({entry(one, R"({"password": "pw", "client type": 1, "sync onvif": true,
                                "conn ipc pwd": "ipc"})"),
                 entry(short_key, R"({"key": ")" + to_base64(std::string(32, 'k')) + "\"}"),
                 entry(low_order, R"({"key": ")" + to_base64(std::string(33, 0)) + "\"}"),
                 entry(too_long, R"({"password": ")" + std::string(1019, 'p') + "\"}"),
                 entry(two, R"({"client type": 2})"),
                 entry(four, R"({"is sync pwd": true, "client type": 4294967297})")},
                kUntilStopped, 7));

    std::string packs;
    for (size_t index = 0; const lan_device* device : {&one, &two, &four}) {
        const std::string blob = pb::first(round[0].packs().at(index++), 2);
        packs += pb::bytes(2, pb::bytes(1, device->id()) + pb::bytes(2, blob));
    }
    EXPECT_EQ(round[3].datagram, from_hex("11 AA 12 21") + round[0].sender_key() +
                                     pb::bytes(4, from_hex("08 07") + packs));
    EXPECT_EQ(one.open(round[0]), from_hex("0A 0D 0A 02 7077 10 01 18 01 2A 03 697063"));
    EXPECT_EQ(two.open(round[0]), from_hex("0A 00"));
    EXPECT_EQ(four.open(round[0]), from_hex("0A 02 20 01"));

    answer(1, one, activated(0));
    answer(1, short_key, activated(0));
    answer(2, two, updated(0));
    answer(3, four, activated(0));
    EXPECT_THAT(stop(qx_stop_multi_activate),
                ElementsAre(result(one, "success"), result(short_key, "no response"),
                            result(low_order, "no response"), result(too_long, "no response"),
                            result(two, "no response"), result(four, "success"), kEndOfList));
}

TEST_F(Lan, ActivationMatchesAnswersToItsList) {
    start(qx_start_multi_activate, input({entry(one), entry(two), entry(one)}, kUntilStopped));
    EXPECT_EQ(round[0].packs().size(), 3u);
    answer(0, two, activated(4));
    answer(0, one, activated(0));
    answer(0, one, activated(6));  // a repeat, which does not count
    answer(0, three, activated(0));
    answer(0, two, activated(5));
    EXPECT_THAT(stop(qx_stop_multi_activate),
                ElementsAre(result(one, "success"), result(two, "weak password dictionary"),
                            result(one, "no response"), kEndOfList));
}

TEST_F(Lan, EveryResultHasItsWord) {
    // From -1 up.
    const texts activation = {"save failed",
                              "success",
                              "not support",
                              "check error",
                              "key error",
                              "rule not met",
                              "weak password dictionary",
                              "device is activated",
                              "save failed",
                              "ipc rule not met",
                              "no response",
                              "save failed"};
    const texts update = {"update failed", "success",       "not support", "check error",
                          "need auth",     "update failed", "no response", "update failed"};

    for (const bool updating : {false, true}) {
        std::vector<lan_device> devices;
        std::vector<Json::Value> entries;
        texts expected;
        for (const std::string& word : updating ? update : activation) {
            devices.emplace_back(std::to_string(devices.size()));
            entries.push_back(update_entry(devices.back()));
            expected.push_back(result(devices.back(), word));
        }
        expected.push_back(kEndOfList);

        start(updating ? qx_start_multi_update : qx_start_multi_activate, input(entries, kRunsOut));
        if (updating) round = lan->receive_round();
        for (int64_t value = -1; const lan_device& device : devices) {
            answer(0, device, updating ? updated(value) : activated(value));
            ++value;
        }
        EXPECT_THAT(stop(qx_stop_multi_update), ElementsAreArray(expected));
    }
}

TEST_F(Lan, UpdateAnswersEachDevicesChallengeInASecondRound) {
    const lan_device late("late");
    start(qx_start_multi_update,
          input({update_entry(one), update_entry(two, "{}", "wrong"), update_entry(three),
                 update_entry(four), update_entry(late)},
                kRunsOut));
    const std::string first_key = round[0].sender_key();
    const std::string challenge("\0\xFE?", 3);
    EXPECT_EQ(one.open(round[0]), update_request(""));
    answer(0, one, updated(3, challenge));
    answer(1, two, updated(3, "second"));
    answer(2, three, updated(0, "third"));
    answer(3, four, updated(3, "fourth"));

    round = lan->receive_round();
    EXPECT_THAT(results.take(), IsEmpty());
    EXPECT_NE(round[0].sender_key(), first_key);
    const auto check_password = [&](size_t path, const lan_device& device, const std::string& set) {
        answer(path, device, updated(device.open(round[path]) == update_request(set) ? 0 : 3));
    };
    check_password(0, one, challenge);
    check_password(1, two, "second");
    lan->reply(round[2], three.answer(first_key, updated(0)));
    check_password(3, four, "fourth");
    check_password(2, late, "");
    EXPECT_THAT(
        results.take_with(kEndOfList),
        ElementsAre(result(one, "success"), result(two, "need auth"), result(three, "no response"),
                    result(four, "success"), result(late, "success"), kEndOfList));
}

TEST_F(Lan, UpdateWithoutACallbackKeepsTheChallenges) {
    start(qx_start_multi_update, input({update_entry(one)}, kRunsOut), nullptr);
    answer(2, one, updated(3, "challenge"));
    EXPECT_EQ(one.open(lan->receive_round()[0]), update_request("challenge"));
}

TEST_F(Lan, UpdateSendsOnlyWhatIsGivenAndNoSecondRoundAfterAStop) {
    start(qx_start_multi_update,
          input({update_entry(one, R"({
                    "dev type": "t1", "dev name": "t3", "manufacture": "t6", "wired ip": "t14",
                    "wired mask": "t15", "wired gateway": "t16", "wired dns1": "t17",
                    "wired dns2": "t18", "web port": 80, "wireless ip": "t20", "dhcp": "dhcp",
                    "ipv6": "t25", "net card": "t32", "cloud switch": true, "media port": 554})"),
                 update_entry(two, R"({"dhcp": "DHCP", "net card": "t32"})"),
                 update_entry(three, R"({"dhcp": "", "cloud switch": true, "media port": 0,
                                         "web port": 4294967376, "rtsp port": 554, "mac": "A"})")},
                kUntilStopped));
    const auto texts_of = [](std::initializer_list<int> fields) {
        std::string joined;
        for (const int field : fields) joined += pb::bytes(field, "t" + std::to_string(field));
        return joined;
    };
    EXPECT_EQ(one.open(round[0]),
              update_request("",
                             texts_of({1, 3, 6, 14, 15, 16, 17, 18}) + pb::number(19, 80) +
                                 texts_of({20}) + pb::number(21, 1) + texts_of({25, 32}) +
                                 pb::number(33, 1) + from_hex("A0 06 AA 04"),
                             {3, 1, 25, 21, 6, 100, 19, 17, 18, 16, 14, 15, 20, 32, 33}));
    EXPECT_EQ(two.open(round[0]), update_request("", texts_of({32}), {21, 32, 33}));
    EXPECT_EQ(three.open(round[0]), update_request(""));

    answer(0, one, updated(0, "challenge"));
    EXPECT_THAT(stop(qx_stop_multi_update),
                ElementsAre(result(one, "no response"), result(two, "no response"),
                            result(three, "no response"), kEndOfList));
    EXPECT_TRUE(lan->is_silent());
}

TEST_F(Lan, AStopBetweenTheRoundsOfAnUpdateSendsNoSecondRound) {
    // Sealing the second round for this many devices takes far longer than noticing that the first
    // round's sockets have closed.
    std::vector<lan_device> devices;
    std::vector<Json::Value> entries;
    texts expected;
    for (int index = 0; index < 600; ++index) {
        devices.emplace_back(std::to_string(index));
        entries.push_back(update_entry(devices.back()));
        expected.push_back(result(devices.back(), "no response"));
    }
    expected.push_back(kEndOfList);

    start(qx_start_multi_update, input(entries, 1));
    ASSERT_EQ(round[0].packs().size(), devices.size());
    lan->wait_until_closed(round[0]);
    EXPECT_THAT(stop(qx_stop_multi_update), ElementsAreArray(expected));
    EXPECT_TRUE(lan->is_silent());
}

TEST_F(Lan, AJobThatIsStoppedAtOnceIsStillSent) {
    job = qx_start_multi_activate(input({}, 20).c_str(), inbox::receive, &results);
    EXPECT_THAT(stop(qx_stop_multi_activate), ElementsAre(kEndOfList));
    const lan_request heard = lan->receive_round()[0];
    EXPECT_EQ(heard.datagram, from_hex("11 AA 12 21") + heard.sender_key() + from_hex("22 00"));
}

TEST_F(Lan, AStopFromTheJobsOwnCallbackIsRefused) {
    event started;
    results.reaction = [&, this](const std::string& text) {
        if (text != kEndOfList) return;
        started.wait();
        results.add("stop gave " + std::to_string(qx_stop_multi_search(job)));
    };
    start(qx_start_multi_search, R"({"timeout": 1})");
    started.set();
    EXPECT_THAT(results.take_with("stop gave"), ElementsAre(kEndOfList, "stop gave -1"));
    stop(qx_stop_multi_search);
}

TEST_F(Lan, InputThatDoesNotParseStartsNothing) {
    const std::string bad_info = input({update_entry(one), update_entry(two, "{")}, 1);
    const std::string no_info = input({entry(one)}, 1);
    const std::tuple<start_function, const char*, texts> cases[] = {
        {qx_start_multi_search, "{", {}},
        {qx_start_multi_search, nullptr, {}},
        {qx_start_multi_activate, "{", {}},
        {qx_start_multi_activate, "{}", {kParseError}},
        {qx_start_multi_update, R"({"data": "["})", {kParseError}},
        {qx_start_multi_update, bad_info.c_str(), {kParseError}},
        {qx_start_multi_update, no_info.c_str(), {kParseError}},
    };
    for (const auto& [function, json, told] : cases) {
        EXPECT_EQ(function(json, inbox::receive, &results), nullptr);
        EXPECT_EQ(function(json, nullptr, nullptr), nullptr);
        EXPECT_EQ(results.take(), told);
    }
    EXPECT_TRUE(lan->is_silent());
    for (auto* function : {qx_stop_multi_search, qx_stop_multi_activate, qx_stop_multi_update}) {
        EXPECT_EQ(function(nullptr), -1);
    }
}

TEST_F(Lan, EveryKeyWithEveryTypeAndExtreme) {
    const auto starts = {qx_start_multi_search, qx_start_multi_activate, qx_start_multi_update};
    for (const start_function function : starts) {
        for (const std::string& text : broken_texts()) {
            EXPECT_EQ(function(text.c_str(), inbox::receive, &results), nullptr);
        }
        EXPECT_EQ(function(nullptr, inbox::receive, &results), nullptr);
    }

    // Most of these mean a wait of seconds, which a stop cuts short once the round is out.
    const size_t caught = qx::exceptions_caught();
    for (const mutant& json : mutants_of(parsed(R"({"timeout": 1})"))) {
        start(qx_start_multi_search, json.text);
        EXPECT_THAT(stop_search(), IsEmpty()) << json.change;
    }

    const auto sweep = [&](start_function function, const Json::Value& sample, auto input_of) {
        for (const mutant& json : mutants_of(sample)) {
            job = function(input_of(json).c_str(), inbox::receive, &results);
            const std::string last = job ? kEndOfList : kParseError;
            const texts told = job ? stop(qx_stop_multi_search) : results.take();
            EXPECT_EQ(told.at(told.size() - 1), last) << json.change;
            ASSERT_EQ(qx::exceptions_caught(), caught) << json.change;
        }
    };
    const auto as_keys = [](const mutant& json) {
        return R"({"timeout": 1)" + (json.is_root ? "}" : "," + json.text.substr(1));
    };
    const auto as_data = [](const mutant& json) {
        return R"({"timeout": 1, "data": )" + compact(Json::Value(json.text)) + "}";
    };
    const auto list_of = [](const Json::Value& device) {
        return parsed(R"({"device": [)" + compact(device) + "]}");
    };

    sweep(qx_start_multi_search,
          parsed(R"({"delay": 1, "manufactures": ["K21"], "must understand": true})"), as_keys);
    sweep(qx_start_multi_activate, parsed(R"({"data": "{}"})"), as_keys);
    sweep(qx_start_multi_activate, list_of(entry(one, R"({"password": "p", "conn ipc pwd": "p",
        "sync onvif": true, "is sync pwd": true, "client type": 1})")),
          as_data);
    sweep(qx_start_multi_update, list_of(update_entry(one)), as_data);
    sweep(qx_start_multi_update, parsed(R"({"dev name": "n", "dev type": "t", "manufacture": "m",
        "wired ip": "a", "wired mask": "a", "wired gateway": "a", "wired dns1": "a",
        "wired dns2": "a", "wireless ip": "a", "ipv6": "a", "net card": "c", "dhcp": "dhcp",
        "web port": 1, "media port": 1, "cloud switch": true})"),
          [&](const mutant& json) { return input({update_entry(one, json.text)}, 1); });
}

}  // namespace
}  // namespace test
