// Searches, the record cache and downloads.
#include "support/recordings_test.h"

namespace test {
namespace {

constexpr const char* kMonthQuery = "QXNetAsyncQueryRecordFileByMonthV1";
constexpr const char* kDayQuery = "QXNetAsyncQueryRecordFileByDayV1";
constexpr const char* kByFile = "QXNetStartDownloadByFile";
constexpr const char* kByTime = "QXNetStartDownloadByTime";

class MonthSearch : public recordings_test {
protected:
    session_handle start(const std::string& time, const std::string& channels = "all") {
        const std::string json = R"({"record type": 7, "stream type": "sub stream", "time": ")" +
                                 time + R"(", "channel": ")" + channels + R"("})";
        return qx_search_record_by_month(device->handle, json.c_str(), inbox::receive, &reports);
    }
};

TEST_F(MonthSearch, AsksForTheWholeMonthOfTheListedChannels) {
    const wire all = wire(408).fill(0, 32, 0xFF);
    const std::tuple<int, int, int, const char*, wire> cases[] = {
        {2024, 2, 29, "all", all},
        {2023, 2, 28, "", all},
        {1900, 2, 28, "1 5 33", wire(408).u32(0, 0x22).u32(4, 2)},
        {2000, 2, 29, "1  2", wire(408).u32(0, 7)},
        {2000, 2, 29, "3 ", wire(408).u32(0, 9)},
        {2000, 2, 29, " 40", wire(408).u32(0, 1).u32(4, 0x100)},
        {2024, 4, 30, "-1 256 255 4294967297", wire(408).u8(31, 0x80)},
        {2024, 12, 31, "x +3rd", wire(408).u32(0, 9)},
    };
    for (auto [year, month, last_day, channels, expected] : cases) {
        ASSERT_NE(start(std::to_string(year) + "-" + std::to_string(month), channels), nullptr);
        expected.u32(32, 7).u8(36, 1).pointers({144, 152, 160});
        expected.time(116, year, month, 1, 0, 0, 0).time(124, year, month, last_day, 23, 59, 59);
        EXPECT_TRUE(expected.matches(last(kMonthQuery).record)) << channels;
        EXPECT_EQ(last(kMonthQuery).args[0], device->connection());
    }
    take_calls();
    for (const char* time : {"2024-0", "2024-13", "2024", ""}) EXPECT_EQ(start(time), nullptr);
    EXPECT_THAT(take_calls(), IsEmpty());
}

TEST_F(MonthSearch, ReportsDaysAtAnyStrideAndARefusal) {
    ASSERT_NE(start("2024-05"), nullptr);
    const call query = last(kMonthQuery);
    for (const uint32_t stride : {8, 12, 20}) {
        const wire days = joined({wire(stride).u32(0, stride).u8(7, 3), wire(stride).u8(7, 31)});
        send(query, 152, 144, static_cast<const void*>(days.data()), 2U);
        EXPECT_THAT(reports.take(),
                    ElementsAre(styled(R"({"day": 3})"), styled(R"({"day": 31})"), kEndOfList));
    }
    // Records too short to hold their day are none, however many the count says.
    const wire short_days = wire(7 * 1000).u32(0, 7).u8(7, 3);
    send(query, 152, 144, static_cast<const void*>(short_days.data()), 1000U);
    EXPECT_THAT(reports.take(), ElementsAre(kEndOfList));
    for (const uint8_t flag : bytes{0, 1}) send(query, 160, 144, &flag);
    EXPECT_THAT(reports.take(), ElementsAre(status("no authority")));
}

using DaySearch = recordings_test;

