// The motion page of a recorder whose regions are grids of blocks, the page's largest form. The
// baselines fetch and send their records through the stand-in too.
#include <json/reader.h>
#include <json/writer.h>

#include <cstring>

#include "platform/qxnet_param.h"
#include "rig.h"

namespace bench {
namespace {

constexpr uint8_t kChannels = 64;
constexpr uint32_t kMotionPage = 516;
// Bytes for each channel, so a page of 64 channels is 28160 bytes. The last field read, the third
// row at 408, ends exactly at 440.
constexpr uint32_t kRecordSize = 440;

// clang-format off
constexpr std::pair<const char*, size_t> byte_members[] = {
    {"Sensitivity", 8}, {"ChnSwitch", 9}, {"SendEmail", 10}, {"BuzzerMooTime", 11},
    {"RecordDelayTime", 16}, {"Record", 17}, {"ShowMessage", 18}, {"FullScreen", 19},
    {"MbRow", 52}, {"MbCol", 53}, {"AlarmOut", 54}, {"AlarmOutTime", 55}, {"FtpLink", 272},
    {"PushSwitch", 273}, {"WirelessAlarmSensor", 274}, {"LlluminationRing", 275},
    {"AudioAlert", 276}, {"AudioSelect", 277}, {"AlarmDurationTime", 278}, {"CloudNotify", 279},
    {"Pirflag", 280}, {"SensitivityExNight", 281}, {"onlySDexit", 282}, {"sendToFTP", 283},
    {"LightLinkage", 284}, {"LoudSpeaker", 285}, {"Distance", 286}, {"PageBit", 287},
    {"FtpVideoLink", 288}, {"CloudPicUpload", 289}, {"CloudVideoUpload", 290}, {"FTPUpload", 291},
};
// clang-format on

template <class Number>
Json::Value numbers(byte_view record, size_t offset, size_t count) {
    Json::Value array;
    for (size_t i = 0; i < count; ++i) {
        array.append(load<Number>(record, offset + i * sizeof(Number)));
    }
    return array;
}

// Has the form of QXNet's record callback, with the list as its user pointer. A record does not
// supply its channel here: the list's size so far does, so the records have to come in channel
// order.
void append_channel(const void* data, void* list) {
    const byte_view record = qx::payload_of(data, kRecordSize);
    auto& channels = *static_cast<Json::Value*>(list);
    // Taken before the element is added. Indexing below then grows the list by one.
    const Json::ArrayIndex channel = channels.size();
    Json::Value& element = channels[channel];
    element["ch"] = channel;
    for (const auto& [key, offset] : byte_members) element[key] = record[offset];
    element["RecordChannel"] = load<uint32_t>(record, 12);
    element["RegionSetting"] = numbers<uint8_t>(record, 20, 32);
    element["AlarmOutManager"] = numbers<uint8_t>(record, 56, recorder::kAlarmOutputs);
    element["BlockRegion"] = numbers<uint8_t>(record, 72, 200);
    element["RecordChannel_EX"] = numbers<uint32_t>(record, 312, 8);
    for (size_t i = 0; i < 3; ++i) {
        // append() turns the null member into an array on the first pass. The rows start at 344,
        // 376 and 408.
        element["AlarmOutManagerEx"].append(numbers<uint8_t>(record, 344 + 32 * i, 32));
    }
}

class motion_page {
public:
    motion_page() {
        // Each record begins with its own size, and the rest of it stays noise.
        for (size_t at = 0; at < records_.size(); at += kRecordSize) put(records_, at, kRecordSize);
        // The observer keeps this object's address, so the destructor has to remove it before the
        // object goes.
        standin::QXNetStandIn()->observe([this](standin::call& made) { answer(made); });
    }
    ~motion_page() { standin::QXNetStandIn()->observe(nullptr); }

protected:
    // The text stays in text_, so the pointer is good until the next query overwrites it or the
    // object is destroyed.
    const char* query() {
        require(qx_query_param(device_.handle(), R"({"message": 516, "type": 1000})", text_.data(),
                               static_cast<uint32_t>(text_.size())) == qx_success,
                "the query failed");
        return text_.data();
    }

    const recorder device_{kChannels};
    byte_buffer records_ = noise(kChannels * kRecordSize);

private:
    // Reports success for every call. A set passes on the records that it was given, and a query
    // hands over the page one record at a time through the request's own callback.
    void answer(standin::call& made) const {
        made.result = 1;
        if (made.name == "QXNetSetParam") {
            receive(qx::as_text(made.targets.at(offsetof(qx::ParamSetRequest, records))));
        } else if (made.name == "QXNetQueryParam") {
            const auto request = made.field<qx::ParamQueryRequest>(0);
            for (size_t at = 0; at < records_.size(); at += kRecordSize) {
                request.on_record(&records_[at], request.user);
            }
        }
    }

    std::vector<char> text_ = std::vector<char>(1 << 20);
};

class motion_query : motion_page {
public:
    void library() { receive(query()); }

    void baseline() {
        // A local that the callback fills, so all records must have arrived when QXNetQueryParam
        // returns.
        Json::Value list;
        const qx::ParamQueryRequest request{.code = kMotionPage,
                                            .record_size = kRecordSize,
                                            .on_record = append_channel,
                                            .user = &list};
        qx::QXNetQueryParam(device_.connection(), &request);
        receive(Json::FastWriter().write(list).c_str());
    }
};

// Sets what the query answered, so the records that reach the device are those that it had.
class motion_set : motion_page {
public:
    void library() { qx_set_param(device_.handle(), R"({"message": 516, "type": 2000})", data_); }

    void baseline() {
        Json::Value list;
        // The last argument turns off the collecting of comments. Of the parsed list only its size
        // is used, 64 here: the baseline sends the original records and does not rebuild them from
        // the text.
        Json::Reader().parse(data_, data_ + std::strlen(data_), list, false);
        const qx::ParamSetRequest request{
            .code = kMotionPage, .records = records_.data(), .record_count = list.size()};
        qx::QXNetSetParam(device_.connection(), &request);
    }

private:
    // The base class is complete before this member is set, so the observer is already there to
    // answer the query. No other query follows in this class, so the text stays as it is.
    const char* const data_ = query();
};

const bool queries = compare<motion_query>("motion_query");
const bool sets = compare<motion_set>("motion_set");

}  // namespace
}  // namespace bench
