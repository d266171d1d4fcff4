// Records as a test writes them down: offset by offset, with no help from the library's structs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace test {

using bytes = std::vector<uint8_t>;

class wire {
public:
    explicit wire(size_t size, uint8_t fill = 0) : bytes_(size, fill) {}
    explicit wire(bytes content) : bytes_(std::move(content)) {}

    wire& u8(size_t offset, uint64_t value) { return number(offset, 1, value); }
    wire& u16(size_t offset, uint64_t value) { return number(offset, 2, value); }
    wire& u32(size_t offset, uint64_t value) { return number(offset, 4, value); }
    wire& u64(size_t offset, uint64_t value) { return number(offset, 8, value); }
    wire& number(size_t offset, size_t width, uint64_t value);
    wire& f32(size_t offset, float value);
    wire& raw(size_t offset, const bytes& content);
    wire& fill(size_t offset, size_t size, uint8_t value = 0);
    wire& text(size_t offset, std::string_view text);
    wire& time(size_t offset, int year, int month, int day, int hour, int minute, int second);
    template <class T>
    wire& address(size_t offset, T* pointer) {
        return u64(offset, reinterpret_cast<uintptr_t>(pointer));
    }

    // Places where an expected record holds a pointer that is not null, whichever.
    wire& pointers(std::initializer_list<size_t> offsets);

    uint64_t number_at(size_t offset, size_t width) const;
    // Up to the first zero byte.
    std::string text_at(size_t offset, size_t width) const;

    const bytes& content() const { return bytes_; }
    const uint8_t* data() const { return bytes_.data(); }
    uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }

    // For EXPECT_TRUE; a failure names the offsets that differ.
    testing::AssertionResult matches(const bytes& actual) const;

private:
    bytes bytes_;
    std::vector<size_t> pointers_;
};

// Records one after another.
wire joined(const std::vector<wire>& records);

}  // namespace test
