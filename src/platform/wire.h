// What the declarations of QXNet and QXPlay have in common.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The stand-ins define this as their export mark.
#ifndef QX_IMPORTED_MARK
#define QX_IMPORTED_MARK
#endif

// An operation of QXNet or QXPlay. A record and its texts are read during the call only.
#define QX_IMPORTED extern "C" QX_IMPORTED_MARK

// Records spell their gaps out as members, so that `record{}` is zero in every byte.
#define QX_ASSERT_SIZE(record, size) \
    static_assert(sizeof(record) == (size) && std::is_standard_layout_v<record>)
#define QX_ASSERT_OFFSET(record, member, offset) static_assert(offsetof(record, member) == (offset))

namespace qx {

struct date_time_record {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t reserved;
};
QX_ASSERT_SIZE(date_time_record, 8);

}  // namespace qx
