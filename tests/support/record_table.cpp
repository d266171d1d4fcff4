#include "support/record_table.h"

#include <algorithm>
#include <random>
#include <sstream>

namespace test {

record_table::record_table(size_t size, std::string_view rows) : size_(size) {
    std::string text(rows);
    std::replace(text.begin(), text.end(), ';', '\n');
    std::istringstream lines(text);
    for (std::string line; std::getline(lines >> std::ws, line);) {
        std::istringstream words(line);
        cell field{};
        unsigned number = 0;
        words >> field.offset >> field.type >> number;
        if (field.type == 'b') {
            field.first_bit = number;
            field.width = 1;
            words.ignore() >> field.bit_count;
        } else {
            field.width = field.type == 't' ? number : number / 8;
            field.bit_count = number;
        }
        std::string path;
        if (!std::getline(words >> std::ws, path)) throw std::logic_error("bad row: " + line);
        if (path.starts_with("ro ") || path.starts_with("wo ")) {
            field.access = path.substr(0, 2);
            path.erase(0, 3);
        }
        expand(field, path);
    }
}

void record_table::expand(cell field, std::string_view path) {
    if (path.empty()) {
        cells_.push_back(field);
    } else if (path.front() == '[') {
        const size_t end = path.find(']');
        const std::string inside(path.substr(1, end - 1));
        const size_t slash = inside.find('/');
        const size_t stride =
            slash == std::string::npos ? field.width : std::stoul(inside.substr(slash + 1));
        field.path.emplace_back();
        for (Json::ArrayIndex i = 0; i < std::stoul(inside); ++i, field.offset += stride) {
            field.path.back() = i;
            expand(field, path.substr(end + 1));
        }
    } else {
        if (path.front() == '.') path.remove_prefix(1);
        const size_t end = std::min(path.find_first_of(".["), path.size());
        field.path.emplace_back(std::string(path.substr(0, end)));
        expand(field, path.substr(end));
    }
}

wire record_table::sample(uint32_t seed) const {
    std::mt19937 random(seed);
    wire record(size_);
    for (size_t i = 0; i < size_; ++i) record.u8(i, random());
    for (const cell& field : cells_) {
        if (field.type != 't') continue;
        const size_t length = seed % 2 == 0 ? field.width : 1 + random() % field.width;
        for (size_t i = 0; i < field.width; ++i) {
            record.u8(field.offset + i, i < length ? 'a' + random() % 26 : 0);
        }
    }
    return record;
}

Json::Value record_table::value_of(const cell& field, const wire& record) {
    if (field.type == 't') return record.text_at(field.offset, field.width);
    const unsigned above = 64 - field.first_bit - field.bit_count;
    const uint64_t top = record.number_at(field.offset, field.width) << above;
    if (field.type == 'i') return Json::Int64{static_cast<int64_t>(top) >> above};
    return Json::UInt64{top >> (64 - field.bit_count)};
}

void record_table::place(Json::Value& object, const cell& field, const wire& record) {
    Json::Value* at = &object;
    for (const auto& step : field.path) {
        at = step.isString() ? &(*at)[step.asString()] : &(*at)[step.asUInt()];
    }
    *at = value_of(field, record);
}

Json::Value record_table::answer(const wire& record, Json::Value object) const {
    for (const cell& field : cells_) {
        if (field.access != "wo") place(object, field, record);
    }
    return object;
}

Json::Value record_table::request(const wire& record, Json::Value object) const {
    for (const cell& field : cells_) place(object, field, record);
    return object;
}

wire record_table::overlay(wire base, const wire& source) const {
    for (const cell& field : cells_) {
        if (field.access == "ro") continue;
        const uint64_t mask =
            field.type == 'b' ? ((1U << field.bit_count) - 1) << field.first_bit : 0xFF;
        for (size_t at = field.offset; at < field.offset + field.width; ++at) {
            base.u8(at, (base.number_at(at, 1) & ~mask) | (source.number_at(at, 1) & mask));
        }
    }
    return base;
}

}  // namespace test
