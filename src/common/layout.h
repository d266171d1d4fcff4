// Device records as data: one constant table per record drives its conversion to JSON and back.
//
//     constexpr field email_fields[] = {
//         text(4, 36, "SMTP"),
//         u32(220, "Port"),
//         u8(224, "Num").read_only(),
//         u8(228, "Days").array(7),
//     };
//     constexpr layout email_layout{264, email_fields};
//
// JSON is applied by one rule: an absent key writes 0 or the empty text, and a value of the wrong
// type leaves its field as it was.
#pragma once

#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "common/bytes.h"
#include "common/json.h"

namespace qx {

class field {
public:
    // Makes the JSON of a field that is neither number nor text, from the field's own bytes.
    using formatter = Json::Value (*)(byte_view);

    // The field `count` times; `stride` defaults to its size. Twice makes an array of arrays.
    constexpr field array(size_t count, size_t stride = 0) const {
        field result = *this;
        result.dimensions_.at(result.rank_++) = {narrow(count), narrow(stride ? stride : size())};
        return result;
    }

    // Every element of the array is an object {"item": value}.
    constexpr field items() const { return with(&field::items_); }
    // Answered but never written.
    constexpr field read_only() const { return with(&field::read_only_); }
    // Written but never answered.
    constexpr field set_only() const { return with(&field::set_only_); }
    // An absent or null key leaves the field alone.
    constexpr field if_present() const { return with(&field::if_present_); }
    // Elements that a short array does not reach are left alone.
    constexpr field partial() const { return with(&field::partial_); }
    // A written text is cut to leave room for its terminator.
    constexpr field terminated() const { return with(&field::terminated_); }

    // The same bytes under another key.
    constexpr field renamed(const char* key) const {
        field result = *this;
        result.key_ = key;
        return result;
    }

    // The array cut to a count that only the device knows; it never grows.
    constexpr field first(size_t count) const {
        field result = *this;
        result.outer().count = narrow(std::min(count, this->count()));
        return result;
    }

    // One element of the array, which must have it.
    constexpr field operator[](size_t index) const {
        if (index >= count()) throw std::out_of_range("no such element");
        field result = *this;
        result.offset_ = narrow(offset_ + index * result.outer().stride);
        --result.rank_;
        return result;
    }

    // One member of the nested object, which must have it.
    constexpr field member(std::string_view key) const {
        for (field result : std::span(members_, member_count_)) {
            result.offset_ += offset_;
            if (key == result.key_) return result;
        }
        throw std::out_of_range("no such member");
    }

    constexpr const char* key() const { return key_; }
    constexpr size_t count() const { return rank_ ? dimensions_[rank_ - 1].count : 0; }

    // A number's bits, without its sign extended.
    uint64_t get(byte_view record) const noexcept { return get(record, offset_); }
    void put(mutable_bytes record, uint64_t number) const noexcept { put(record, offset_, number); }
    std::string_view get_text(byte_view record) const noexcept { return get_text(record, offset_); }
    void put_text(mutable_bytes record, std::string_view text) const noexcept {
        put_text(record, offset_, text);
    }

    // The field's own bytes.
    template <class Byte>
    std::span<Byte> within(std::span<Byte> record) const noexcept {
        return slice(record, offset_, size());
    }

    // The field's value, and the reverse, whatever read_only, set_only and if_present say.
    Json::Value to_json(byte_view record) const { return to_json(record, offset_, rank_); }
    void assign(json::view value, mutable_bytes record) const {
        assign(value, record, offset_, rank_);
    }

    // The field as a member of an object, and the reverse.
    void add_to(Json::Value& object, byte_view record) const;
    void apply(json::view object, mutable_bytes record) const;

private:
    friend class layout;
    friend struct field_maker;

    enum class kind : uint8_t { unsigned_number, signed_number, text, object, formatted };

    struct dimension {
        uint32_t count;
        uint32_t stride;
    };

    constexpr field(kind type, size_t offset, size_t width, const char* key)
        : key_(key), offset_(narrow(offset)), width_(narrow(width)), kind_(type) {}

    static constexpr uint32_t narrow(size_t value) { return static_cast<uint32_t>(value); }

    constexpr field with(bool field::*flag) const {
        field result = *this;
        result.*flag = true;
        return result;
    }

    constexpr dimension& outer() { return dimensions_.at(rank_ - 1); }

    constexpr size_t size() const {
        size_t size = width_;
        for (size_t i = 0; i < rank_; ++i) {
            if (dimensions_[i].count == 0) return 0;
            size += size_t{dimensions_[i].count - 1} * dimensions_[i].stride;
        }
        return size;
    }

    uint64_t get(byte_view record, size_t offset) const noexcept;
    void put(mutable_bytes record, size_t offset, uint64_t number) const noexcept;
    std::string_view get_text(byte_view record, size_t offset) const noexcept;
    void put_text(mutable_bytes record, size_t offset, std::string_view text) const noexcept;
    Json::Value to_json(byte_view record, size_t offset, size_t rank) const;
    Json::Value element_to_json(byte_view record, size_t offset) const;
    void assign(json::view value, mutable_bytes record, size_t offset, size_t rank) const;
    void assign_element(json::view value, mutable_bytes record, size_t offset) const;