TEST_F(DaySearch, SendsItsKeysAndChoosesALayout) {
    const wire plain = wire(392)
                           .u32(0, 3)
                           .time(88, 2024, 5, 1, 0, 0, 0)
                           .time(96, 2024, 5, 1, 23, 59, 59)
                           .u32(104, 3)
                           .pointers({112, 120, 128});
    wire smart = wire(plain).u8(15, 1);
    for (size_t i = 0; i < 18; ++i) smart.u32(16 + 4 * i, i + 1);
    const std::pair<std::string, wire> cases[] = {
        {R"("record type": 9, "stream type": "mobile stream")", wire(plain).u32(4, 9).u8(8, 2)},
        {R"("count": 5)", wire(plain).u32(104, 4).u32(140, 5)},
        {R"("record_type_ex": [1], "record type arr": 1, "enable_smart_search": true)", plain},
        {R"("record_type_ex": [1, null, 3, 4, 5, 6], "smart_region": [1])",
         wire(plain).u32(144, 1).u32(152, 3).u32(156, 4)},
        {R"("enable_smart_search": true,
            "smart_region": [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20])",
         smart},
        {R"("record type arr": [1, "a"])", wire(plain).u32(104, 5).pointers({160})},
    };
    for (const auto& [keys, expected] : cases) {
        ASSERT_NE(start_search(keys), nullptr);
        EXPECT_TRUE(expected.matches(last(kDayQuery).record)) << keys;
    }
    EXPECT_EQ(last(kDayQuery).text_at(160), R"([1,"a"])");
    EXPECT_EQ(start_search(R"("end time": "2024-05-01 23:59")"), nullptr);

    // A device that is able to give the details is always asked for them.
    device = &logged_in(device_info(0, 4).u8(500, 0x80));
    ASSERT_NE(start_search(kBasic), nullptr);
    EXPECT_TRUE(wire(plain).u32(104, 4).matches(last(kDayQuery).record));
}

TEST_F(DaySearch, KeepsItsTypeTextForQXNetWhileItRuns) {
    const session_handle session =
        start_search(R"("record type arr": [{"kind": "longer than a string holds in place"}])");
    const call query = last(kDayQuery);
    // QXNet reads the text whenever it serves the query, not only during the call.
    const auto* held = std::bit_cast<const char*>(query.field<uint64_t>(160));
    const char* expected = R"([{"kind":"longer than a string holds in place"}])";
    reports.reaction = [&](const std::string&) { EXPECT_STREQ(held, expected); };
    send_records(query, {recording(84, 8)});
    EXPECT_EQ(reports.take().size(), 2U);
    EXPECT_STREQ(held, expected);
    qx_stop_search_record(session);
}

TEST_F(DaySearch, NamesARecordingByTheHashOfItsStoredFormAtAnyStride) {
    const std::tuple<std::string, uint32_t, uint32_t> layouts[] = {
        {kBasic, 56, 2232140453}, {kDetailed, 76, 3795552796}, {kWithText, 84, 3770474340}};
    for (const auto& [keys, size, index] : layouts) {
        for (const uint32_t stride : {28U, size, size + 4}) {
            wire second = recording(stride, 8);
            if (stride > size) second.fill(size, 4, 0xEE);
            const auto found = search(keys, {recording(stride, 4), second, second});
            ASSERT_EQ(found.size(), 3U);
            EXPECT_NE(found[0]["index"].asUInt(), index);
            EXPECT_EQ(found[1]["index"].asUInt(), index) << size << " at " << stride;
            EXPECT_EQ(found[2], found[1]);
        }
    }
}

TEST_F(DaySearch, KeysACacheWithTheAddressOfTheLoginWhenItIsMade) {
    ASSERT_EQ(qx_device_logout(device->handle), 0);
    start_search(kBasic);
    start_login(*device, device_info(0, 4), R"({"ip or id": "other", "port": 7000})");
    start_search(R"("channel": 4)");
    // A login that does not parse leaves the earlier login's name and port to the device.
    const device_login_param unparsed = device->login_param("{");
    EXPECT_EQ(qx_device_login_ex(&unparsed), -3);
    start_search(R"("channel": 5)");

    start_login(*device, device_info(0, 4));
    // The record of 56 bytes, then the address, channel and port of its cache.
    const std::pair<const char*, uint32_t> cases[] = {
        {R"("channel": 3)", 2407518805},  // "", 3, 0
        {R"("channel": 4)", 724737423},   // "other", 4, 7000
        {R"("channel": 5)", 248114679},   // "other", 5, 7000
        {R"("channel": 6)", 1477717608},  // "cam", 6, 9000
    };
    for (const auto& [channel, index] : cases) {
        EXPECT_EQ(search(kBasic + ", " + channel, {recording(56, 8)}).at(0)["index"].asUInt(),
                  index)
            << channel;
    }
}

