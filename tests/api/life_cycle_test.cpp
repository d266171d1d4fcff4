#include <fstream>
#include <iomanip>

#include "support/library_test.h"

namespace test {
namespace {

namespace fs = std::filesystem;

using LifeCycle = library_test;

void on_p2p(const char*, void*) {}

TEST_F(LifeCycle, StartsAndStopsBothLibrariesInOrder) {
    EXPECT_EQ(qx_sdk_wrapper_uninit(), 0);
    EXPECT_THAT(take_calls(), ElementsAre("QXPlayDeinitPlayLib", "QXNetRelease"));

    EXPECT_EQ(qx_sdk_wrapper_init(nullptr), 0);
    EXPECT_TRUE(wire(280).matches(last("QXNetInit").record));
    EXPECT_THAT(last("QXPlayInitPlayLib").args, ElementsAre(4, 0, 0));
    EXPECT_THAT(take_calls(), ElementsAre("QXNetInit", "QXPlayInitPlayLib"));

    EXPECT_EQ(qx_sdk_wrapper_init("{"), -3);
    EXPECT_THAT(take_calls(), ElementsAre("QXNetInit", "QXPlayInitPlayLib"));

    EXPECT_EQ(qx_sdk_wrapper_init_v1(nullptr), -1);
    EXPECT_THAT(take_calls(), IsEmpty());
}

TEST_F(LifeCycle, AppliesTheWholeConfiguration) {
    int user = 0;
    sdk_wrapper_init_record record{R"({
        "max hardware decode num": 7, "enable hw render": true, "qx_audio_aec_model1_file": "m1",
        "qx_audio_aec_model2_file": "m2", "qx_audio_aec_model_key": "key",
        "jn main server addr": "main.example", "jn main server port": 8000,
        "jn sub server addr": "sub.example", "jn sub server port": 8001, "oem type": "K05",
        "region": "region_us", "disable_tutk_p2p_mode": true, "qx iot router": "router",
        "cache_directory": "cache"})",
                                   on_p2p, &user};
    record.reserved[255] = 9;
    ASSERT_EQ(qx_sdk_wrapper_init_v1(&record), 0);

    EXPECT_TRUE(wire(280).pointers({0}).address(8, on_p2p).address(16, &user).u8(279, 9).matches(
        last("QXNetInit").record));
    EXPECT_THAT(last("QXPlaySetMaxHardwareDecodeNumber").args, ElementsAre(7));

    const call play = last("QXPlayRegisterPlayInfo");
    EXPECT_TRUE(wire(280).pointers({0, 8, 16}).u32(24, 1).u8(28, 1).matches(play.record));
    EXPECT_EQ(play.text_at(0), "m1");
    EXPECT_EQ(play.text_at(8), "m2");
    EXPECT_EQ(play.text_at(16), "key");

    const call p2p = last("QXNetInitP2PServerInfo");
    wire expected(528);
    expected.text(0, "main.example").u32(128, 8000).text(132, "sub.example").u32(260, 8001);
    expected.raw(264, {9, 1, 1}).address(280, on_p2p).address(288, &user).pointers({296, 304});
    EXPECT_TRUE(expected.matches(p2p.record));
    EXPECT_EQ(p2p.text_at(296), "router");
    EXPECT_EQ(p2p.text_at(304), "cache");

    EXPECT_THAT(take_calls(),
                ElementsAre("QXNetInit", "QXPlayInitPlayLib", "QXPlaySetMaxHardwareDecodeNumber",
                            "QXPlayRegisterPlayInfo", "QXNetInitP2PServerInfo"));

    qx_sdk_wrapper_init(R"({"enable hw render": false, "near_vol": 5})");
    EXPECT_TRUE(wire(280).matches(last("QXPlayRegisterPlayInfo").record));
}

TEST_F(LifeCycle, IncompleteSettingsTakeNoEffect) {
    for (const std::string& config :
         texts{R"({"jn main server addr": "main", "jn main server port": 0})",
               R"({"jn main server addr": "main", "jn main server port": 4294967376})",
               R"({"jn sub server addr": "sub", "jn sub server port": 1})",
               R"({"jn main server port": 1, "jn main server addr": ")" + std::string(128, 'a') +
                   "\"}",
               R"({"oem type": "Movar", "region": "us", "qx iot router": 5})",
               R"({"qx_audio_aec_model1_file": "m1", "qx_audio_aec_model2_file": "m2"})",
               R"({"max hardware decode num": [], "enable hw render": null})", "[]"}) {
        EXPECT_EQ(qx_sdk_wrapper_init(config.c_str()), 0);
        EXPECT_THAT(take_calls(), ElementsAre("QXNetInit", "QXPlayInitPlayLib")) << config;
    }
}

