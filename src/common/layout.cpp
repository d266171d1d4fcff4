#include "common/layout.h"

#include "common/text.h"

namespace qx {
namespace {

constexpr const char* kItemKey = "item";

constexpr uint64_t low_mask(size_t bit_count) {
    return UINT64_MAX >> (64 - bit_count);
}

// Null stands for an absent value of any type.
bool is_object_or_absent(json::view value) {
    return value.is_object() || !value.present();
}

// JSON cannot carry a text that is not UTF-8, such as a name in a device's own code page or one cut
// inside a character. What a query made of such a text must not replace it when it is set back:
// the device's bytes are written in its place, by the same rules as any text.
bool is_answer_to(std::string_view text, std::string_view stored) {
    if (text == stored || std::ranges::all_of(stored, [](char c) { return (c & 0x80) == 0; })) {
        return false;
    }
    const auto answered = json::parse(json::compact(json::string_of(stored)));
    return answered.root().text() == text;
}

}  // namespace

uint64_t field::get(byte_view record, size_t offset) const noexcept {
    return load<uint64_t>(record, offset) >> first_bit_ & low_mask(bit_count_);
}

void field::put(mutable_bytes record, size_t offset, uint64_t number) const noexcept {
    const uint64_t mask = low_mask(bit_count_) << first_bit_;
    const uint64_t word = (load<uint64_t>(record, offset) & ~mask) | (number << first_bit_ & mask);
    store(slice(record, offset, width_), bytes_of(word));
}

std::string_view field::get_text(byte_view record, size_t offset) const noexcept {
    return until_zero(as_text(slice(record, offset, width_)));
}

void field::put_text(mutable_bytes record, size_t offset, std::string_view text) const noexcept {
    fill_text(slice(record, offset, width_), terminated_ ? text.substr(0, width_ - 1) : text);
}

void field::add_to(Json::Value& object, byte_view record) const {
    if (!set_only_) json::put(object, key_, to_json(record));
}

void field::apply(json::view object, mutable_bytes record) const {
    if (read_only_) return;
    const json::view value = object[key_];
    if (value.present() || !if_present_) assign(value, record);
}

Json::Value field::to_json(byte_view record, size_t offset, size_t rank) const {
    if (rank == 0) {
        return items_ ? json::object_of(kItemKey, element_to_json(record, offset))
                      : element_to_json(record, offset);
    }
    const auto [count, stride] = dimensions_[rank - 1];
    Json::Value array = json::blank_array(count);
    for (Json::Value& element : array) {
        to_json(record, offset, rank - 1).swapPayload(element);
        offset += stride;
    }
    return array;
}

Json::Value field::element_to_json(byte_view record, size_t offset) const {
    switch (kind_) {
        case kind::unsigned_number:
            return Json::UInt64{get(record, offset)};
        case kind::signed_number: {
            const int unused_bits = 64 - bit_count_;
            return static_cast<Json::Int64>(get(record, offset) << unused_bits) >> unused_bits;
        }
        case kind::text:
            return json::string_of(get_text(record, offset));
        case kind::object:
            return layout(width_, {members_, member_count_}).to_json(slice(record, offset));
        case kind::formatted:
            return format_(slice(record, offset, width_));
    }
    return {};
}

void field::assign(json::view value, mutable_bytes record, size_t offset, size_t rank) const {
    if (rank == 0) {
        if (!items_) return assign_element(value, record, offset);
        if (is_object_or_absent(value)) assign_element(value[kItemKey], record, offset);
        return;
    }
    if (value.present() && !value.is_array()) return;

    const auto [count, stride] = dimensions_[rank - 1];
    size_t i = 0;
    for (const json::view element : value) {
        if (i == count) break;
        assign(element, record, offset + i++ * stride, rank - 1);
    }
    while (i < count && !partial_) assign({}, record, offset + i++ * stride, rank - 1);
}

void field::assign_element(json::view value, mutable_bytes record, size_t offset) const {
    switch (kind_) {
        case kind::unsigned_number:
        case kind::signed_number:
            if (value.reads_as_number() || !value.present()) put(record, offset, value.u64());
            break;
        case kind::text:
            if (value.reads_as_text() || !value.present()) {
                std::string text = value.text();
                const std::string_view stored = get_text(record, offset);
                if (is_answer_to(text, stored)) text = stored;
                put_text(record, offset, text);
            }
            break;
        case kind::object:
            if (is_object_or_absent(value)) {
                layout(width_, {members_, member_count_}).apply(value, slice(record, offset));
            }
            break;
        case kind::formatted:
            break;
    }
}

Json::Value layout::to_json(byte_view record) const {
    Json::Value object(Json::objectValue);
    add_to(object, record);
    return object;
}

void layout::add_to(Json::Value& object, byte_view record) const {
    for (const field& each : fields_) each.add_to(object, record);
}

void layout::apply(json::view object, mutable_bytes record) const {
    for (const field& each : fields_) each.apply(object, record);
}

bool layout::is_mentioned_in(json::view object) const {
    return std::any_of(fields_.begin(), fields_.end(), [&](const field& each) {
        return !each.read_only_ && object[each.key_].present();
    });
}

}  // namespace qx
