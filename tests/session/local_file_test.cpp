// Playback, thumbnails, conversion and queries of local files.
#include "support/playback_test.h"

namespace test {
namespace {

constexpr const char* kOpenList = "QXPlayNewOpenPlayFileListExV1";
constexpr const char* kOneFile = R"({"file name": "a"})";

void on_draw(void*, void*) {}
void on_further(const void*, uint32_t, void*) {}

wire entry(const std::string& path, const std::string& password) {
    return wire(1376).text(0, path).text(1056, password);
}

std::string line(const std::string& operation, const std::string& outcome) {
    return "[:] call <" + operation + "> " + outcome + "\n";
}

class LocalFile : public playback_test {
protected:
    void expect_opened(const std::vector<wire>& entries) {
        const call open = last(kOpenList);
        EXPECT_TRUE(wire(272).pointers({0}).u32(8, entries.size()).matches(open.record));
        EXPECT_TRUE(joined(entries).matches(open.targets.at(0)));
    }

    session_handle start_thumbnails(const char* json) {
        const auto on_picture = [](const void* data, uint32_t length, uint64_t zero, void* user) {
            EXPECT_EQ(zero, 0U);
            static_cast<inbox*>(user)->add(std::string(static_cast<const char*>(data), length));
        };
        return qx_start_local_playback_thumbnails(json, on_picture, &reports);
    }
};

TEST_F(LocalFile, PlaysOneFileWithItsTextsCutToFit) {
    const std::string json = R"({"file name": ")" + std::string(1500, 'f') + R"(", "password": ")" +
                             std::string(100, 'p') +
                             R"(", "file list": [{"path": "b"}], "disable hardware decode": true})";
    int window = 0;
    const local_playback_start_record record{json.c_str(), &window,        inbox::receive, &reports,
                                             on_draw,      inbox::receive, {on_further}};
    answer(kOpenList, 0);
    on("QXPlayStartPlay", [&](call&) { send_play_message(1); });
    const session_handle session = qx_start_local_playback(&record);
    EXPECT_THAT(last("QXPlayCreatePlayInstance").args, ElementsAre(0));
    EXPECT_EQ(last("QXPlaySetPlayWndEx").arg<void*>(1), &window);
    EXPECT_TRUE(wire(260).u8(4, 1).matches(last("QXPlaySetPlayWndEx").record));
    expect_opened({entry(std::string(1023, 'f'), std::string(63, 'p'))});

    for (const uint32_t code : {11, 21, 31, 32, 34, 35, 36, 37, 38, 39, 40, 33}) {
        send_play_message(code);
    }
    texts expected;
    for (const char* word :
         {"net file not enough", "file play end", "create decoder failed", "file create failed",
          "file write failed", "fisheye frame", "normal frame", "decode failed", "check crc failed",
          "need password", "network frame arrieved", "render picture", "unknown error"}) {
        expected.push_back(status(word));
    }
    EXPECT_EQ(reports.take(), expected);

    EXPECT_EQ(qx_stop_preview(session), -5);
    EXPECT_EQ(qx_stop_playback(session), 0);
    EXPECT_EQ(qx_stop_playback(session), 0);
    EXPECT_EQ(take_calls(),
              (texts{"QXPlayCreatePlayInstance", "QXPlaySetPlayWndEx", kOpenList,
                     "QXPlaySetCallbackMessageEx", "QXPlayRegisterSdkwrapperDrawCallback",
                     "QXPlaySetZoomCallback", "QXPlayRegisterManyCallbacks", "QXPlayStartPlay",
                     "QXPlayStopPlay", "QXPlayDestroyPlayInstance"}));
    EXPECT_THAT(take_log(), ElementsAre(line("local_playback start", "result:success"),
                                        line("local_playback stop", "result:success")));
}

