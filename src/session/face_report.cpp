#include "session/face_report.h"

#include <cmath>
#include <forward_list>

#include "common/base64.h"
#include "common/calendar.h"
#include "common/json.h"

namespace qx {
namespace {

struct face_report_header {
    uint32_t size;
    int32_t item_count;  // with the shared background
    uint16_t version;
    uint8_t has_shared_background;
};
constexpr size_t kReportHeaderSize = offsetof(face_report_header, has_shared_background) + 1;

struct face_snap_item {
    uint32_t size;
    int32_t channel;
    int32_t first_picture_length;
    int32_t second_picture_length;
    uint32_t snap_id;
    uint8_t reserved1[16];
    date_time_record start;  // years count from 2000
    date_time_record end;
    uint8_t reserved2[2];
    uint8_t object_type;
    uint8_t reserved3;
    uint8_t score;
    uint8_t type_mode;
    uint8_t reserved4[6];
    int32_t feature_length;
    int32_t background_length;
    float age, beauty;
    uint8_t reserved5[12];
    float race, expression, gender, glass_type, mouth_mask;
};
QX_ASSERT_SIZE(face_snap_item, 112);
QX_ASSERT_OFFSET(face_snap_item, start, 36);
QX_ASSERT_OFFSET(face_snap_item, object_type, 54);
QX_ASSERT_OFFSET(face_snap_item, feature_length, 64);
QX_ASSERT_OFFSET(face_snap_item, race, 92);

constexpr uint16_t kFirstVersion = 2;
constexpr uint16_t kVersionWithFeature = 3;
constexpr uint16_t kVersionWithBackground = 4;
constexpr uint16_t kVersionWithAttributes = 5;

constexpr uint8_t kFace = 0;
constexpr uint8_t kOtherObject = 7;  // and above; the pictures of these mean nothing

// An item, with its pictures left in the report.
struct AICamSnapedInfo {
    face_snap_item header;
    byte_view first_picture, second_picture, feature, background;
};

// A report whose items have all been found whole. They are read again as they are written, so
// that they take no memory of their own.
struct parsed_report {
    uint16_t version;
    int64_t item_count;  // without the shared background
    byte_view items;
    byte_view shared_background;
};

bool take_item_header(byte_cursor& cursor, face_snap_item& header) {
    const auto size = load<uint32_t>(cursor.rest());
    const auto bytes = size < sizeof size ? std::nullopt : cursor.take(size);
    if (bytes) header = load<face_snap_item>(*bytes);
    return bytes.has_value();
}

bool take_payload(byte_cursor& cursor, int32_t length, byte_view& payload) {
    const auto bytes = cursor.take(std::max(length, 0));
    if (bytes) payload = *bytes;
    return bytes.has_value();
}

bool take_item(byte_cursor& cursor, uint16_t version, AICamSnapedInfo& item) {
    face_snap_item& header = item.header;
    if (!take_item_header(cursor, header)) return false;
    if (version < kVersionWithFeature) header.feature_length = 0;
    if (version < kVersionWithBackground) header.background_length = 0;
    const bool whole = take_payload(cursor, header.first_picture_length, item.first_picture) &&
                       take_payload(cursor, header.second_picture_length, item.second_picture) &&
                       take_payload(cursor, header.feature_length, item.feature) &&
                       take_payload(cursor, header.background_length, item.background);
    item.feature = item.feature.first(item.feature.size() / 4 * 4);
    if (header.object_type >= kOtherObject) item.first_picture = item.background = {};
    return whole;
}

// Gives each item to `visit`, which may end the walk by returning false; false too when an item
// is not whole. `cursor` is then at the end of the items taken.
template <class Visit>
bool walk_items(byte_cursor& cursor, uint16_t version, int64_t count, Visit visit) {
    AICamSnapedInfo item{};
    for (int64_t i = 0; i < count; ++i) {
        if (!take_item(cursor, version, item) || !visit(item)) return false;
    }
    return true;
}

std::optional<parsed_report> parse(byte_view bytes) {
    const auto header = load<face_report_header>(bytes);
    byte_cursor cursor(bytes);
    if (bytes.size() < kReportHeaderSize || header.version < kFirstVersion) return std::nullopt;
    if (!cursor.take(header.size)) return std::nullopt;

    parsed_report report{header.version,
                         int64_t{header.item_count} - (header.has_shared_background ? 1 : 0)};
    const byte_view items = cursor.rest();
    if (!walk_items(cursor, report.version, report.item_count, [](auto&) { return true; })) {
        return std::nullopt;
    }
    report.items = items.first(items.size() - cursor.rest().size());
    if (!header.has_shared_background) return report;

    face_snap_item last{};
    if (!take_item_header(cursor, last) ||
        !take_payload(cursor, last.first_picture_length, report.shared_background)) {
        return std::nullopt;
    }
    return report;
}

uint32_t snap_seconds(const date_time_record& record) {
    date_time time = from_record(record);
    time.year += 2000;
    return static_cast<uint32_t>(seconds_since_epoch(time, early_months::up_to_february));
}

int mapped_type(const face_snap_item& item) {
    const bool mappable = item.object_type == 3 || item.object_type == 4;
    if (item.type_mode == 0) return item.object_type;
    if (item.type_mode == 1 && mappable) return item.object_type;
    if (item.type_mode == 2 && mappable) return item.object_type + 2;
    return kOtherObject;
}

int attribute(float value) {
    // False for a NaN too.
    const bool is_integer = std::abs(value) < 0x1p31F;
    return is_integer ? static_cast<int8_t>(static_cast<int32_t>(value)) : 0;
}

Json::Value face_attributes(const face_snap_item& item) {
    Json::Value attributes = json::object_of("bFAttr", true);
    json::put(attributes, "Age", attribute(item.age));
    json::put(attributes, "Beauty", attribute(item.beauty));
    json::put(attributes, "Expression", attribute(item.expression));
    json::put(attributes, "Gender", attribute(item.gender));
    json::put(attributes, "GlassType", attribute(item.glass_type));
    json::put(attributes, "MouthMask", attribute(item.mouth_mask));
    json::put(attributes, "Race", attribute(item.race));
    return attributes;
}

// Makes the JSON of items. It keeps the Base64 texts, which that JSON only points at, until it
// makes the next one.
class item_writer {
public:
    explicit item_writer(const parsed_report& report)
        : version_(report.version), shared_background_(base64_encode(report.shared_background)) {}