TEST_F(LifeCycle, APeerToPeerCallbackAloneIsGivenToo) {
    int user = 0;
    for (const char* config : {static_cast<const char*>(nullptr), "{}"}) {
        const sdk_wrapper_init_record record{config, on_p2p, &user};
        ASSERT_EQ(qx_sdk_wrapper_init_v1(&record), 0);
        EXPECT_TRUE(wire(528)
                        .address(280, on_p2p)
                        .address(288, &user)
                        .matches(last("QXNetInitP2PServerInfo").record));
        EXPECT_THAT(take_calls(),
                    ElementsAre("QXNetInit", "QXPlayInitPlayLib", "QXNetInitP2PServerInfo"));
    }
}

TEST_F(LifeCycle, SetsUpTheLogsOfBothLibraries) {
    EXPECT_EQ(qx_init_log(nullptr), -1);
    EXPECT_EQ(qx_init_log_ex(nullptr), -1);
    EXPECT_EQ(qx_init_log("{"), -3);
    EXPECT_THAT(take_calls(), IsEmpty());

    const std::pair<std::string, size_t> switches[] = {
        {"net", 256}, {"main loop", 259}, {"p2p", 268}, {"http", 269}};
    for (const auto& [name, offset] : switches) {
        const std::string config = R"({"directory": "logs", "enable )" + name + R"( log": true})";
        ASSERT_EQ(qx_init_log(config.c_str()), 0);
        EXPECT_TRUE(wire(528)
                        .text(0, "logs/QXNetLog.txt")
                        .u8(offset, 1)
                        .pointers({336})
                        .matches(last("QXNetInitLog").record));
        EXPECT_EQ(last("QXNetInitLog").text_at(336), "logs");
        EXPECT_TRUE(wire(520)
                        .text(0, "logs/QXPlayLog.txt")
                        .pointers({256})
                        .matches(last("QXPlayInitLog").record));
        EXPECT_THAT(take_calls(), ElementsAre("QXNetInitLog", "QXPlayInitLog"));
    }

    qx_init_log((R"({"directory": ")" + std::string(300, 'd') + "\"}").c_str());
    EXPECT_TRUE(wire(520).fill(0, 255, 'd').pointers({256}).matches(last("QXPlayInitLog").record));
}

TEST_F(LifeCycle, MovesALogAsideOnlyAboveItsMaxSize) {
    const struct {
        uint64_t size;
        int64_t max_size;
        bool moved;
    } cases[] = {{1000, 1000, false},       {1001, 1000, true},
                 {1001, 0, false},          {0, -1, true},
                 {1ULL << 31, 1000, true},  {1001, 4294967295, false},
                 {1001, 4294968296, false}, {1001, -4294966296, true}};
    for (const auto& c : cases) {
        const temporary_directory logs;
        for (const char* name : {"QXNetLog.txt", "QXPlayLog.txt"}) {
            std::ofstream(logs / name).flush();
            fs::resize_file(logs / name, c.size);
        }
        std::ofstream(logs / "QXNetLog_1.txt") << "older";

        Json::Value config;
        config["directory"] = logs.path();
        config["max size"] = Json::Int64{c.max_size};
        ASSERT_EQ(qx_init_log(compact(config).c_str()), 0);
        EXPECT_NE(fs::exists(logs / "QXNetLog.txt"), c.moved) << c.size;
        EXPECT_EQ(fs::exists(logs / "QXPlayLog_1.txt"), c.moved) << c.size;
        std::string first_word;
        std::ifstream(logs / "QXNetLog_1.txt") >> std::setw(5) >> first_word;
        EXPECT_NE(first_word == "older", c.moved) << c.size;
    }
}

// What follows a zero of the directory could turn the rotation on the application's own file.
TEST_F(LifeCycle, ADirectoryEndsAtItsFirstZero) {
    const temporary_directory folder;
    std::ofstream(folder / "precious.db") << "the application's data";
    Json::Value config;
    config["directory"] = folder.path() + std::string("/precious.db\0/logs", 19);
    config["max size"] = 1;
    ASSERT_EQ(qx_init_log(compact(config).c_str()), 0);
    std::string kept;
    std::getline(std::ifstream(folder / "precious.db"), kept);
    EXPECT_EQ(kept, "the application's data");
    EXPECT_EQ(last("QXNetInitLog").text_at(336), folder / "precious.db");
    EXPECT_TRUE(wire(520)
                    .text(0, folder / "precious.db/QXPlayLog.txt")
                    .pointers({256})
                    .matches(last("QXPlayInitLog").record));
}

TEST_F(LifeCycle, ReportsItsVersion) {
    std::string buffer(8, 'x');
    EXPECT_EQ(qx_get_sdk_version(nullptr, 8), -14);
    EXPECT_EQ(qx_get_sdk_version(buffer.data(), 0), -14);
    EXPECT_EQ(qx_get_sdk_version(buffer.data(), -1), -14);
    EXPECT_EQ(qx_get_sdk_version(buffer.data(), 5), -6);
    EXPECT_EQ(buffer, std::string("\0\0\0\0\0xxx", 8));
    EXPECT_EQ(qx_get_sdk_version(buffer.data(), 6), 0);
    EXPECT_EQ(buffer, std::string("1.6.3\0xx", 8));
}

}  // namespace
}  // namespace test
