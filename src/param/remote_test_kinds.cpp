#include "param/remote_test_kinds.h"

#include <utility>

#include "common/calendar.h"
#include "common/layout.h"
#include "common/text.h"
#include "param/records.h"

namespace qx {
namespace {

using test_record = std::optional<byte_buffer>;

template <const layout& Layout>
byte_buffer filled(json::view parameters) {
    byte_buffer record(Layout.size());
    Layout.apply(parameters, record);
    return record;
}

template <const layout& Layout>
test_record record_of(json::view parameters) {
    return filled<Layout>(parameters);
}

// Few of the tests' records begin with their size.
template <const layout& Layout>
test_record sized_record_of(json::view parameters) {
    byte_buffer record = filled<Layout>(parameters);
    put_size_word(record);
    return record;
}

template <size_t Size>
test_record zeros(json::view) {
    return byte_buffer(Size);
}

constexpr auto no_record = zeros<0>;

template <const layout& Layout>
Json::Value result_of(byte_view result) {
    return Layout.to_json(result);
}

// The part of a record that one of its fields selects; nothing for a value without a part.
layout variant_of(std::span<const layout> variants, uint64_t selector) {
    return selector < variants.size() ? variants[selector] : layout();
}

// ---- Results of many tests

constexpr layout empty_result;

constexpr field common_result_fields[] = {i32(0, "RetVal"), text(4, 500, "RetMsg")};
constexpr layout common_result{504, common_result_fields};

// ---- Servers and networks

constexpr field email_fields[] = {
    u16(0, "SSLSwitch"),          u16(2, "Port"),
    text(4, 36, "SMTP"),          text(40, 36, "SendEmail"),
    text(76, 36, "RecvEmail"),    text(112, 36, "SendEmailPW"),
    u8(148, "TestType"),          u8(149, "StopTest"),
    text(164, 36, "RecvEmail"),   text(200, 36, "RecvEmail_1"),
    text(236, 36, "RecvEmail_2"), text(272, 36, "username"),
};
constexpr layout EmailTestRecord{308, email_fields};

constexpr field long_email_fields[] = {
    u16(0, "SSLSwitch"),           u16(2, "Port"),
    text(4, 128, "SMTP"),          text(132, 128, "SendEmail"),
    text(260, 128, "RecvEmail"),   text(388, 128, "SendEmailPW"),
    u8(516, "TestType"),           u8(517, "StopTest"),
    text(532, 128, "RecvEmail"),   text(660, 128, "RecvEmail_1"),
    text(788, 128, "RecvEmail_2"), text(916, 128, "username"),
};
constexpr layout EmailTestRecordEx{1044, long_email_fields};

constexpr field ddns_fields[] = {
    u8(0, "ServerAddr"),    text(1, 36, "HostName"),       text(37, 36, "UserName"),
    text(73, 36, "UserPW"), u8(110, "s8M807UseLoginFlag"), u8(111, "s8UseDDNS"),
    u8(112, "s8IpType"),    text(124, 128, "s8UserUrl"),
};
constexpr layout DdnsTestRecord{252, ddns_fields};

constexpr field ftp_fields[] = {
    text(0, 36, "FtpIpAddr"),
    u32(36, "FtpPort"),
    text(40, 36, "FtpLoginName"),
    text(76, 36, "FtpLoginPwd"),
};
constexpr layout FtpTestRecord{128, ftp_fields};

constexpr field ip_fields[] = {text(8, 32, "IP")};
constexpr layout IpTestRecord{72, ip_fields};

constexpr field ip_result_fields[] = {u32(4, "ipValid")};
constexpr layout ip_result{72, ip_result_fields};

constexpr field wifi_fields[] = {
    text(0, 36, "ssid"),
    text(36, 32, "mac").read_only(),
    text(68, 128, "security").read_only(),
    i32(196, "rssi").read_only(),
    text(200, 36, "pskValue"),
};
constexpr layout WifiTestRecord{236, wifi_fields};

Json::Value wifi_list(byte_view result) {
    Json::Value list =
        json::object_of("COUNT", Json::UInt64{result.size() / WifiTestRecord.size()});
    byte_cursor entries(result);
    while (const auto entry = entries.take(WifiTestRecord.size())) {
        list["DATA"].append(WifiTestRecord.to_json(*entry));
    }
    return list;
}

Json::Value as_real(byte_view number) {
    return static_cast<double>(load<uint64_t>(number));
}

constexpr field bandwidth_fields[] = {
    formatted(8, 8, "TotalBandWidth", as_real),
    formatted(16, 8, "UsedBandWidth", as_real),
};
constexpr layout bandwidth_result{24, bandwidth_fields};

// ---- Disks and maintenance

constexpr field disk_fields[] = {u32(0, "HddBitmap"), u32(4, "ChBitmap")};
constexpr layout DiskTestRecord{20, disk_fields};

constexpr field disk_result_fields[] = {u8(0, "HddNO"), u8(1, "Process"), u8(2, "State")};
constexpr layout disk_result{16, disk_result_fields};

constexpr size_t kMaintainSize = 144;
constexpr field kMaintainMode = u8(4, "mode");
constexpr field kCaption = text(8, 128, "caption");
constexpr field repair_fields[] = {kCaption, u8(136, "RepaireType"), u8(137, "ErrorType")};
constexpr field upkeep_fields[] = {kCaption, u8(136, "EquipMaintain"), u8(137, "MaintainRes")};
constexpr field channel_upkeep_fields[] = {u32(8, "ChannelMask"), u8(12, "type")};
constexpr layout maintain_modes[] = {
    {kMaintainSize, repair_fields},
    {kMaintainSize, upkeep_fields},
    {kMaintainSize, channel_upkeep_fields},
};

test_record maintain_record(json::view parameters) {
    byte_buffer record = blank_record(kMaintainSize);
    kMaintainMode.apply(parameters, record);
    variant_of(maintain_modes, kMaintainMode.get(record)).apply(parameters, record);
    return record;
}

// ---- Channels

constexpr field channel_mask_fields[] = {u32(4, "ChannelMask"), u32(16, "ChannelMask_EX").array(8)};
constexpr layout ChannelMaskTestRecord{48, channel_mask_fields};

constexpr field channel_fields[] = {u32(4, "channel")};
constexpr layout ChannelTestRecord{24, channel_fields};

constexpr field channel_result_fields[] = {i32(4, "ErrorCode")};
constexpr layout channel_result{24, channel_result_fields};

constexpr field split_fields[] = {
    u8(4, "SplitMode"),
    u8(5, "PreviewMode"),
    u8(8, "ChnList").array(32),
};
constexpr layout split_result{40, split_fields};

test_record pir_selector(json::view parameters) {
    const json::view channel = parameters["channel"];
    const auto number = channel.within<uint8_t>();
    if (!number) return std::nullopt;
    const ChannelSelector selector =
        channel.reads_as_number() ? one_or_all_channels(*number) : one_or_all_channels();
    const byte_view bytes = bytes_of(selector);
    return byte_buffer(bytes.begin(), bytes.end());
}

// Devices differ in what follows these.
constexpr field pir_fields[] = {
    u8(280, "PirFlag"),
    u8(281, "SensitivityMode"),
    u8(282, "PIRTestEnable"),
};
constexpr layout pir_record{283, pir_fields};

// A step below a record would make records overlap, which no device sends, and a step of one
// byte three elements of each byte. It reads as damaged, as one of 0 does: no records.
Json::Value pir_list(byte_view result) {
    Json::Value lists(Json::objectValue);
    const auto step = load<int32_t>(result);
    const bool whole_records = step >= static_cast<int32_t>(pir_record.size());
    for (; whole_records && result.size() >= pir_record.size(); result = slice(result, step)) {
        for (const field& each : pir_fields) lists[each.key()].append(each.to_json(result));
    }
    return lists;
}

// ---- Reports

constexpr field report_fields[] = {
    u8(16, "alarmType"),
    u8(17, "reportType"),
    u8(18, "censusType"),
    u32(20, "channel"),
};
constexpr layout ReportTestRecord{24, report_fields};

// "year-month-day". A part that is missing repeats the one before it.
date_time_record report_date(std::string_view rest) {
    const auto number_in = [](std::string_view part) { return take_integer(part).value_or(0); };
    date_time date{};
    for (int32_t* part : {&date.year, &date.month}) {
        const size_t dash = rest.find('-');
        *part = number_in(rest.substr(0, dash));
        if (dash != std::string_view::npos) rest.remove_prefix(dash + 1);
    }
    date.day = number_in(rest);
    return to_record(date);
}

test_record report_record(json::view parameters) {
    byte_buffer record = filled<ReportTestRecord>(parameters);
    store(record, bytes_of(report_date(parameters["startTime"].text())));
    return record;
}

constexpr field report_result_fields[] = {
    u8(0, "alarmType"),
    u8(1, "version"),
    u32(4, "channel"),
    i32(8, "report").array(32).items(),
    i32(136, "reportExt").array(32).items(),
};
constexpr layout report_result{296, report_result_fields};

// ---- AI algorithms

constexpr uint16_t kAiTest = 436;
enum ai_sub_type : uint8_t { kAiQuery, kAiSet };
enum ai_type : uint8_t { kAiControl, kAiModes, kAiStatus, kAiParameters };

constexpr field ai_header_fields[] = {i32(8, "type"), u8(12, "subType")};
constexpr layout AiParamHeader{16, ai_header_fields};

constexpr size_t kAiParamRecordSize = 261'152;
constexpr field ai_control_fields[] = {text(16, 8, "CtrlAlgName"), u8(24, "CtrlAlgEnable")};
constexpr field ai_mode_fields[] = {
    u32(0, "isSet").read_only(),
    u32(4, "type"),
    text(8, 512, "param"),
};
constexpr field ai_modes_fields[] = {object(16, "modeParam", ai_mode_fields).array(4)};
constexpr field ai_status_fields[] = {i32(16, "alg_num").read_only()};
constexpr field ai_parameter_fields[] = {text(24, 8, "paramAlgName"),
                                         text(32, 261'120, "algParam")};
constexpr layout ai_types[] = {
    {kAiParamRecordSize, ai_control_fields},
    {kAiParamRecordSize, ai_modes_fields},
    {kAiParamRecordSize, ai_status_fields},
    {kAiParamRecordSize, ai_parameter_fields},
};
constexpr field kAiParameterLength = u32(16, "length");
constexpr field ai_status_columns[] = {
    text(24, 8, "alg_list").array(8),
    i32(88, "alg_status").array(8),
};

test_record ai_record(json::view parameters) {
    byte_buffer record = filled<AiParamHeader>(parameters);
    if (AiParamHeader["subType"].get(record) == kAiQuery) return record;

    record.resize(kAiParamRecordSize);
    const uint64_t type = AiParamHeader["type"].get(record);
    variant_of(ai_types, type).apply(parameters, record);
    if (type == kAiParameters) {
        kAiParameterLength.put(record, ai_types[kAiParameters]["algParam"].get_text(record).size());
    }
    return record;
}

Json::Value ai_result(byte_view result) {
    Json::Value answer = AiParamHeader.to_json(result);
    if (AiParamHeader["subType"].get(result) != kAiQuery) return answer;

    const uint64_t type = AiParamHeader["type"].get(result);
    variant_of(ai_types, type).add_to(answer, result);
    if (type == kAiStatus) {
        Json::Value& rows = answer["statusParam"];
        for (const field& column : ai_status_columns) {
            for (Json::ArrayIndex i = 0; i < column.count(); ++i) column[i].add_to(rows[i], result);
        }
    }
    return answer;
}

// ---- Tests whose purpose is the firmware's

constexpr field message_fields[] = {text(4, 500, "RetMsgInfo")};
constexpr layout RetMsgTestRecord{504, message_fields};

// The record goes whenever the key has a value; one that is no text leaves the message empty.
test_record message_record(json::view parameters) {
    const bool given = parameters["RetMsgInfo"].present();
    return given ? filled<RetMsgTestRecord>(parameters) : byte_buffer();
}

constexpr field message_result_fields[] = {
    i8(0, "InfoFlag"),
    i8(1, "ErrCode"),
    text(4, 500, "RetMsg"),
};
constexpr layout message_result{504, message_result_fields};

constexpr field request_type_fields[] = {u8(0, "ReqType"), u8(1, "ReqSubType")};
constexpr layout ReqTypeTestRecord{32, request_type_fields};

constexpr field request_type_result_fields[] = {
    u8(0, "MainType"),
    u8(1, "SubType"),
    i32(4, "RetValue"),
};
constexpr layout request_type_result{512, request_type_result_fields};

constexpr field error_fields[] = {text(0, 36, "RetMsg"), i32(36, "ErrCode")};
constexpr layout error_result{40, error_fields};

constexpr field signed_value_fields[] = {i32(4, "RetVal")};
constexpr layout signed_result{72, signed_value_fields};

constexpr field unsigned_value_fields[] = {u32(4, "RetVal")};
constexpr layout unsigned_result{72, unsigned_value_fields};

constexpr field status_fields[] = {i32(4, "status")};
constexpr layout status_result{264, status_fields};

using enum remote_test_call;
constexpr bool kAlsoEmpty = true;

// clang-format off
constexpr remote_test_kind kinds[] = {
    {301,     60'000, record_of<EmailTestRecord>,             result_of<common_result>, start_extended},
    {302,     12'000, record_of<DdnsTestRecord>,              result_of<common_result>},
    {303,          0, no_record,                              result_of<common_result>},
    {309,     10'000, record_of<DiskTestRecord>,              result_of<disk_result>},
    {312,     10'000, no_record,                              result_of<common_result>},
    {321,     30'000, message_record,                         result_of<message_result>},
    {323,     60'000, record_of<FtpTestRecord>,               result_of<common_result>},
    {327,      6'000, no_record,                              result_of<common_result>},
    {329,     10'000, sized_record_of<ChannelMaskTestRecord>, result_of<common_result>},
    {330,     10'000, sized_record_of<ChannelMaskTestRecord>, result_of<common_result>},
    {333,     10'000, no_record,                              result_of<common_result>, plain, kAlsoEmpty},
    {334,      6'000, maintain_record,                        result_of<common_result>},
    {336,     10'000, zeros<32>,                              result_of<split_result>},
    {337,     10'000, record_of<ReqTypeTestRecord>,           result_of<request_type_result>},
    {365,     10'000, record_of<IpTestRecord>,                result_of<ip_result>},
    {366,     30'000, no_record,                              result_of<empty_result>},
    {367,     10'000, no_record,                              result_of<signed_result>},
    {374,     10'000, record_of<DiskTestRecord>,              result_of<disk_result>},
    {403,     60'000, no_record,                              result_of<error_result>},
    {412,     60'000, record_of<EmailTestRecord>,             result_of<common_result>, stop_extended},
    {413,     60'000, record_of<EmailTestRecord>,             result_of<common_result>, start_extended},
    {420,     60'000, no_record,                              wifi_list, plain, kAlsoEmpty},
    {421,     60'000, record_of<WifiTestRecord>,              result_of<common_result>},
    {422,     60'000, sized_record_of<ChannelTestRecord>,     result_of<channel_result>},
    {425,     60'000, no_record,                              result_of<bandwidth_result>, plain, kAlsoEmpty},
    {427,     60'000, record_of<EmailTestRecordEx>,           result_of<common_result>, start_extended},
    {kAiTest, 12'000, ai_record,                              ai_result},
    {438,     10'000, no_record,                              result_of<unsigned_result>},
    {626,     12'000, no_record,                              result_of<status_result>},
    {710,     10'000, report_record,                          result_of<report_result>},
    {723,     10'000, pir_selector,                           pir_list},
};
// clang-format on

const remote_test_kind* kind_of(uint32_t code) {
    const auto* kind = std::ranges::find(kinds, code, &remote_test_kind::code);
    return kind == std::end(kinds) ? nullptr : kind;
}

}  // namespace

const remote_test_kind* find_remote_test(uint32_t code, json::view parameters) {
    if (code == kAiTest && !parameters["subType"].within<uint8_t>(kAiQuery, kAiSet)) return nullptr;
    return kind_of(code);
}

std::optional<Json::Value> remote_test_result_to_json(uint16_t code, byte_view result) {
    const remote_test_kind* kind = kind_of(code);
    if (result.empty() && !(kind && kind->reports_empty_result)) return std::nullopt;
    return kind ? kind->read_result(result) : common_result.to_json(result);
}

}  // namespace qx