TEST_F(LocalFile, PlaysAListAndTakesControls) {
    const session_handle session = start_local(R"({"password": "p", "file list": [
        {"path": "a", "begin time": 1, "end time": 18446744073709551615}, {"path": "b"}]})")
                                       .handle;
    expect_opened({entry("a", "p").u64(1024, 1).u64(1032, UINT64_MAX), entry("b", "p")});

    const std::pair<const char*, int64_t> seeks[] = {{"1970-01-02 00:00:00", 86'400},
                                                     {"2024-03-01 00:00:00", 1'709'251'200},
                                                     {"2100-03-01 01:02:03", 4'107'546'123},
                                                     {"1968-03-01 00:00:00", 60 * 86'400}};
    for (const auto& [text, seconds] : seeks) {
        EXPECT_EQ(qx_seek_by_time(session, text), 0);
        EXPECT_EQ(last("QXPlaySetCurPlayedTimeEX").arg<int64_t>(1), seconds * 1'000'000) << text;
    }
    EXPECT_EQ(qx_seek_by_key_frame_index(session, 7), 0);
    EXPECT_EQ(last("QXPlaySeekByKeyFrameIndex").args[1], 7U);
    EXPECT_EQ(set_mode(session, "single frame"), 0);
    EXPECT_EQ(last("QXPlaySetPlayMode").args[1], 48U);

    take_calls();
    for (const char* text : {"2024-03-01 00:00", "2024-13-01 00:00:00", "2024-00-01 00:00:00",
                             "2000000000-01-01 00:00:00", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(qx_seek_by_time(session, text), -1);
    }
    EXPECT_EQ(set_mode(session, "2 times reverse"), -1);
    EXPECT_EQ(qx_set_play_mode(session, "{"), -3);
    EXPECT_THAT(take_calls(), IsEmpty());

    answer("QXPlaySetCurPlayedTimeEX", 1);
    answer("QXPlaySeekByKeyFrameIndex", 1);
    EXPECT_EQ(qx_seek_by_time(session, kNoon), -1);
    EXPECT_EQ(qx_seek_by_key_frame_index(session, 7), -1);
    qx_stop_playback(session);
}

TEST_F(LocalFile, PlaysTheMembersOfAnObjectAsItsList) {
    const session_handle session =
        start_local(R"({"file list": {"z": {"path": "b", "end time": 2}, "a": {"path": "a"}}})")
            .handle;
    ASSERT_NE(session, nullptr);
    expect_opened({entry("a", ""), entry("b", "").u64(1032, 2)});
    qx_stop_playback(session);
}

TEST_F(LocalFile, EveryUserOfAFileTellsWhyItDidNotOpen) {
    const struct {
        int open_result, query_result;
        std::string word, playback_word = word;
    } cases[] = {
        {-2, -8, "qx_file_not_found"},
        {-3, -9, "qx_file_access_error"},
        {-4, -10, "qx_need_input_password"},
        {-5, -15, "qx_hk_mp4_file"},
        {-6, -16, "qx_unknown_mp4_file"},
        {-7, -2, "qx_unknown_error", "qx_decode_failed"},
        {-8, -2, "qx_unknown_error", "qx_frame_check_crc_failed"},
        {1, -2, "qx_unknown_error"},
    };
    const local_playback_start_record record{kOneFile};
    for (const auto& c : cases) {
        answer(kOpenList, c.open_result);
        answer("QXPlayOpenPlayFile", c.open_result);
        EXPECT_EQ(qx_start_local_playback(&record), nullptr);
        EXPECT_EQ(start_thumbnails(kOneFile), nullptr);
        EXPECT_THAT(take_log(),
                    ElementsAre(line("local_playback start", "error:" + c.playback_word),
                                line("local_playback stop", "result:success"),
                                line("local_playback_thumbnails start", "error:" + c.word),
                                line("local_playback_thumbnails stop", "result:success")));
        char buffer[256];
        EXPECT_EQ(qx_get_file_time("a", buffer, sizeof buffer), c.query_result);
        EXPECT_EQ(qx_get_file_key_frame_count("a"), 0);
    }
}

TEST_F(LocalFile, AStartWithoutJsonFilesOrPortFails) {
    for (const char* json :
         {"{}", R"({"file list": []})", R"({"file list": {}})", R"({"file list": "a"})"}) {
        EXPECT_EQ(start_local(json).handle, nullptr);
        EXPECT_THAT(take_log(),
                    ElementsAre(line("local_playback start", R"(result:"file list" is empty)"),
                                line("local_playback stop", "result:success")));
    }
    answer("QXPlayCreatePlayInstance", 0);
    for (const auto& [json, outcome] :
         {std::pair{"{", "error:qx_parse_json_error"}, {kOneFile, "result:fail"}}) {
        EXPECT_EQ(start_local(json).handle, nullptr);
        EXPECT_EQ(start_thumbnails(json), nullptr);
        EXPECT_EQ(qx_start_convert_file(json, nullptr, nullptr), nullptr);
        EXPECT_THAT(take_log(), ElementsAre(line("local_playback start", outcome),
                                            line("local_playback_thumbnails start", outcome),
                                            line("convert_file_type start", outcome)));
    }
    EXPECT_EQ(qx_start_local_playback(nullptr), nullptr);
    EXPECT_EQ(qx_get_file_time("a", nullptr, 0), -1);
}

TEST_F(LocalFile, DeliversThumbnails) {
    const auto send_picture = [&](const void* data, uint32_t length) {
        const call made = last("QXPlaySetCapturePictureCallback");
        as_callback(*standin::QXPlayStandIn(), made.args[0], [&] {
            made.arg<thumbnail_picture_callback>(2)(data, length, 9, made.arg<void*>(3));
        });
    };
    answer(kOpenList, 0);
    on("QXPlayStartPlay", [&](call&) { send_picture("early", 5); });
    for (const auto& [type, kind] : {std::pair{"png", 1U}, {"PNG", 2U}}) {
        const std::string json =
            R"({"file name": "a", "password": "p", "picture type": ")" + std::string(type) + "\"}";
        const session_handle session = start_thumbnails(json.c_str());
        EXPECT_THAT(last("QXPlayCreatePlayInstance").args, ElementsAre(7));
        EXPECT_EQ(last("QXPlaySetCapturePictureCallback").args[1], kind);
        expect_opened({entry("a", "p")});
        EXPECT_EQ(qx_input_local_playback_time(session, 12), 0);
        EXPECT_EQ(last("QXPlaySetCurPlayedTime").args[1], 12'000U);
        send_picture(nullptr, 1);
        send_picture("x", 0);
        send_play_message(11);
        EXPECT_THAT(reports.take(), ElementsAre("early"));

        EXPECT_EQ(qx_stop_local_playback_thumbnails(session), 0);
        EXPECT_EQ(qx_input_local_playback_time(session, 12), -1);
        EXPECT_THAT(
            take_calls(),
            ElementsAre("QXPlayCreatePlayInstance", kOpenList, "QXPlaySetCapturePictureCallback",
                        "QXPlaySetCallbackMessageEx", "QXPlayStartPlay", "QXPlaySetCurPlayedTime",
                        "QXPlayStopPlay", "QXPlayDestroyPlayInstance"));
        EXPECT_THAT(take_log(),
                    ElementsAre(line("local_playback_thumbnails start", "result:success"),
                                line("local_playback_thumbnails stop", "result:success")));
    }
}

TEST_F(LocalFile, Converts) {
    const char* const json = R"({"source file": "a", "target file": "b"})";
    on("QXPlayConvertFileStart", [](call& made) {
        as_callback(*standin::QXPlayStandIn(), made.args[0], [&] {
            EXPECT_EQ(made.arg<int32_t (*)(int32_t, void*)>(4)(37, made.arg<void*>(3)), 0);
        });
        made.result = 0;
    });
    const session_handle session = qx_start_convert_file(json, inbox::receive, &reports);
    EXPECT_THAT(last("QXPlayConvertFileStart").texts, ElementsAre("a", "b"));
    EXPECT_THAT(reports.take(), ElementsAre(styled(R"({"progress": 37})")));
    EXPECT_EQ(qx_capture_picture(session, "{}"), -1);
    EXPECT_EQ(qx_stop_convert_file(session), 0);
    EXPECT_EQ(qx_stop_convert_file(session), 0);
    EXPECT_THAT(take_calls(), ElementsAre("QXPlayCreatePlayInstance", "QXPlayConvertFileStart",
                                          "QXPlayConvertFileStop", "QXPlayDestroyPlayInstance"));

    answer("QXPlayConvertFileStart", 1);
    EXPECT_EQ(qx_start_convert_file(json, inbox::receive, &reports), nullptr);
    EXPECT_THAT(take_calls(), ElementsAre("QXPlayCreatePlayInstance", "QXPlayConvertFileStart",
                                          "QXPlayDestroyPlayInstance"));
    EXPECT_THAT(take_log(), ElementsAre(line("convert_file_type start", "result:success"),
                                        line("convert_file_type stop", "result:success"),
                                        line("convert_file_type start", "result:fail")));
}

TEST_F(LocalFile, AnswersItsTimeRangeAndKeyFrameCount) {
    answer("QXPlayOpenPlayFile", 0);
    answer(kOpenList, 0);
    on("QXPlayGetPlayFileTimeRange", [](call& made) {
        *made.arg<uint64_t*>(1) = 1'700'000'000'499'999;
        *made.arg<uint64_t*>(2) = 1'700'000'000'500'000;
        made.result = 0;
    });
    const std::string expected =
        styled(R"({"begin time": "2023-11-14 22:13:20", "end time": "2023-11-14 22:13:21",
        "begin time millisecond": 1700000000500, "end time millisecond": 1700000000500})");
    char buffer[256] = "untouched";
    EXPECT_EQ(qx_get_file_time("a", buffer, static_cast<int32_t>(expected.size())), -6);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_THAT(last("QXPlayOpenPlayFile").texts, ElementsAre("a"));
    EXPECT_THAT(take_calls(), ElementsAre("QXPlayCreatePlayInstance", "QXPlayOpenPlayFile",
                                          "QXPlayGetPlayFileTimeRange", "QXPlayClosePlayFile",
                                          "QXPlayDestroyPlayInstance"));

    file_time_v1_record record{R"({"filename": "a", "password": "p"})", buffer, sizeof buffer};
    EXPECT_EQ(qx_get_file_time_v1(&record), 0);
    EXPECT_EQ(buffer, expected);
    expect_opened({entry("a", "p")});
    record.json = "{";
    EXPECT_EQ(qx_get_file_time_v1(&record), -1);
    EXPECT_EQ(qx_get_file_time_v1(nullptr), -1);
    EXPECT_EQ(qx_get_file_time(nullptr, buffer, sizeof buffer), -14);

    answer("QXPlayGetKeyFrameCount", 12);
    EXPECT_EQ(qx_get_file_key_frame_count("a"), 12);
    EXPECT_EQ(qx_get_file_key_frame_count(nullptr), 0);
}

}  // namespace
}  // namespace test