TEST_F(DaySearch, ReportsWhatEachLayoutHolds) {
    const auto report = [&](const std::string& keys, const wire& record) {
        Json::Value found = search(keys, {record}).at(0);
        found.removeMember("index");
        return found;
    };
    const auto detailed = [](uint32_t stride) {
        return recording(stride, 8)
            .u32(28, -5)
            .u32(32, 6)
            .u8(38, 1)
            .u32(48, 3)
            .u32(56, 7)
            .text(64, "12345678")
            .u8(72, 9);
    };
    const std::string summary =
        R"({"time": "2024-05-01 08:00:00 - 2024-05-01 08:10:00", "size": 1000, "type": 2)";
    const std::string details = summary + R"(, "record id": -5, "disk event id": 6, "dst flag": 1,
        "new reocrd type": [3, 0, 7], "new str record type": "12345678", "lock": true)";

    EXPECT_EQ(report(kBasic, recording(56, 8).fill(28, 28, 1)), parsed(summary + "}"));
    EXPECT_EQ(report(kDetailed, detailed(76)), parsed(details + "}"));
    EXPECT_EQ(report(kDetailed, recording(40, 8)),
              parsed(summary + R"(, "record id": 0, "disk event id": 0, "dst flag": 0,
                  "new reocrd type": [0], "new str record type": "", "lock": false})"));
    for (const uint32_t stride : {84, 88}) {
        EXPECT_EQ(
            report(kWithText, detailed(stride).address(76, R"({"record_type_arr": [4, "b"]})")),
            parsed(details + R"(, "record type arr": [4, "b"]})"));
    }
    for (const wire& textless : {detailed(84).address(76, "{"), detailed(80).u32(76, 0x1234),
                                 detailed(84).address(76, R"({"record_type_arr": 4})")}) {
        EXPECT_EQ(report(kWithText, textless), parsed(details + "}"));
    }
}

TEST_F(DaySearch, OnlyEndsAListThatItCannotUse) {
    EXPECT_THAT(search(R"("channel": 256)", {recording(56, 8)}), IsEmpty());

    ASSERT_NE(start_search(kBasic), nullptr);
    const wire no_stride(4);
    send(last(kDayQuery), 112, 120, static_cast<const void*>(no_stride.data()), UINT32_MAX);
    EXPECT_THAT(reports.take(), ElementsAre(kEndOfList));

    // Nor are records too short to hold a recording's times, type and size, however many the count
    // says, in any layout.
    for (const std::string& keys : {kBasic, kDetailed, kWithText}) {
        ASSERT_NE(start_search(keys), nullptr);
        const wire short_records = wire(27 * 1000).u32(0, 27);
        send(last(kDayQuery), 112, 120, static_cast<const void*>(short_records.data()), 1000U);
        EXPECT_THAT(reports.take(), ElementsAre(kEndOfList));
    }

    // A record of 2 GiB is no record: nothing is read beyond the four bytes.
    ASSERT_NE(start_search(kBasic), nullptr);
    const wire huge_stride = wire(4).u32(0, 0x80000000);
    send(last(kDayQuery), 112, 120, static_cast<const void*>(huge_stride.data()), 1U);
    EXPECT_THAT(reports.take(), ElementsAre(kEndOfList));
}

TEST_F(DaySearch, FallsSilentWhenStoppedInTheMiddleOfAList) {
    const session_handle session = start_search(kBasic);
    reports.reaction = [&](const std::string&) { qx_stop_search_record(session); };
    send_records(last(kDayQuery), {recording(56, 4), recording(56, 8)});
    EXPECT_EQ(reports.take().size(), 1U);
}

class Download : public recordings_test {
protected:
    session_handle by_file(const std::string& keys) {
        return qx_start_download_by_file(device->handle, day_request(keys).c_str(), inbox::receive,
                                         &reports);
    }

    call by_time(const Json::Value& found, const std::string& keys) {
        EXPECT_NE(qx_start_download_by_time(device->handle,
                                            day_request(index_key(found) + ", " + keys).c_str(),
                                            nullptr, nullptr),
                  nullptr);
        return last(kByTime);
    }

    const std::string long_name = std::string(255, 'n');
    const std::string file_keys =
        R"("max single file size": 77, "file name": ")" + long_name + R"(cut")";
};

