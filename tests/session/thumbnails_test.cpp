#include "support/recordings_test.h"

namespace test {
namespace {

constexpr const char* kQuery = "QXNetAsyncQueryRecordFileByDay";
constexpr const char* kPictures = "QXNetStartGetPlaybackThumbnails";
constexpr const char* kDelete = "QXNetRemoteTestEx";

// What is told of recording(stride, hour), for hours of one digit.
std::string detail(uint32_t index, int hour, const std::string& more = "") {
    const std::string start = "2024-05-01 0" + std::to_string(hour);
    return R"({"size": 1000, "type": 2, "index": )" + std::to_string(index) + R"(, "time": ")" +
           start + ":00:00 - " + start + R"(:10:00")" + more + "}";
}

std::string report(const std::string& type, const std::string& details,
                   const std::string& more = "") {
    return styled(R"({"callback type": ")" + type + R"(", "detail info": [)" + details + "]" +
                  more + "}");
}

class Thumbnails : public recordings_test {
protected:
    session_handle by_day(const std::string& keys = kBasic) {
        return qx_start_playback_thumbnails(device->handle, day_request(keys).c_str(),
                                            inbox::receive, &reports);
    }

    session_handle by_index(const std::string& list, const std::string& keys = kBasic) {
        const std::string json = day_request(R"("index": [)" + list + "], " + keys);
        return qx_start_playback_thumbnails_index(device->handle, json.c_str(), inbox::receive,
                                                  &reports);
    }

    // Sends the day's records and gives the first one's index.
    uint32_t send_day(const std::vector<wire>& records) {
        send_records(last(kQuery), records);
        day_list = reports.take().at(0);
        return parsed(day_list)["detail info"][0]["index"].asUInt();
    }

    std::string send_thumbnail(int hour, const char* file_name) {
        const wire item = joined({wire(64), recording(28, hour)});
        const wire result = wire(32).address(0, item.data()).address(24, file_name);
        send(last(kPictures), 16, 24, static_cast<const void*>(result.data()));
        return reports.take().at(0);
    }

    texts send_deleted(uint16_t code, const wire& items) {
        send<int32_t>(last(kDelete), 32, 24, code, static_cast<const void*>(items.data()),
                      items.size());
        return reports.take();
    }

    std::string day_list;
};

TEST_F(Thumbnails, ByDayListsTheRecordingsAndThenAsksForTheirPictures) {
    ASSERT_NE(by_day(R"("record type": 9, "stream type": "sub stream", "count": 4,
        "file directory": "pictures", "picture type": "png", "reverse callback": true)"),
              nullptr);
    EXPECT_TRUE(wire(392)
                    .u32(0, 3)
                    .u32(4, 9)
                    .u8(8, 1)
                    .time(88, 2024, 5, 1, 0, 0, 0)
                    .time(96, 2024, 5, 1, 23, 59, 59)
                    .u32(104, 4)
                    .u32(140, 4)
                    .pointers({112, 120})
                    .matches(last(kQuery).record));
    send_records(last(kQuery), {});
    EXPECT_THAT(reports.take(), IsEmpty());

    const uint32_t first = send_day({recording(40, 4), recording(40, 4), recording(40, 8)});
    EXPECT_GE(first, 11U);
    EXPECT_EQ(day_list, report("day search", detail(first, 8) + "," + detail(first + 1, 4) + "," +
                                                 detail(first + 2, 4)));
    const call pictures = last(kPictures);
    EXPECT_TRUE(wire(56).u32(8, 3).u32(40, 6).pointers({0, 16, 24, 32}).matches(pictures.record));
    EXPECT_TRUE(joined({recording(76, 8), recording(76, 4), recording(76, 4)})
                    .matches(pictures.targets.at(0)));
    EXPECT_EQ(pictures.text_at(32), "pictures");

    EXPECT_EQ(send_thumbnail(4, "a.png"),
              report("thumbnail search", detail(first + 1, 4), R"(, "file name": "a.png")"));
    EXPECT_EQ(send_thumbnail(5, nullptr),
              report("thumbnail search", detail(0, 5), R"(, "file name": "")"));

    ASSERT_NE(by_day(), nullptr);
    EXPECT_EQ(send_day({recording(80, 1), recording(80, 2)}), first + 3);
    EXPECT_TRUE(
        joined({recording(76, 1), recording(76, 2)}).matches(last(kPictures).targets.at(0)));
    EXPECT_EQ(by_day(R"("begin time": "today")"), nullptr);
}

