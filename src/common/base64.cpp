#include "common/base64.h"

namespace qx {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

char* encode_group(char* out, uint32_t first, uint32_t second, uint32_t third) noexcept {
    const uint32_t group = first << 16 | second << 8 | third;
    out[0] = kAlphabet[group >> 18];
    out[1] = kAlphabet[group >> 12 & 63];
    out[2] = kAlphabet[group >> 6 & 63];
    out[3] = kAlphabet[group & 63];
    return out + 4;
}

}  // namespace

size_t base64_encode_to_buffer(char* buffer, byte_view bytes) noexcept {
    char* out = buffer;
    for (; bytes.size() >= 3; bytes = bytes.subspan(3)) {
        out = encode_group(out, bytes[0], bytes[1], bytes[2]);
    }
    if (!bytes.empty()) {
        out = encode_group(out, bytes[0], load<uint8_t>(bytes, 1), 0);
        std::fill(out - (3 - bytes.size()), out, '=');
    }
    return static_cast<size_t>(out - buffer);
}

std::string base64_encode(byte_view bytes) {
    std::string text(base64_size(bytes.size()), '\0');
    base64_encode_to_buffer(text.data(), bytes);
    return text;
}

}  // namespace qx
