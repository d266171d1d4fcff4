// QXNet: searches, downloads and thumbnails of a device's recordings.
#pragma once

#include <array>

#include "platform/wire.h"

namespace qx {

struct time_range {
    date_time_record begin;
    date_time_record end;
};

using record_type_words = std::array<uint32_t, 4>;

// One recording, in the detailed layout. The basic layout agrees with it up to `size`.
struct record_entry {
    uint32_t struct_size;
    time_range time;
    uint32_t type;
    uint32_t size;
    int32_t record_id;
    int32_t disk_event_id;
    uint8_t reserved1[2];
    uint8_t daylight_saving;
    uint8_t reserved2[9];
    record_type_words type_words;
    char type_text[8];
    uint8_t locked;
    uint8_t reserved3[3];
};
QX_ASSERT_SIZE(record_entry, 76);
QX_ASSERT_OFFSET(record_entry, daylight_saving, 38);
QX_ASSERT_OFFSET(record_entry, type_words, 48);

// The widest layout, and so room for a recording in any.
struct record_entry_with_text {
    record_entry entry;
    // A `const char*` that is not aligned: null, or JSON that holds "record_type_arr".
    std::array<uint8_t, 8> text_address;
};
QX_ASSERT_SIZE(record_entry_with_text, 84);

struct record_layout {
    uint32_t size;
    uint32_t struct_version;  // its name in a query
    uint32_t number;          // its name in a download
    uint32_t type_words_offset;

    bool operator==(const record_layout&) const = default;
};
inline constexpr record_layout kBasicRecords{56, 3, 1, 28};
inline constexpr record_layout kDetailedRecords{76, 4, 2, offsetof(record_entry, type_words)};
inline constexpr record_layout kRecordsWithText{84, 5, 3, offsetof(record_entry, type_words)};

// The records lie as far apart as the first one's size word says.
using record_list_callback = void (*)(const void* records, uint32_t count, void* user);
using no_authority_callback = void (*)(const uint8_t* flag, void* user);

struct month_query_record {
    uint32_t channel_mask[8];
    uint32_t record_type;
    uint8_t stream_type;
    uint8_t reserved1[79];
    time_range time;
    uint8_t reserved2[12];
    void* user;
    record_list_callback on_records;
    no_authority_callback on_no_authority;
    uint8_t reserved3[240];
};
QX_ASSERT_SIZE(month_query_record, 408);
QX_ASSERT_OFFSET(month_query_record, time, 116);
QX_ASSERT_OFFSET(month_query_record, user, 144);

struct month_result_record {
    uint32_t struct_size;
    date_time_record date;
};
QX_ASSERT_SIZE(month_result_record, 12);

struct day_query_record {
    uint32_t channel;
    uint32_t record_type;
    uint8_t stream_type;
    uint8_t reserved1[6];
    uint8_t smart_search;
    uint32_t smart_region[18];
    time_range time;
    uint32_t struct_version;
    uint32_t reserved2;
    record_list_callback on_records;
    void* user;
    no_authority_callback on_no_authority;
    uint32_t reserved3;
    uint32_t count;
    record_type_words type_words;
    const char* type_text;
    uint8_t reserved4[224];
};
QX_ASSERT_SIZE(day_query_record, 392);
QX_ASSERT_OFFSET(day_query_record, time, 88);
QX_ASSERT_OFFSET(day_query_record, count, 140);

// How both download requests end.
struct download_options {
    void (*on_status)(uint32_t status, uint32_t percent, uint64_t unused, void* user);
    void* user;
    uint32_t max_single_file_size;
    uint8_t reserved1[20];
    void (*on_text)(const char* text, void* user);
    int32_t (*on_data)(const void* data, uint32_t length, void* user);
    const char* password;
    record_type_words type_words;
    const char* type_text;
    uint8_t reserved2[200];
};

struct download_by_file_record {
    uint32_t channel;
    uint8_t stream_type;
    uint8_t reserved1[3];
    uint32_t layout_number;
    uint32_t reserved2;
    const record_entry_with_text* record;
    const char* file_name;  // in a buffer of 512 bytes
    uint32_t fixed;         // always 1
    uint32_t reserved3;
    download_options options;
};
QX_ASSERT_SIZE(download_by_file_record, 328);
QX_ASSERT_OFFSET(download_by_file_record, options, 40);

struct download_by_time_record {
    uint32_t channel;
    uint32_t record_type;
    uint8_t stream_type;
    uint8_t reserved1[7];
    time_range time;
    char file_name[256];
    uint32_t fixed;  // always 1
    uint32_t reserved2;
    uint64_t estimated_size;
    download_options options;
};
QX_ASSERT_SIZE(download_by_time_record, 592);
QX_ASSERT_OFFSET(download_by_time_record, options, 304);

// As far as it is known; only the recording's time, type and size are sure to be there.
struct thumbnail_item {
    uint8_t reserved[64];
    uint8_t record[offsetof(record_entry, record_id)];
};
QX_ASSERT_SIZE(thumbnail_item, 92);

struct thumbnail_result_record {
    const thumbnail_item* item;
    uint8_t reserved[16];
    const char* file_name;
};
QX_ASSERT_OFFSET(thumbnail_result_record, file_name, 24);

struct thumbnail_request_record {
    const record_entry* records;
    uint32_t count;
    uint32_t reserved1;
    // A null result ends the list.
    void (*on_thumbnail)(const thumbnail_result_record* result, void* user);
    void* user;
    const char* directory;
    uint32_t picture_type;
    uint8_t reserved2[12];
};
QX_ASSERT_SIZE(thumbnail_request_record, 56);

// Thumbnails are deleted by a remote test of this code, whose request and reply are lists of items.
inline constexpr uint16_t kDeleteThumbnails = 426;

struct thumbnail_delete_item {
    uint32_t struct_size;
    uint32_t result;  // 0 is success
    uint8_t reserved[64];
    record_entry record;
};
QX_ASSERT_SIZE(thumbnail_delete_item, 148);

QX_IMPORTED uint64_t QXNetAsyncQueryRecordFileByMonthV1(uint64_t connection,
                                                        const month_query_record* query);
QX_IMPORTED uint64_t QXNetAsyncQueryRecordFileByDayV1(uint64_t connection,
                                                      const day_query_record* query);
QX_IMPORTED int32_t QXNetAsyncQueryRecordFileStopV1(uint64_t connection, uint64_t query);

// The older query, with a handle of 32 bits.
QX_IMPORTED uint32_t QXNetAsyncQueryRecordFileByDay(uint64_t connection,
                                                    const day_query_record* query);
QX_IMPORTED int32_t QXNetAsyncQueryRecordFileStop(uint64_t connection, uint32_t query);

QX_IMPORTED uint64_t QXNetStartDownloadByFile(uint64_t connection,
                                              const download_by_file_record* record);
QX_IMPORTED uint64_t QXNetStartDownloadByTime(uint64_t connection,
                                              const download_by_time_record* record);
QX_IMPORTED int32_t QXNetStopDownloadFile(uint64_t* download);

QX_IMPORTED uint64_t QXNetStartGetPlaybackThumbnails(uint64_t connection,
                                                     const thumbnail_request_record* record);
QX_IMPORTED int32_t QXNetStopGetPlaybackThumbnails(uint64_t* thumbnails);

}  // namespace qx
