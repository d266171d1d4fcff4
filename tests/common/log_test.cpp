#include "common/log.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace qx {
namespace {

namespace fs = std::filesystem;

TEST(Log, DropsAnEmptyLineAndOneThatDoesNotFit) {
    static std::vector<std::string> lines;
    set_log_callback([](const char* line, void* user) {
        EXPECT_EQ(user, nullptr);
        lines.emplace_back(line);
    });
    for (const size_t length : {0, 233, 234}) wrapper_log("%s", std::string(length, 'x').c_str());
    set_log_callback(nullptr);

    ASSERT_EQ(lines.size(), 1U);
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] x{233})")));
}

// Every program beside this one reads the same "QXNet.ini", so CTest runs this test alone.
TEST(WrapperLogFile, LiesWhereTheIniFileSays) {
    const fs::path ini = fs::path(host_executable_path()).replace_filename("QXNet.ini");
    const fs::path logs = fs::path(ini).replace_filename("wrapper-log-test");
    const std::string directory = logs.generic_string();
    const std::pair<std::string, bool> cases[] = {
        {"[log]\nlevel=3\nlog_path = " + directory + "/net.log \r\n", true},
        {"log_path=" + directory + "\\a/b.log", true},
        {"; log_path\nlog_path=" + directory + "/net.log\n", false},
        {"log_path=net.log\n", false},
    };
    for (const auto& [content, written] : cases) {
        fs::create_directory(logs);
        std::ofstream(ini, std::ios::binary) << content;
        std::ofstream(logs / "QXWrapper.txt") << "earlier\n";

        ASSERT_EQ(qx_sdk_wrapper_init(nullptr), 0);
        wrapper_log("running\n");
        qx_sdk_wrapper_uninit();
        wrapper_log("shut down\n");

        std::string text;
        std::getline(std::ifstream(logs / "QXWrapper.txt"), text, '\0');
        EXPECT_TRUE(
            std::regex_match(text, std::regex(written ? "earlier\n.{22}running\n" : "earlier\n")))
            << content << text;
    }
    fs::remove(ini);
    fs::remove_all(logs);
}

}  // namespace
}  // namespace qx