    const char* key_;
    const field* members_ = nullptr;
    formatter format_ = nullptr;
    uint32_t offset_;
    uint32_t width_;
    std::array<dimension, 2> dimensions_{};  // innermost first
    uint8_t rank_ = 0;
    uint8_t member_count_ = 0;
    uint8_t first_bit_ = 0;
    uint8_t bit_count_ = 0;
    kind kind_;
    bool items_ = false;
    bool read_only_ = false;
    bool set_only_ = false;
    bool if_present_ = false;
    bool partial_ = false;
    bool terminated_ = false;
};

struct field_maker {
    static constexpr field number(size_t offset, size_t width, bool is_signed, const char* key) {
        field result(is_signed ? field::kind::signed_number : field::kind::unsigned_number, offset,
                     width, key);
        result.bit_count_ = static_cast<uint8_t>(8 * width);
        return result;
    }

    static constexpr field bits(size_t offset, uint8_t first, uint8_t count, const char* key) {
        if (count == 0 || first + count > 8) throw std::logic_error("bits outside their byte");
        field result = number(offset, 1, false, key);
        result.first_bit_ = first;
        result.bit_count_ = count;
        return result;
    }

    static constexpr field text(size_t offset, size_t width, const char* key) {
        return {field::kind::text, offset, width, key};
    }

    static constexpr field object(size_t offset, const char* key, std::span<const field> members) {
        field result(field::kind::object, offset, 0, key);
        result.members_ = members.data();
        result.member_count_ = static_cast<uint8_t>(members.size());
        for (const field& member : members) {
            result.width_ = std::max(result.width_, field::narrow(member.offset_ + member.size()));
        }
        return result;
    }

    static constexpr field formatted(size_t offset, size_t width, const char* key,
                                     field::formatter format) {
        field result(field::kind::formatted, offset, width, key);
        result.format_ = format;
        return result.read_only();
    }
};

// clang-format off
constexpr field u8(size_t offset, const char* key)  { return field_maker::number(offset, 1, false, key); }
constexpr field u16(size_t offset, const char* key) { return field_maker::number(offset, 2, false, key); }
constexpr field u32(size_t offset, const char* key) { return field_maker::number(offset, 4, false, key); }
constexpr field u64(size_t offset, const char* key) { return field_maker::number(offset, 8, false, key); }
constexpr field i8(size_t offset, const char* key)  { return field_maker::number(offset, 1, true, key); }
constexpr field i16(size_t offset, const char* key) { return field_maker::number(offset, 2, true, key); }
constexpr field i32(size_t offset, const char* key) { return field_maker::number(offset, 4, true, key); }
// clang-format on

// `count` bits of one byte, from bit `first` up.
constexpr field bits(size_t offset, uint8_t first, uint8_t count, const char* key) {
    return field_maker::bits(offset, first, count, key);
}

constexpr field text(size_t offset, size_t width, const char* key) {
    return field_maker::text(offset, width, key);
}

// A nested object. Its members' offsets count from `offset`.
constexpr field object(size_t offset, const char* key, std::span<const field> members) {
    return field_maker::object(offset, key, members);
}

// A read-only field whose JSON a function makes.
constexpr field formatted(size_t offset, size_t width, const char* key, field::formatter format) {
    return field_maker::formatted(offset, width, key, format);
}

// One table of two, for records that share most of their fields.
template <size_t Shared, size_t Own>
constexpr auto joined(const field (&shared)[Shared], const field (&own)[Own]) {
    return [&]<size_t... S, size_t... O>(std::index_sequence<S...>, std::index_sequence<O...>) {
        return std::array{shared[S]..., own[O]...};
    }
    (std::make_index_sequence<Shared>(), std::make_index_sequence<Own>());
}

// A record's size and fields. Declared constexpr, it does not compile if a field leaves the record.
class layout {
public:
    constexpr layout() = default;
    constexpr layout(size_t size, std::span<const field> fields) : size_(size), fields_(fields) {
        for (const field& each : fields) {
            if (each.offset_ + each.size() > size) throw std::logic_error("field outside record");
        }
    }

    constexpr size_t size() const { return size_; }

    // For the code that reads a field by name, so that its offset is written once.
    consteval field operator[](std::string_view key) const {
        for (const field& each : fields_) {
            if (key == each.key_) return each;
        }
        throw std::logic_error("no such key");
    }

    Json::Value to_json(byte_view record) const;
    void add_to(Json::Value& object, byte_view record) const;
    void apply(json::view object, mutable_bytes record) const;

    // Whether the object gives a value to any field that can be written.
    bool is_mentioned_in(json::view object) const;

private:
    size_t size_ = 0;
    std::span<const field> fields_;
};

}  // namespace qx