TEST_F(Download, ByFileSendsTheCachedRecordInEachLayout) {
    const std::tuple<std::string, uint32_t, uint32_t, size_t> layouts[] = {
        {kBasic, 56, 1, 28}, {kDetailed, 76, 2, 48}, {kWithText, 84, 3, 48}};
    for (const auto& [keys, size, number, words] : layouts) {
        const wire record = recording(size, 8).u32(words, 11).u32(words + 12, 14);
        const auto found =
            search(keys + R"(, "stream type": "sub stream")", {recording(size, 4), record});
        ASSERT_NE(by_file(index_key(found.at(1)) + R"(, "password": "", )" + file_keys), nullptr);

        const call start = last(kByFile);
        EXPECT_TRUE(wire(328)
                        .u32(0, 3)
                        .u8(4, 1)
                        .u32(8, number)
                        .u32(32, 1)
                        .u32(56, 77)
                        .u32(104, 11)
                        .u32(116, 14)
                        .pointers({16, 24, 40, 48, 80, 88})
                        .matches(start.record));
        EXPECT_TRUE(record.matches(start.targets.at(16)));
        EXPECT_EQ(start.text_at(24), long_name);
    }
}

TEST_F(Download, OwnsTheTextOfItsRecordWhileASearchEmptiesTheCache) {
    const std::string text = R"({"record_type_arr": ["too long for a string's own room"]})";
    auto delivered = std::make_unique<std::string>(text);
    const auto found = search(kWithText, {recording(84, 8).address(76, delivered->c_str())});
    delivered.reset();

    on(kByFile, [&](call& start) {
        std::thread([&] { start_search(kWithText); }).join();
        EXPECT_EQ(start.field<const char*>(120), text);
        EXPECT_EQ(wire(start.targets.at(16)).number_at(76, 8), start.field<uint64_t>(120));
    });
    EXPECT_NE(by_file(index_key(found.at(0))), nullptr);

    // At another stride no text is kept.
    const auto textless = search(kWithText, {recording(88, 8).address(76, text.c_str())});
    EXPECT_EQ(by_time(textless.at(0), kBasic).text_at(384), std::nullopt);
}

TEST_F(Download, KnowsAnIndexOnlyOnItsChannelUntilTheNextSearchOrLogout) {
    const auto cache = [&] { return index_key(search(kBasic, {recording(56, 8)}).at(0)); };
    const std::string index = cache();
    for (const char* other :
         {R"("channel": 2)", R"("channel": 259)", R"("channel": null)", R"("index": 1)"}) {
        EXPECT_EQ(by_file(index + ", " + other), nullptr) << other;
    }
    EXPECT_EQ(
        qx_start_download_by_time(
            device->handle, day_request(index + R"(, "begin time": "")").c_str(), nullptr, nullptr),
        nullptr);
    EXPECT_THAT(take_calls(), IsEmpty());
    EXPECT_THAT(take_log(), IsEmpty());

    search(R"("channel": 2)", {});
    EXPECT_NE(by_file(index), nullptr);
    search(kBasic, {});
    EXPECT_EQ(by_file(index), nullptr);

    cache();
    start_login(*device, device_info(0, 4));
    EXPECT_EQ(by_file(index), nullptr);
    EXPECT_NE(by_file(cache()), nullptr);
}

TEST_F(Download, ByTimeTakesItsTypesFromTheRecordUnlessOthersAreGiven) {
    const std::string overrides = R"("streamtype": 0, "type": 6, "new type": [9, 8],
                                     "record type arr": [1, 2], "password": "key")";
    const std::tuple<std::string, uint32_t, size_t> layouts[] = {
        {kBasic, 56, 28}, {kDetailed, 76, 48}, {kWithText, 84, 48}};
    for (const auto& [keys, size, words] : layouts) {
        wire record = recording(size, 8).u32(words, 11).u32(words + 8, 13);
        if (size == 84) record.address(76, "own");
        const auto found = search(keys + R"(, "stream type": "sub stream")", {record}).at(0);

        wire expected = wire(592)
                            .u32(0, 3)
                            .u32(4, 2)
                            .u8(8, 1)
                            .time(16, 2024, 5, 1, 0, 0, 0)
                            .time(24, 2024, 5, 1, 23, 59, 59)
                            .text(32, long_name)
                            .u32(288, 1)
                            .u64(296, 1000)
                            .u32(320, 77)
                            .u32(368, 11)
                            .u32(376, 13)
                            .pointers({304, 312, 344, 352});
        if (size == 84) expected.pointers({384});
        const call plain = by_time(found, file_keys);
        EXPECT_TRUE(expected.matches(plain.record));

        const call changed = by_time(found, file_keys + ", " + overrides);
        expected.u32(4, 6).u8(8, 0).u32(368, 9).u32(372, 8).u64(360, changed.field<uint64_t>(360));
        EXPECT_TRUE(expected.matches(changed.record));
        EXPECT_EQ(changed.text_at(360), "key");
        EXPECT_EQ(plain.text_at(384).value_or(""), size == 84 ? "own" : "");
        EXPECT_EQ(changed.text_at(384).value_or(""), size == 84 ? "[1,2]" : "");
    }
}

