// The fixture of the tests that need recordings.
#pragma once

#include "support/device_test.h"

namespace test {

// A recording of type 2 on 2024-05-01, from the full hour on.
inline wire recording(uint32_t stride, int hour, int minutes = 10, uint32_t size = 1000) {
    wire record(std::max<size_t>(stride, 28));
    record.u32(0, stride).time(4, 2024, 5, 1, hour, 0, 0).time(12, 2024, 5, 1, hour, minutes, 0);
    record.u32(20, 2).u32(24, size);
    return wire(bytes(record.data(), record.data() + stride));
}

// The keys of a search that choose the layouts of 56, 76 and 84 bytes.
inline const std::string kBasic = R"("count": 0)";
inline const std::string kDetailed = R"("count": 5)";
inline const std::string kWithText = R"("record type arr": [])";

// That day on channel 3. Later keys replace earlier ones.
inline std::string day_request(const std::string& keys) {
    return R"({"channel": 3, "begin time": "2024-05-01 00:00:00",
               "end time": "2024-05-01 23:59:59", )" +
           keys + "}";
}

inline std::string index_key(const Json::Value& found) {
    return R"("index": )" + found["index"].asString();
}

inline void send_records(const call& day_query, const std::vector<wire>& records) {
    const wire list = joined(records);
    send(day_query, 112, 120, static_cast<const void*>(list.data()),
         static_cast<uint32_t>(records.size()));
}

class recordings_test : public device_test {
protected:
    void SetUp() override {
        device_test::SetUp();
        device = &logged_in();
    }

    session_handle start_search(const std::string& keys) {
        return qx_search_record_by_day(device->handle, day_request(keys).c_str(), inbox::receive,
                                       &reports);
    }

    // A whole search that finds the records; gives its reports without the end of the list.
    std::vector<Json::Value> search(const std::string& keys, const std::vector<wire>& records) {
        const session_handle session = start_search(keys);
        send_records(last("QXNetAsyncQueryRecordFileByDayV1"), records);
        qx_stop_search_record(session);
        take_calls();
        take_log();

        const texts got = reports.take();
        EXPECT_EQ(got.at(got.size() - 1), kEndOfList);
        std::vector<Json::Value> found;
        std::transform(got.begin(), got.end() - 1, std::back_inserter(found), parsed);
        return found;
    }

    test_device* device = nullptr;
    inbox reports;
};

}  // namespace test
