// The one place that reads and writes JSON text. jsoncpp throws on a wrong type, a number out of
// range and deep nesting; the readers here do not.
#pragma once

#include <json/value.h>

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qx::json {

// A value inside a parsed document, or an absent one. A value of the wrong type reads as absent:
// 0, false, "", no members, no elements.
class view {
public:
    class iterator {
    public:
        explicit iterator(const Json::ValueConstIterator& at) : at_(at) {}
        view operator*() const { return view(*at_); }
        void operator++() { ++at_; }
        bool operator==(const iterator& other) const { return at_ == other.at_; }

    private:
        Json::ValueConstIterator at_;
    };

    view() noexcept : value_(&Json::Value::nullSingleton()) {}
    explicit view(const Json::Value& value) noexcept : value_(&value) {}
    explicit view(Json::Value&&) = delete;

    view operator[](std::string_view key) const;
    view operator[](size_t index) const;

    // The elements of an array.
    size_t size() const { return is_array() ? value_->size() : 0; }
    iterator begin() const { return iterator(elements().begin()); }
    iterator end() const { return iterator(elements().end()); }

    // Whether an object has the key, even with null for its value.
    bool has(std::string_view key) const { return find(key) != nullptr; }
    bool present() const { return !value_->isNull(); }
    bool is_object() const { return value_->isObject(); }
    bool is_array() const { return value_->isArray(); }
    bool is_string() const { return value_->isString(); }
    bool reads_as_number() const { return value_->isNumeric() || value_->isBool(); }
    bool reads_as_text() const { return is_string() || value_->isNumeric(); }

    // Integers drop their fraction. One that fits neither the unsigned nor the signed form of the
    // width reads as absent, 0, so that no number is taken for another: -1 gives 4294967295 as a
    // u32, while 2^32 + 1 does not give 1.
    uint32_t u32() const { return fitting<uint32_t>().value_or(0); }
    uint16_t u16() const { return fitting<uint16_t>().value_or(0); }
    uint8_t u8() const { return fitting<uint8_t>().value_or(0); }
    int32_t i32() const { return fitting<int32_t>().value_or(0); }
    // The number as a field of T's width holds it, when it fits the unsigned or the signed form of
    // that width; nothing when it fits neither. An absent value, like one of the wrong type, is 0.
    template <std::integral T>
    std::optional<T> fitting() const {
        static_assert(sizeof(T) < sizeof(int64_t), "any number fits 64 bits");
        const int64_t number = whole();
        if (number < std::numeric_limits<std::make_signed_t<T>>::min() ||
            std::cmp_greater(number, std::numeric_limits<std::make_unsigned_t<T>>::max())) {
            return std::nullopt;
        }
        return static_cast<T>(number);
    }
    // Integers that keep their low bits, as a record's field of their width takes them: only for
    // the fields whose numbers are stored so.
    uint64_t u64() const;
    template <std::integral T>
    T low_bits() const {
        return static_cast<T>(u64());
    }
    // The one reading for a number that has a range, or that selects: read whole, so that a larger
    // number is out of the range rather than in it by its low bits. Nothing when it is outside.
    // Integers drop their fraction, and an absent value, like one of the wrong type, is 0.
    template <std::integral T>
    std::optional<T> within(T low = std::numeric_limits<T>::min(),
                            T high = std::numeric_limits<T>::max()) const {
        static_assert(std::is_signed_v<T> || sizeof(T) < sizeof(int64_t), "held at INT64_MAX");
        const int64_t number = whole();
        if (std::cmp_less(number, low) || std::cmp_greater(number, high)) return std::nullopt;
        return static_cast<T>(number);
    }
    double real() const { return reads_as_number() ? value_->asDouble() : 0; }
    bool boolean() const { return real() != 0; }
    // Up to its first zero, so that nothing is built from what lies behind it: a path, a length, a
    // check or a record.
    std::string text() const;

    // For copying into a document that is being written.
    const Json::Value& value() const { return *value_; }

private:
    // The number without its fraction, held at the ends of 64 bits.
    int64_t whole() const;
    const Json::Value* find(std::string_view key) const;
    const Json::Value& elements() const { return is_array() ? *value_ : *view().value_; }

    const Json::Value* value_;
};

// A parsed text; false, and empty, when the text was null or did not parse.
class document {
public:
    document() = default;
    explicit document(Json::Value root) : root_(std::move(root)) {}

    explicit operator bool() const { return root_.has_value(); }
    view root() const& { return root_ ? view(*root_) : view(); }
    view root() && = delete;
    view operator[](std::string_view key) const& { return root()[key]; }
    view operator[](std::string_view key) && = delete;
    // The parsed value itself, moved out: null when there is none.
    Json::Value take() && { return root_ ? std::move(*root_) : Json::Value(); }

private:
    std::optional<Json::Value> root_;
};

document parse(const char* text);
document parse(std::string_view text);

// With jsoncpp's older reader, which takes the data of the parameter pages.
document parse_page_data(const char* text);

// A device's text, read as one that does not parse when jsoncpp would take for it more than
// kMaxTextGrowth times its size: with more values than one in 8 of its bytes, or values nested so
// deep that writing it again would. Five hundred values pass in any text.
document parse_from_device(std::string_view text);
// The same, with the older reader.
document parse_page_reply(std::string_view text);

// One member per line, indented by tabs: callbacks and most answers.
std::string styled(const Json::Value& value);
// One line and a line feed: the parameter pages.
std::string compact(const Json::Value& value);
// The same for an array whose elements are large: only one of them is in memory at a time.
std::string compact_array(size_t count, const std::function<Json::Value(size_t)>& element);
// One line: texts handed on to QXNet.
std::string one_line(const Json::Value& value);

// {key: [elements]} as `compact` writes it, made one element at a time like a `styled_list`.
class compact_list {
public:
    explicit compact_list(const char* key);

    void append(const Json::Value& element);
    bool empty() const { return empty_; }
    // That of the finished text.
    size_t size() const { return text_.size() + kEnd.size(); }
    std::string finish() &&;

private:
    static constexpr std::string_view kEnd = "]}\n";

    std::string text_;
    bool empty_ = true;
};

// The most that a text may grow beyond the device's bytes that it comes from. A real list or report
// stays far under it; one that would pass it, say with a million one-byte entries, is damaged.
inline constexpr uint64_t kMaxTextGrowth = 16;

// {key: [elements]} as `styled` writes it, made one element at a time, so that a long list is
// never a document in memory: only its text is.
class styled_list {
public:
    explicit styled_list(const char* key);
    // After the members of `before`, an object whose keys all come before `key`.
    styled_list(const Json::Value& before, const char* key);

    void append(const Json::Value& element);
    bool empty() const { return empty_; }
    // That of the finished text.
    size_t size() const { return text_.size() + end().size(); }
    std::string finish() &&;

private:
    std::string_view end() const { return empty_ ? "[]\n}" : "\n\t]\n}"; }

    std::string text_;
    bool empty_ = true;
};

// A key or text that outlives the document, so that jsoncpp need not copy it.
using literal = Json::StaticString;

// Adds a member whose key is a literal.
template <class Value>
void put(Json::Value& object, const char* key, Value&& value) {
    object[literal(key)] = Json::Value(std::forward<Value>(value));
}

// An object of one member whose key is a literal.
template <class Value>
Json::Value object_of(const char* key, Value&& value) {
    Json::Value object;
    put(object, key, std::forward<Value>(value));
    return object;
}

// An array of nulls to fill, faster than one that is appended to. A model of each count is kept
// for good, so the count must have a small bound: a record table's, or the number of channels.
Json::Value blank_array(size_t count);

inline Json::Value string_of(std::string_view text) {
    return text.empty() ? Json::Value(literal(""))
                        : Json::Value(text.data(), text.data() + text.size());
}

}  // namespace qx::json
