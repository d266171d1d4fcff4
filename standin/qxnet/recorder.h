// The one recorder that the stand-in simulates, at whatever address it is asked for.
#pragma once

#include <string_view>

#include "qxnet/net.h"

namespace standin {

inline constexpr std::string_view kRecorderUser = "admin";
inline constexpr std::string_view kRecorderPassword = "simulated";
inline constexpr uint8_t kRecorderChannels = 4;

template <class T>
void put(bytes& record, size_t offset, T value) {
    std::memcpy(&record.at(offset), &value, sizeof value);
}

inline void put_text(bytes& record, size_t offset, std::string_view text) {
    std::memcpy(&record.at(offset), text.data(), text.size());
}

}  // namespace standin