TEST_F(Thumbnails, DropsADayListThatWouldTakeTheSessionPastItsBound) {
    ASSERT_NE(by_day(), nullptr);
    const uint32_t first = send_day({recording(40, 4), recording(40, 5)});
    const size_t asked = calls(kPictures).size();
    take_log();
    send_records(last(kQuery), std::vector<wire>((1 << 17) - 1, recording(28, 0)));
    EXPECT_THAT(reports.take(), IsEmpty());
    EXPECT_EQ(calls(kPictures).size(), asked);
    EXPECT_THAT(
        take_log(),
        ElementsAre("[cam ch:3] call <remote_playback_thumbnails day search> result:fail\n"));
    EXPECT_EQ(send_day({recording(40, 6)}), first + 2);

    // Records too short to hold a recording's times, type and size are none, whatever the count.
    send_records(last(kQuery), std::vector<wire>(1 << 17, recording(27, 0)));
    EXPECT_THAT(reports.take(), IsEmpty());
    EXPECT_EQ(send_day({recording(28, 7)}), first + 3);
}

TEST_F(Thumbnails, ByIndexAsksForTheCachedRecordingsOfTheDetailedLayout) {
    for (const auto& [keys, size] : {std::pair(kBasic, 56), std::pair(kWithText, 84)}) {
        EXPECT_EQ(by_index(search(keys, {recording(size, 8)}).at(0)["index"].asString()), nullptr);
    }
    const auto found = search(kDetailed, {recording(76, 4), recording(76, 8)});
    const std::string early = found.at(0)["index"].asString();
    const std::string late = found.at(1)["index"].asString();
    EXPECT_EQ(by_index(""), nullptr);
    EXPECT_EQ(by_index(late, R"("channel": 2)"), nullptr);
    EXPECT_THAT(take_log(), IsEmpty());

    const session_handle session =
        by_index(late + ", 1, " + early + ", " + late, R"("picture type": "PNG")");
    const call pictures = last(kPictures);
    EXPECT_TRUE(wire(56).u32(8, 3).u32(40, 5).pointers({0, 16, 24, 32}).matches(pictures.record));
    EXPECT_TRUE(joined({recording(76, 8), recording(76, 4), recording(76, 8)})
                    .matches(pictures.targets.at(0)));
    EXPECT_EQ(send_thumbnail(8, "b"),
              report("thumbnail search", detail(3795552796, 8), R"(, "file name": "b")"));
    EXPECT_EQ(qx_delete_playback_thumbnails(session, (R"({"index": [)" + late + "]}").c_str()), -7);
}

TEST_F(Thumbnails, DeletesRecordingsOfItsDayList) {
    const session_handle session = by_day();
    const uint32_t first = send_day({recording(76, 4), recording(76, 8)});
    const std::string json =
        R"({"index": [)" + std::to_string(first + 1) + ", 1, " + std::to_string(first) + "]}";
    take_calls();
    take_log();
    EXPECT_EQ(qx_delete_playback_thumbnails(session, "{"), -3);
    EXPECT_EQ(qx_delete_playback_thumbnails(session, R"({"index": []})"), -14);
    EXPECT_EQ(qx_delete_playback_thumbnails(session, R"({"index": [1]})"), -7);
    for (const int64_t larger : {first + (int64_t{1} << 32), int64_t{first} - (int64_t{1} << 32)}) {
        const std::string beyond = R"({"index": [)" + std::to_string(larger) + "]}";
        EXPECT_EQ(qx_delete_playback_thumbnails(session, beyond.c_str()), -7) << larger;
    }
    EXPECT_THAT(take_log(),
                ElementsAre("[cam] call <delete_playback_thumbnails> error:qx_parse_json_error\n"));

    const auto item = [](uint32_t size, int hour) {
        return joined({wire(72).u32(0, size), recording(size - 72, hour)});
    };
    EXPECT_EQ(qx_delete_playback_thumbnails(session, json.c_str()), 0);
    const call deletion = last(kDelete);
    EXPECT_TRUE(wire(48)
                    .u16(0, 426)
                    .u32(16, 296)
                    .u64(40, 10000)
                    .pointers({8, 24, 32})
                    .matches(deletion.record));
    EXPECT_TRUE(joined({item(148, 8), item(148, 4)}).matches(deletion.targets.at(8)));

    for (const uint32_t size : {100, 148, 160}) {
        EXPECT_THAT(send_deleted(426, joined({item(size, 8), item(size, 5).u32(4, 1)})),
                    ElementsAre(report("thumbnail delete",
                                       detail(first + 1, 8, R"(, "status": "success")") + "," +
                                           detail(0, 5, R"(, "status": "fail")"))));
    }
    // Items too short to hold a recording's times, type and size are none, whatever the length.
    for (const wire& no_items : {wire(0), wire(2, 1), wire(148), wire(100).u32(0, 148),
                                 wire(8).u32(0, 8), wire(99 * 1000).u32(0, 99)}) {
        EXPECT_THAT(send_deleted(426, no_items),
                    ElementsAre(styled(R"({"callback type": "thumbnail delete"})")));
    }
    EXPECT_THAT(send_deleted(427, item(148, 8)), IsEmpty());

    answer(kDelete, 0);
    EXPECT_EQ(qx_delete_playback_thumbnails(session, json.c_str()), -1);
    EXPECT_THAT(last("QXNetRemoteTestStopEx").args,
                ElementsAre(device->connection(), 0, deletion.handle));
    on(kDelete, nullptr);
    EXPECT_EQ(qx_delete_playback_thumbnails(session, json.c_str()), 0);
    EXPECT_EQ(qx_stop_playback_thumbnails(session), 0);
    EXPECT_THAT(take_calls(),
                ElementsAre(kDelete, "QXNetRemoteTestStopEx", kDelete, kDelete,
                            "QXNetAsyncQueryRecordFileStop", "QXNetStopGetPlaybackThumbnails",
                            "QXNetRemoteTestStopEx"));
}

