// A record's fields as a test writes them down, one per line or between semicolons:
//
//     4 u32 Port                 offset, type, JSON key; types are u8 to u64 and i8 to i64,
//     8 t36 Name                 t<width> for a text and b<first bit>.<count> for bits of a byte
//     44 u8 ro Num               "ro": answered only; "wo": written only
//     48 u8 Time.Hour            a member of a nested object
//     52 u8 Address[4].item      an array, here of objects
//     56 i16 Rect[4/8].x         with a stride of its own
//     88 u8 Grid[3/32][32]
#pragma once

#include <json/value.h>

#include "support/wire.h"

namespace test {

class record_table {
public:
    record_table(size_t size, std::string_view rows);

    // Random bytes, with texts in the text fields: of full width for an even seed, else shorter.
    wire sample(uint32_t seed) const;

    // The record as a query answers it, added to the members of `object`.
    Json::Value answer(const wire& record, Json::Value object = {}) const;
    // The record as an application sets it: the answer and the fields that are only written.
    Json::Value request(const wire& record, Json::Value object = {}) const;
    // `base` with every field that can be written taken from `source`.
    wire overlay(wire base, const wire& source) const;

private:
    struct cell {
        size_t offset, width;
        char type;
        unsigned first_bit, bit_count;
        std::string access;
        std::vector<Json::Value> path;  // keys and indexes
    };

    void expand(cell field, std::string_view path);
    static Json::Value value_of(const cell& field, const wire& record);
    static void place(Json::Value& object, const cell& field, const wire& record);

    size_t size_;
    std::vector<cell> cells_;
};

}  // namespace test
