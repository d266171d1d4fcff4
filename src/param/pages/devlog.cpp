// Searches the device's own event log.
#include "common/calendar.h"
#include "param/pages/pages.h"
#include "platform/qxnet_device_log.h"

namespace qx {
namespace {

constexpr const char* kAnswerNothingFound = "suc";

DevlogTime search_time(json::view search, char suffix) {
    const auto part = [&](const char* name) { return search[std::string(name) + suffix]; };
    return {.second = part("second").low_bits<uint8_t>(),
            .minute = part("minute").low_bits<uint8_t>(),
            .hour = part("hour").low_bits<uint8_t>(),
            .day = part("day").low_bits<uint8_t>(),
            .month = part("month").low_bits<uint8_t>(),
            .year = part("year").low_bits<uint16_t>()};
}

Json::Value time_to_json(byte_view bytes) {
    const auto at = load<DevlogTime>(bytes);
    return format_date_time({at.year, at.month, at.day, at.hour, at.minute, at.second});
}

constexpr field log_time(size_t offset, const char* key) {
    return formatted(offset, sizeof(DevlogTime), key, time_to_json);
}

// What is read of an entry, however long the device makes it.
constexpr size_t kEntrySize = 64;

// An entry's texts have no width of their own.
constexpr field log_text(size_t offset, const char* key) {
    return text(offset, kEntrySize - offset, key);
}

constexpr field entry_fields[] = {log_time(0, "time"), u8(8, "Level"), u8(9, "MainType"),
                                  u16(12, "Operation")};
constexpr layout entry_layout{kEntrySize, entry_fields};

constexpr field kUser = log_text(16, "UserName");
constexpr field kMaxSize = kUser.renamed("MaxSize");

constexpr field body_0[] = {kUser, log_time(28, "TimeSrc"), log_time(36, "TimeDst"),
                            log_text(44, "IPaddr")};
constexpr field body_1[] = {kUser, log_text(32, "IPaddr")};
constexpr field body_2[] = {u32(16, "ChnID"), u8(20, "Record")};
constexpr field body_3[] = {kUser, log_text(28, "DstUser"), log_text(40, "IPaddr")};
constexpr field body_4[] = {kUser, log_time(32, "StartTime"), log_time(40, "EndTime"),
                            log_text(48, "IPaddr")};
constexpr field body_5[] = {kUser, u32(28, "HddID"), log_text(32, "SeriorNo"), i8(47, "Result"),
                            log_text(48, "IPaddr")};
constexpr field body_6[] = {kUser, u8(32, "Record"), log_text(48, "IPaddr")};

// By main type.
constexpr layout bodies[] = {{kEntrySize, body_0}, {kEntrySize, body_1}, {kEntrySize, body_2},
                             {kEntrySize, body_3}, {kEntrySize, body_4}, {kEntrySize, body_5},
                             {kEntrySize, body_6}};

Json::Value entry_to_json(byte_view entry) {
    const uint64_t type = entry_layout["MainType"].get(entry);
    Json::Value info = type < std::size(bodies) ? bodies[type].to_json(entry) : Json::Value();
    kMaxSize.add_to(info, entry);

    Json::Value object = entry_layout.to_json(entry);
    json::put(object, "LogInfo", std::move(info));
    return object;
}

// The count and size are the device's word; only the entries that arrived whole are read. Nothing
// when the text would pass its bound, since an entry of a few bytes still makes a whole object.
std::optional<std::string> block_to_json(byte_view block) {
    const auto header = load<DevlogBlockHeader>(block);
    byte_cursor entries(slice(block, sizeof header));
    json::compact_list answer("logArr");
    for (uint32_t i = 0; i < header.entry_count; ++i) {
        const auto entry = entries.take(header.entry_size);
        if (!entry || entry->empty()) break;
        answer.append(entry_to_json(*entry));
        if (answer.size() > json::kMaxTextGrowth * block.size()) return std::nullopt;
    }
    return answer.empty() ? json::compact(Json::objectValue) : std::move(answer).finish();
}

// The user value of a search's callback.
struct log_collector {
    void on_block(const void* data, int32_t length) {
        const byte_view block = payload_of(data, length);
        if (block.empty()) return;
        // Stands if there is no memory for the entries.
        answer = kAnswerFailed;
        answer = block_to_json(block).value_or(kAnswerFailed);
    }

    std::string answer = kAnswerNothingFound;
};

class Devlog final : public CParamBase {
public:
    std::string QueryWithData(const param_call& call, const std::string& data) override {
        const auto search = json::parse_page_data(data.c_str());
        if (!search) return kAnswerFailed;

        const DevlogSearchCondition condition{
            .start = search_time(search.root(), '1'),
            .end = search_time(search.root(), '2'),
            .main_type = search["MainType"].low_bits<uint32_t>(),
            .sub_type = search["SubType"].low_bits<uint16_t>(),
        };
        log_collector collector;
        const LogQueryRequest request{&condition, &collector,
                                      direct_relay<&log_collector::on_block>};
        if (QXNetQueryLog(call.connection_handle, &request) == 0) return kAnswerFailed;
        return std::move(collector.answer);
    }
};

}  // namespace

page_ptr make_devlog() {
    return std::make_unique<Devlog>();
}

}  // namespace qx