    Json::Value face(const AICamSnapedInfo& item) {
        texts_.clear();
        Json::Value face = snap(item, "Image4");
        json::put(face, "Score", item.header.score);
        if (version_ >= kVersionWithAttributes) {
            json::put(face, "FaceAttr", face_attributes(item.header));
        }
        add_base64(face, "Image2", item.first_picture);
        add_base64(face, "Image3", item.second_picture);
        add_base64(face, "Feature", item.feature);
        return face;
    }

    Json::Value object(const AICamSnapedInfo& item) {
        texts_.clear();
        Json::Value object = snap(item, "Background");
        json::put(object, "Type", mapped_type(item.header));
        add_base64(object, "ObjectImage", item.first_picture);
        return object;
    }

private:
    Json::Value snap(const AICamSnapedInfo& item, const char* background_key) {
        const uint32_t start = snap_seconds(item.header.start);
        const uint32_t end = snap_seconds(item.header.end);
        Json::Value snap = json::object_of("SnapId", item.header.snap_id);
        json::put(snap, "Chn", item.header.channel);
        json::put(snap, "StartTime", start);
        json::put(snap, "EndTime", end == 0 ? start : end);
        if (!item.background.empty()) {
            add_base64(snap, background_key, item.background);
        } else if (!shared_background_.empty()) {
            json::put(snap, background_key, json::literal(shared_background_.c_str()));
        }
        return snap;
    }

    void add_base64(Json::Value& object, const char* key, byte_view bytes) {
        if (bytes.empty()) return;
        json::put(object, key, json::literal(texts_.emplace_front(base64_encode(bytes)).c_str()));
    }

    const uint16_t version_;
    const std::string shared_background_;
    std::forward_list<std::string> texts_;
};

}  // namespace

std::string describe_face_report(int type, int version) {
    Json::Value description = json::object_of("report type", type);
    json::put(description, "version", version);
    return json::styled(description);
}

std::vector<face_document> convert_face_report(byte_view report) {
    const auto parsed = parse(report);
    if (!parsed) return {};

    // The texts grow one item at a time, and the bound holds at each. Without it, a few megabytes
    // of tiny items, or a shared background repeated in each of them, would take gigabytes.
    const uint64_t longest = json::kMaxTextGrowth * report.size();
    item_writer writer(*parsed);
    json::styled_list faces("FaceInfo");
    json::styled_list objects("SnapedObjInfo");
    byte_cursor cursor(parsed->items);
    const bool within = walk_items(cursor, parsed->version, parsed->item_count, [&](auto& item) {
        if (item.header.object_type == kFace) {
            faces.append(writer.face(item));
        } else {
            objects.append(writer.object(item));
        }
        return faces.size() + objects.size() <= longest;
    });
    if (!within) return {};

    std::vector<face_document> documents;
    const auto add = [&](int type, json::styled_list& list) {
        if (list.empty()) return;
        documents.push_back(
            {std::move(list).finish(), describe_face_report(type, parsed->version)});
    };
    add(1, faces);
    add(2, objects);
    return documents;
}

}  // namespace qx
