// Bytes from outside. Nothing else does arithmetic on a device's pointers: whatever lies beyond
// the end of a payload reads as zero.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qx {

static_assert(std::endian::native == std::endian::little, "records are read in the host's order");

using byte_view = std::span<const uint8_t>;
using mutable_bytes = std::span<uint8_t>;
using byte_buffer = std::vector<uint8_t>;
template <size_t Size>
using byte_array = std::array<uint8_t, Size>;

// A callback's pointer and length; empty for a null pointer or a negative length.
inline byte_view payload_of(const void* data, int64_t length) noexcept {
    if (!data || length <= 0) return {};
    return {static_cast<const uint8_t*>(data), static_cast<size_t>(length)};
}

// As much of the range as there is.
template <class Byte>
constexpr std::span<Byte> slice(std::span<Byte> bytes, size_t offset,
                                size_t size = SIZE_MAX) noexcept {
    if (offset >= bytes.size()) return {};
    return bytes.subspan(offset, std::min(size, bytes.size() - offset));
}

// A zero-filled record, or number, with as much of the payload in it as both hold.
template <class Record>
Record load(byte_view payload, size_t offset = 0) noexcept {
    static_assert(std::is_trivially_copyable_v<Record>);
    Record record{};
    const byte_view source = slice(payload, offset, sizeof record);
    if (!source.empty()) std::memcpy(&record, source.data(), source.size());
    return record;
}

template <class Record>
byte_view bytes_of(const Record& record) noexcept {
    static_assert(std::is_trivially_copyable_v<Record>);
    return payload_of(&record, sizeof record);
}

// Copies as much as the target has room for.
inline void store(mutable_bytes target, byte_view source) noexcept {
    std::copy_n(source.begin(), std::min(source.size(), target.size()), target.begin());
}

inline std::string_view as_text(byte_view bytes) noexcept {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline byte_view as_bytes(std::string_view text) noexcept {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

constexpr bool bit(uint64_t word, size_t index) noexcept {
    return index < 64 && (word >> index & 1) != 0;
}

// Records that lie as far apart as the first one's size word says. A size too small to hold the
// fields that are read of each, `least` bytes and at least the size word, makes the list empty: so
// records never overlap, and what is made of a list grows with its bytes, never with the count that
// the device gives. A record beyond the bytes reads as zeros. No record is 2 GiB long, so a larger
// size word reads as 0.
class self_sized_records {
public:
    explicit self_sized_records(byte_view bytes, size_t least = sizeof(uint32_t)) noexcept
        : bytes_(bytes),
          stride_(static_cast<uint32_t>(std::max(load<int32_t>(bytes), 0))),
          least_(std::max(least, sizeof stride_)) {}
    // QXNet's array of `count` records.
    self_sized_records(const void* first, uint32_t count, size_t least = sizeof(uint32_t)) noexcept
        : self_sized_records(payload_of(first, count > 0 ? sizeof stride_ : 0), least) {
        bytes_ = payload_of(first, static_cast<int64_t>(uint64_t{count} * stride_));
    }

    size_t size() const noexcept { return stride_ < least_ ? 0 : bytes_.size() / stride_; }
    uint32_t stride() const noexcept { return stride_; }
    byte_view operator[](size_t i) const noexcept { return slice(bytes_, i * stride_, stride_); }

private:
    byte_view bytes_;
    uint32_t stride_;
    size_t least_;
};

// Walks lists and reports whose sizes come from the device.
class byte_cursor {
public:
    explicit byte_cursor(byte_view bytes) noexcept : rest_(bytes) {}

    byte_view rest() const noexcept { return rest_; }

    // The next bytes, or nothing, without moving on, when fewer are left.
    std::optional<byte_view> take(size_t size) noexcept {
        if (size > rest_.size()) return std::nullopt;
        const byte_view taken = rest_.first(size);
        rest_ = rest_.subspan(size);
        return taken;
    }

private:
    byte_view rest_;
};

}  // namespace qx
