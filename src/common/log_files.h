// Where the log files lie: the library's own, as "QXNet.ini" says, and QXNet's and QXPlay's.
#pragma once

#include <cstdint>
#include <string>

namespace qx {

// Opens "QXWrapper.txt" in the directory of the log_path line of the "QXNet.ini" beside the host
// executable. Without such a line the library logs to the application's callback alone.
void open_wrapper_log();

// The path of a library's log file, which is first moved aside when it has grown too large.
std::string rotated_log(const std::string& stem, int64_t max_size);

}  // namespace qx
