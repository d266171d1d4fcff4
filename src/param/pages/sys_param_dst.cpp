/*
 * Reads and sets the general settings record, which contains a clock record and a time server
 * record as nested JSON objects. The tables describe the layout, and record_page does the rest
 * apart from filling the record for a set. That step applies the JSON first, then corrects long
 * years, and last writes the size words of the two inner records.
 */
#include "param/pages/pages.h"

namespace qx {
namespace {

// Two records within the record, each with a size word of its own.
constexpr field clock_fields[] = {
    u16(4, "Year"),
    u8(6, "Month"),
    u8(7, "Day"),
    u8(8, "Hour"),
    u8(9, "Minute"),
    u8(10, "Second"),
    u8(12, "TimeMode"),
    u8(13, "DateMode"),
    u8(14, "Dst"),
    u8(15, "Offset"),
    u8(16, "DstMode"),
    u8(17, "StartMonth"),
    u8(18, "StartWeek"),
    u8(19, "StartWeekDay"),
    u8(20, "EndMonth"),
    u8(21, "EndWeek"),
    u8(22, "EndWeekDay"),
    u8(23, "StartSecond"),
    u8(24, "EndSecond"),
    u8(28, "StartDate").array(3),
    u8(32, "StartHour").array(3),
    u8(36, "EndDate").array(3),
    u8(40, "EndHour").array(3),
};
// Offsets in clock_fields count from the start of the inner record, so "Year" is at 4 + 4 = 8 of
// the whole. The clock ends at 4 + 44 = 48, where the time server record begins.
constexpr size_t kClockOffset = 4, kClockSize = 44;

constexpr field ntp_fields[] = {u8(4, "NtpIPAddr"), u8(8, "UseNtp"), u8(9, "TimeZone"),
                                u32(16, "SyncPeriod")};
// This record ends at 48 + 20 = 68, the offset of "LanguageMask".
constexpr size_t kNtpOffset = 48, kNtpSize = 20;

constexpr field general_fields[] = {
    object(kClockOffset, "DSTSet", clock_fields),
    object(kNtpOffset, "NtpSet", ntp_fields),
    u32(68, "LanguageMask"),
    u8(72, "Language"),
    u8(73, "VideoFormat"),
    u8(74, "AutoLogout"),
    u8(76, "DateMode"),
    u8(77, "TimeMode"),
    u8(79, "ShowWizard"),
    u8(80, "hybirdEnable").read_only(),
    u8(81, "vgaresolution"),
    u8(82, "bIEChangeTime").set_only(),
    u32(84, "ExtendLanguageMask").read_only(),
    text(88, 64, "NtpServAddr"),
    u16(152, "TimeZone_EX"),
    u8(154, "WaterMark"),
    u8(155, "FishOrFace"),
    u32(156, "ClientAutoLogoutTime"),
    u32(160, "SiteNumber"),
    text(164, 128, "ServiceUrl"),
};
constexpr layout general_layout{292, general_fields};

// A year may come in full, but the device counts from 2000.
void shorten_years(json::view object, mutable_bytes record) {
    constexpr field clock = general_layout["DSTSet"];
    for (const field& date : {clock.member("StartDate"), clock.member("EndDate")}) {
        for (size_t i = 0; i < date.count(); ++i) {
            // All three parts of a date are checked, as the size of a value is enough to tell a
            // full year. In 2024, 3, 10 only the first exceeds 255 and is stored as 24; a year
            // given as 24 is left alone.
            const int32_t value = object[clock.key()][date.key()][i].low_bits<int32_t>();
            if (value > UINT8_MAX) date[i].put(record, value - 2000);
        }
    }
}

class SysParamDst final : public record_page {
public:
    SysParamDst() : record_page(single_record_form(524, general_layout.size()), general_layout) {}

private:
    void JsonToRecord(json::view object, mutable_bytes record) const override {
        // This must come before shorten_years, whose corrected bytes would otherwise be
        // overwritten by the plain values.
        general_layout.apply(object, record);
        shorten_years(object, record);
        // No key of the tables covers the inner size words, so they are written here, each over
        // its own slice of the record.
        put_size_word(slice(record, kClockOffset, kClockSize));
        put_size_word(slice(record, kNtpOffset, kNtpSize));
    }
};

}  // namespace

page_ptr make_sys_param_dst() {
    return std::make_unique<SysParamDst>();
}

}  // namespace qx
