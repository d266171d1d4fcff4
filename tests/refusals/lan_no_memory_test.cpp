// Each allocation of a LAN job fails in turn, from its start over a device's answer to its stop.
#include <set>
#include <thread>

#include "refusals/heap.h"
#include "support/lan.h"
#include "support/library_test.h"

namespace test {
namespace {

// Puts each kind of LAN job through its whole life on a private network, with the test itself
// answering as the device: first without a fault, then again and again with one allocation
// failing. The first run gives the texts, the held bytes and the number of open files that the
// faulty runs are held against. A row supplies the start, the stop and the body of the device's
// answer, and run takes them from the request to the stop.
struct lan_job {
    std::string name;
    decltype(qx_start_multi_search)* start;
    decltype(qx_stop_multi_search)* stop;
    std::string answer;
};

void PrintTo(const lan_job& job, std::ostream* out) {
    *out << job.name;
}

const lan_job jobs[] = {
    {"Search", qx_start_multi_search, qx_stop_multi_search,
     pb::bytes(2, pb::bytes(1, pb::bytes(4, "02-00-00-00-00-01") + pb::bytes(14, "192.0.2.1")))},
    {"Activation", qx_start_multi_activate, qx_stop_multi_activate, pb::bytes(3, pb::number(1, 0))},
    {"Update", qx_start_multi_update, qx_stop_multi_update,
     pb::bytes(4, pb::number(1, 3) + pb::bytes(2, "a challenge of some length"))},
};

std::string request_for(const lan_device& device) {
    Json::Value entry = parsed(R"({"password": "a very long password", "username": "admin",
                                   "info": "{\"dev name\": \"the camera at the gate\"}"})");
    entry["id"] = to_base64(device.id());
    entry["key"] = to_base64(device.key_form());
    Json::Value data;
    data["device"].append(entry);
    Json::Value request = parsed(R"({"timeout": 10000, "manufactures": ["K19"]})");
    request["data"] = compact(data);
    return compact(request);
}

auto open_files() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
}

class LanWithoutMemory : public testing::TestWithParam<lan_job> {
protected:
    // What the job reports; nothing when it does not start.
    texts run(const fault& with_fault) {
        inbox results;
        std::atomic<bool> ended{false};
        // Follows the latest text, so one that comes after the end of the list sets this back to
        // false and fails the check after the stop.
        results.reaction = [&](const std::string& text) { ended = text == kEndOfList; };

        bool started = false;
        with_fault([&] {
            const multi_job_handle job =
                GetParam().start(request.c_str(), inbox::receive, &results);
            started = job != nullptr;
            if (!started) return;
            while (!ended && !answer()) std::this_thread::sleep_for(std::chrono::microseconds(100));
            EXPECT_EQ(GetParam().stop(job), 0);
        });
        // A request that nobody has read would otherwise still be waiting when the next run looks
        // for its own.
        for (const bool ipv6 : {false, true}) {
            while (lan.has_datagram(ipv6)) lan.receive(ipv6);
        }
        EXPECT_EQ(ended, started);
        return results.take();
    }

    // False until this job's request has come. An earlier job's may come late.
    bool answer() {
        if (!lan.has_datagram(false)) return false;
        const lan_request heard = lan.receive(false);
        // A sender key counts once. A repeated or late request of a job that was already answered
        // gives false, and run goes on waiting for a new key.
        if (!answered_keys.insert(heard.sender_key()).second) return false;
        lan.reply(heard, device.answer(heard.sender_key(), GetParam().answer));
        return true;
    }

    private_lan lan;  // throws outside scripts/private-lan, before any job can start
    const lan_device device{"a device with a long id"};
    const std::string request = request_for(device);
    std::set<std::string> answered_keys;
};

TEST_P(LanWithoutMemory, EndsItsListAndLeavesNothingBehind) {
    const texts sound = run(no_fault);
    // Measured after a first run, so that what the library keeps from then on is part of the
    // baseline.
    const size_t held = held_bytes();
    const auto files = open_files();

    const size_t failures = fail_each_allocation([&](const fault& with_fault) {
        using namespace testing;
        EXPECT_THAT(run(with_fault), Each(AnyOf(AnyOfArray(sound), HasSubstr("no response"))));
        EXPECT_EQ(held_bytes(), held);
        EXPECT_EQ(open_files(), files);
    });
    // Without a single failed allocation, the checks above would have shown nothing.
    EXPECT_GT(failures, 0U);
    EXPECT_EQ(run(no_fault), sound);
}

INSTANTIATE_TEST_SUITE_P(, LanWithoutMemory, testing::ValuesIn(jobs),
                         [](const auto& each) { return each.param.name; });

}  // namespace
}  // namespace test