TEST_F(Download, ByTimeEstimatesItsSize) {
    const auto found = search(
        kBasic, {recording(56, 8, 10, 1000), recording(56, 9, 10, 2000), recording(56, 12, 0, 70),
                 recording(56, 13, 1, 0xFFFFFFFF), recording(56, 14, 1, 0xFFFFFFFF)});
    const std::tuple<std::string, std::string, uint64_t> cases[] = {
        {"08:05:00", "10:00:00", 2500}, {"08:02:00", "08:05:00", 300},
        {"07:00:00", "09:01:00", 1200}, {"08:10:00", "09:00:00", 0},
        {"12:00:00", "12:00:00", 70},   {"12:30:00", "23:00:00", 0x1FFFFFFFE},
        {"08:05:00", "08:02:00", 0},
    };
    for (const auto& [from, to, size] : cases) {
        const call start = by_time(found.at(0), R"("begin time": "2024-05-01 )" + from +
                                                    R"(", "end time": "2024-05-01 )" + to + "\"");
        EXPECT_EQ(start.field<uint64_t>(296), size) << from << " to " << to;
    }
}

TEST_F(Download, ReportsStatusesTextsAndData) {
    const std::string json = day_request(index_key(search(kBasic, {recording(56, 8)}).at(0)));
    const auto on_data = [](const void* data, uint32_t length, void* user) {
        static_cast<inbox*>(user)->add({static_cast<const char*>(data), length});
        return 5;
    };
    const device_start_record_v1 record{device->handle, json.c_str(), inbox::receive, on_data,
                                        &reports};
    ASSERT_NE(qx_start_download_by_file_v1(&record), nullptr);
    const call start = last(kByFile);

    const std::pair<uint32_t, std::string> words[] = {{290, "download close"},
                                                      {291, "download ok"},
                                                      {292, "no file"},
                                                      {293, "unknown error"},
                                                      {294, "storage record file err"},
                                                      {295, "download percent"},
                                                      {306, "device playback"},
                                                      {307, "hdd format"},
                                                      {308, "not enough bandwidth"},
                                                      {310, "no authority"},
                                                      {311, "modify hdd"}};
    for (const auto& [code, word] : words) {
        send(start, 40, 48, code, 42U, uint64_t{7});
        EXPECT_THAT(reports.take(),
                    ElementsAre(styled(R"({"percent": 42, "status": ")" + word + R"("})")));
    }
    for (const char* text : {"as it came", static_cast<const char*>(nullptr)}) {
        send(start, 80, 48, text);
        EXPECT_EQ(send<int32_t>(start, 88, 48, static_cast<const void*>(text), 2U), text ? 5 : 1);
    }
    EXPECT_THAT(reports.take(), ElementsAre("as it came", "as"));

    const void* data = "data";
    ASSERT_NE(qx_start_download_by_time_v1(&record), nullptr);
    EXPECT_EQ(send<int32_t>(last(kByTime), 352, 312, data, 4U), 5);
    ASSERT_NE(qx_start_download_by_time(device->handle, json.c_str(), nullptr, nullptr), nullptr);
    EXPECT_EQ(send<int32_t>(last(kByTime), 352, 312, data, 4U), 1);
}

TEST_F(Download, SavesARecordingOfTheSimulatedRecorder) {
    simulate();
    const temporary_directory folder;
    ASSERT_NE(start_search(kWithText), nullptr);
    const Json::Value found = parsed(reports.take_with(kEndOfList).at(0));
    ASSERT_NE(by_file(index_key(found) + R"(, "file name": ")" + folder / "saved" + "\""), nullptr);
    reports.take_with("download ok");
    EXPECT_EQ(std::filesystem::file_size(folder / "saved"), found["size"].asUInt());
}

}  // namespace
}  // namespace test
