// A report of four faces, each with two pictures and a background of its own: 1 MiB in all.
#include <openssl/evp.h>

#include "platform/qxnet_jobs.h"
#include "rig.h"

namespace bench {
namespace {

constexpr uint8_t kVersion = 4;
constexpr uint32_t kFaces = 4;
constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kItemSize = 112;
constexpr uint32_t kPictureSize = 32 << 10;
constexpr uint32_t kBackgroundSize = 192 << 10;
// 112 + 2 * 32768 + 196608 = 262256 bytes. Four of these and the header make a report of 1049040
// bytes.
constexpr uint32_t kFaceSize = kItemSize + 2 * kPictureSize + kBackgroundSize;

constexpr qx::date_time_record kSnapTime{24, 5, 1, 8, 0, 0};
// The same time as kSnapTime, 2024-05-01 08:00:00, in Unix seconds when read as UTC. The two
// constants have to change together, since the baseline writes this one without converting the
// other.
constexpr uint32_t kSnapSeconds = 1714550400;

byte_buffer report_of_faces() {
    // Noise fills the whole report first, so the pictures need no further work. The fields set
    // below have to be written after it.
    byte_buffer report = noise(kHeaderSize + kFaces * kFaceSize);
    put(report, 0, kHeaderSize);
    put(report, 4, kFaces);
    put<uint32_t>(report, 8, kVersion);
    // Each face's pictures follow its item directly, so the next item is always kFaceSize further
    // on and the loop ends exactly at the end of the report.
    for (size_t at = kHeaderSize; at < report.size(); at += kFaceSize) {
        put(report, at, kItemSize);
        for (const size_t length : {8, 12}) put(report, at + length, kPictureSize);
        for (const size_t time : {36, 44}) put(report, at + time, kSnapTime);
        put<uint8_t>(report, at + 54, 0);   // a face
        put<uint32_t>(report, at + 64, 0);  // without a feature
        put(report, at + 68, kBackgroundSize);
    }
    return report;
}

std::string base64(byte_view bytes) {
    // Four characters for every three bytes begun: a picture of 32768 bytes takes 10923 * 4 =
    // 43692. EVP_EncodeBlock also writes a closing NUL, which falls on the string's own
    // terminator.
    std::string text((bytes.size() + 2) / 3 * 4, '\0');
    EVP_EncodeBlock(reinterpret_cast<uint8_t*>(text.data()), bytes.data(),
                    static_cast<int>(bytes.size()));
    return text;
}

class face_report {
public:
    // Starts the subscription once and keeps the callback and user pointer that the library gave
    // to QXNet. library() then calls them directly, so the start is not part of what is measured.
    face_report() {
        const human_face_start_record start{device_.handle(), {on_report}};
        const standin::call made = call_during("QXNetStartAlarmRequestInfo",
                                               [&] { qx_start_human_face_alarm_report(&start); });
        subscription_ = made.field<qx::face_report_subscription>(0);
    }

    void library() {
        const qx::face_report_info binary{};
        subscription_.on_data(report_.data(), static_cast<int32_t>(report_.size()), &binary,
                              subscription_.user);
    }

    // Builds the document from the same report, reading each item's fields at their offsets and
    // encoding its three pictures one after another. The times come ready made from kSnapSeconds.
    void baseline() {
        Json::Value document;
        for (uint32_t i = 0; i < kFaces; ++i) {
            // This view runs on to the end of the report, so the pictures below are cut out by
            // explicit lengths.
            const byte_view item = byte_view(report_).subspan(kHeaderSize + i * kFaceSize);
            const byte_view pictures = item.subspan(kItemSize);
            Json::Value& face = document["FaceInfo"][i];
            face["Chn"] = load<int32_t>(item, 4);
            face["SnapId"] = load<uint32_t>(item, 16);
            face["StartTime"] = kSnapSeconds;
            face["EndTime"] = kSnapSeconds;
            face["Score"] = item[56];
            face["Image2"] = base64(pictures.first(kPictureSize));
            face["Image3"] = base64(pictures.subspan(kPictureSize, kPictureSize));
            face["Image4"] = base64(pictures.subspan(2 * kPictureSize, kBackgroundSize));
        }
        receive(styled(document));
    }

private:
    // Static because the library takes a plain function pointer. It passes the finished text to
    // receive(), where the baseline's document ends up too.
    static void on_report(const void* data, int32_t length, const char*, void*) {
        receive(qx::as_text(qx::payload_of(data, length)));
    }

    const recorder device_{16};
    const byte_buffer report_ = report_of_faces();
    qx::face_report_subscription subscription_{};
};

const bool faces = compare<face_report>("faces");

}  // namespace
}  // namespace bench