// A deletion's result comes in a callback of a request that is the connection's own, whose stop
// waits for it. From there the application starts a job, and QXNet's start waits for the job's
// first callback, which logs the device out. The connection stops only once the session has ended,
// since until then the callback waits for the very thread that logs out.
TEST_F(Thumbnails, ADeletionsCallbackMayStartAJobWhoseFirstCallbackLogsOut) {
    const session_handle session = by_day();
    const uint32_t first = send_day({recording(76, 4)});
    const std::string json = R"({"index": [)" + std::to_string(first) + "]}";
    ASSERT_EQ(qx_delete_playback_thumbnails(session, json.c_str()), 0);
    const call deletion = last(kDelete);

    inbox job_reports;
    job_reports.reaction = [&](const std::string&) {
        EXPECT_EQ(qx_device_logout(device->handle), 0);
    };
    on("QXNetStartAlarmParamInfo", [&](call& made) {
        std::async(std::launch::async, [made] { send(made, 8, 16, uint64_t{1}); }).get();
    });
    reports.reaction = [&](const std::string&) {
        const human_face_start_record record{device->handle, {}, inbox::receive, &job_reports};
        qx_start_human_face_param(&record);
    };
    const wire items = joined({wire(72).u32(0, 148), recording(76, 4)});
    auto result = std::async(std::launch::async, [&] {
        send<int32_t>(deletion, 32, 24, uint16_t{426}, static_cast<const void*>(items.data()),
                      static_cast<uint32_t>(items.size()));
    });
    if (result.wait_for(kPatience) != std::future_status::ready) {
        ADD_FAILURE() << "the connection's stop waits for a callback that waits for it";
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);  // The threads cannot be joined.
    }
    EXPECT_THAT(job_reports.take(), ElementsAre(status("success")));
    EXPECT_THAT(standin::QXNetStandIn()->open_handles(), IsEmpty());
}

TEST_F(Thumbnails, AStopThatMeetsTheDayListLeavesNoRequestRunning) {
    const session_handle session = by_day();
    std::thread stopper;
    on(kPictures, [&](call&) {
        stopper = std::thread(qx_stop_playback_thumbnails, session);
        // The control fails differently once the stop has begun.
        while (qx_delete_playback_thumbnails(session, "{}") == -14) std::this_thread::yield();
    });
    send_day({recording(76, 8)});
    stopper.join();
    EXPECT_THAT(standin::QXNetStandIn()->open_handles(), ElementsAre("QXNetConnectionStartV1"));
}

TEST_F(Thumbnails, MayBeStoppedByAPictureThatComesBeforeItsRequestHasReturned) {
    const session_handle session = by_day();
    event stopping;
    std::thread picture;
    reports.reaction = [&](const std::string& text) {
        if (text == kEndOfList) qx_stop_playback_thumbnails(session);
    };
    on("QXNetAsyncQueryRecordFileStop", [&](call&) { stopping.set(); });
    on(kPictures, [&](call& made) {
        picture = std::thread([made] { send(made, 16, 24, static_cast<const void*>(nullptr)); });
        stopping.wait();
    });
    send_day({recording(76, 8)});
    picture.join();
    EXPECT_THAT(standin::QXNetStandIn()->open_handles(), ElementsAre("QXNetConnectionStartV1"));
}

}  // namespace
}  // namespace test
