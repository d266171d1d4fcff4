/*
 * Builds and reads records as plain bytes, low byte first. The integer, float and time writers all
 * end in number(), while text and fills go through raw(); both use at(), so a write past the
 * record's fixed size throws and never grows it. Writers return the record itself, so calls chain.
 * matches() compares the result with the bytes that a test received.
 */
#include "support/wire.h"

#include <bit>

namespace test {

wire& wire::number(size_t offset, size_t width, uint64_t value) {
    // Bits above the width are dropped: 0x1234 at width 2 stores 34 then 12, at width 1 only 34.
    // The width must not exceed 8, since a 64-bit shift is undefined.
    for (size_t i = 0; i < width; ++i) bytes_.at(offset + i) = static_cast<uint8_t>(value >> 8 * i);
    return *this;
}

wire& wire::f32(size_t offset, float value) {
    return u32(offset, std::bit_cast<uint32_t>(value));
}

wire& wire::raw(size_t offset, const bytes& content) {
    for (const uint8_t byte : content) bytes_.at(offset++) = byte;
    return *this;
}

wire& wire::fill(size_t offset, size_t size, uint8_t value) {
    return raw(offset, bytes(size, value));
}

wire& wire::text(size_t offset, std::string_view text) {
    return raw(offset, bytes(text.begin(), text.end()));
}

wire& wire::time(size_t offset, int year, int month, int day, int hour, int minute, int second) {
    // Seven bytes in all; the year 2024, 0x07E8, is stored as E8 07.
    u16(offset, year).u8(offset + 2, month).u8(offset + 3, day);
    return u8(offset + 4, hour).u8(offset + 5, minute).u8(offset + 6, second);
}

wire& wire::pointers(std::initializer_list<size_t> offsets) {
    pointers_.insert(pointers_.end(), offsets);
    return *this;
}

uint64_t wire::number_at(size_t offset, size_t width) const {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value |= uint64_t{bytes_.at(offset + i)} << 8 * i;
    return value;
}

std::string wire::text_at(size_t offset, size_t width) const {
    std::string text;
    // Text that fills the whole width needs no zero byte, as the width is tested before the byte
    // is read.
    for (size_t i = offset; i < offset + width && bytes_.at(i) != 0; ++i) {
        text += static_cast<char>(bytes_[i]);
    }
    return text;
}

testing::AssertionResult wire::matches(const bytes& actual) const {
    if (actual.size() != bytes_.size()) {
        return testing::AssertionFailure() << actual.size() << " bytes, not " << bytes_.size();
    }
    // A copy, since the actual pointers are written into it below and this record must stay as the
    // test wrote it.
    wire expected = *this;
    for (const size_t offset : pointers_) {
        const uint64_t pointer = wire(actual).number_at(offset, 8);
        if (pointer == 0) return testing::AssertionFailure() << "null pointer at " << offset;
        expected.u64(offset, pointer);
    }
    if (expected.bytes_ == actual) return testing::AssertionSuccess();

    auto failure = testing::AssertionFailure();
    for (size_t i = 0, shown = 0; i < actual.size() && shown < 24; ++i) {
        if (actual[i] == expected.bytes_[i]) continue;
        // The unary plus promotes the byte to int, which prints as a number and not as a
        // character.
        failure << "\n  byte " << i << " is " << +actual[i] << ", not " << +expected.bytes_[i];
        ++shown;
    }
    return failure;
}

wire joined(const std::vector<wire>& records) {
    bytes all;
    for (const wire& record : records) {
        // Only bytes are carried over, so offsets given to pointers() must be given again, counted
        // from the start of the joined record.
        all.insert(all.end(), record.content().begin(), record.content().end());
    }
    return wire(std::move(all));
}

}  // namespace test
