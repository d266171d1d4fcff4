// A day search from its start to its stop, which has to grow no faster than its list.
#include <set>

#include "platform/qxnet_recordings.h"
#include "rig.h"

namespace bench {
namespace {

// Asking for a count gets the detailed records.
constexpr const char* kRequest = R"({"channel": 0, "count": 10000,
    "begin time": "2024-05-01 00:00:00", "end time": "2024-05-01 23:59:59"})";

// The hour needs no limit of its own as long as the second lies within one day. The last of 10,000
// records ends at second 8 * 9999 + 7 = 79999, which gives 22:13:19.
qx::date_time_record time_of_day(int32_t second) {
    const auto part = [&](int32_t unit) { return static_cast<uint8_t>(second / unit % 60); };
    return {2024, 5, 1, part(3600), part(60), part(1)};
}

void on_record(const char* json, void*) {
    if (json) receive(json);
}

void day_search(benchmark::State& state, int32_t count) {
    const recorder device(16);
    std::vector<qx::record_entry> records;
    for (int32_t i = 0; i < count; ++i) {
        records.push_back({.struct_size = sizeof(qx::record_entry),
                           .time = {time_of_day(8 * i), time_of_day(8 * i + 7)},
                           .type = 1,
                           .size = 4 << 20,
                           .record_id = i});
    }

    // One whole search: start it, catch the query that the library makes, play the device by
    // handing all records to the query's callback in one call, then stop the session.
    const auto search = [&] {
        session_handle session = nullptr;
        const standin::call start = call_during("QXNetAsyncQueryRecordFileByDayV1", [&] {
            session = qx_search_record_by_day(device.handle(), kRequest, on_record, nullptr);
        });
        const auto query = start.field<qx::day_query_record>(0);
        query.on_records(records.data(), count, query.user);
        qx_stop_search_record(session);
    };
    // Checked once, before the timing. The set drops equal texts, so a record that is missing or
    // merely repeated leaves it too small.
    const auto results = results_of(search);
    require(std::set(results.begin(), results.end()).size() == records.size(),
            "the search did not report each record");
    for (auto _ : state) search();
}

BENCHMARK_CAPTURE(day_search, library, 10000);
// The same code with a tenth of the records. Linear growth gives a ratio of 10, and the table
// allows 12.
BENCHMARK_CAPTURE(day_search, baseline, 1000);

}  // namespace
}  // namespace bench
