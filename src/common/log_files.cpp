#include "common/log_files.h"

#include <cstdio>
#include <fstream>
#include <memory>

#include "common/log.h"
#include "platform/system.h"

namespace qx {
namespace {

// The value of the first line that mentions log_path, without its blanks.
std::string read_log_path(const std::string& ini_path) {
    const auto close = [](std::FILE* file) { std::fclose(file); };
    const std::unique_ptr<std::FILE, decltype(close)> ini(std::fopen(ini_path.c_str(), "r"));
    char buffer[256];
    while (ini && std::fgets(buffer, sizeof buffer, ini.get())) {
        const std::string_view line = buffer;
        const size_t key = line.find("log_path");
        if (key == std::string_view::npos) continue;

        const size_t equals = line.find('=', key);
        if (equals == std::string_view::npos) break;
        std::string value(line.substr(equals + 1));
        std::erase_if(value, [](char c) { return c == ' ' || c == '\r' || c == '\n'; });
        return value;
    }
    return {};
}

}  // namespace

void open_wrapper_log() {
    const std::string host = host_executable_path();
    const size_t host_directory = host.rfind(kPathSeparator);
    if (host_directory == std::string::npos) return;

    const std::string path = read_log_path(host.substr(0, host_directory + 1) + "QXNet.ini");
    const size_t directory = path.rfind(path.find('\\') != std::string::npos ? '\\' : '/');
    if (directory == std::string::npos) return;
    open_log_file(path.substr(0, directory) + kPathSeparator + "QXWrapper.txt");
}

std::string rotated_log(const std::string& stem, int64_t max_size) {
    std::string path = stem + ".txt";
    if (max_size == 0) return path;

    const std::streamoff size = std::ifstream(path, std::ios::binary | std::ios::ate).tellg();
    if (size >= 0 && size > max_size) {
        const std::string older = stem + "_1.txt";
        std::remove(older.c_str());
        std::rename(path.c_str(), older.c_str());
    }
    return path;
}

}  // namespace qx
