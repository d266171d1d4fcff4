// What is recorded and where it goes: the recording, cloud and disk pages. Each has a main record
// for the whole device, whose keys are repeated in every element of its list.
#include "param/pages/capabilities.h"
#include "param/pages/pages.h"

namespace qx {
namespace {

// A list page whose main record is merged into each element on the way out. On the way in, one
// element at most supplies the main record, while the list records are handled by list_page.
class joined_page : public list_page {
public:
    joined_page(uint32_t code, const layout& main, const layout& record,
                param_form::selection selector = param_form::selection::all_channels)
        : list_page({.code = code,
                     .main_size = static_cast<uint32_t>(main.size()),
                     .record_size = static_cast<uint32_t>(record.size()),
                     .selector = selector},
                    record),
          main_(main) {}

protected:
    // The shared keys are added after those of the channel, from the same main record each time,
    // so they are equal in all elements of an answer.
    Json::Value RecordToJson(const param_call& call, size_t index) const override {
        Json::Value element = list_page::RecordToJson(call, index);
        main_.add_to(element, records().main);
        return element;
    }

    // The application changes the shared keys only in the channel that it shows, "curCh".
    bool JsonToRecords(const param_call& call, json::view elements,
                       param_records& records) const override {
        // "curCh" is read from the first element, but it is an index into the whole array. If it
        // is 2, the main record takes its keys from element 2, and the shared keys of the other
        // elements are ignored. If it is missing, an empty view is passed and the main record
        // stays as it is.
        const auto shown = elements[size_t{0}]["curCh"].within<uint32_t>();
        JsonToMain(shown ? elements[*shown] : json::view(), records.main);
        return list_page::JsonToRecords(call, elements, records);
    }

    // Without its element, the main record goes back as it came, size word included.
    void JsonToMain(json::view element, mutable_bytes main) const {
        // This test also covers an index for which the array has no object.
        if (!element.is_object()) return;
        main_.apply(element, main);
        put_size_word(main);
    }

private:
    layout main_;
};

constexpr field recording_fields[] = {
    u8(4, "RecordMode"),
    u8(5, "PackTime"),
    u8(6, "PreRecordTime"),
    u8(7, "RedundanceRec"),
};
// The fields start at 4 because the first four bytes hold the size word, which has no key here.
constexpr layout recording_layout{8, recording_fields};

constexpr field recorded_channel_fields[] = {
    u8(8, "ChnCloseOrOpen"),
    u8(9, "RecordStreamMode"),
    u8(10, "PreRecSwitch"),
    u8(11, "RecordAudioEnable"),
    capability(u8(12, "FrameRateMin")),
    capability(u8(13, "FrameRateMax")),
    capability(u16(16, "ResolutionWidth")),
    capability(u16(18, "ResolutionHight")),
    capability(u32(20, "BitrateRange")),
    u8(108, "Num").read_only(),
    u8(109, "ResolutionIndex"),
    u8(111, "OffLineRecSwitch"),
    u8(113, "EncTypeList").read_only(),
    u8(114, "EncTypeVal").if_present(),
    u8(115, "pageBit").read_only(),
};
constexpr layout recorded_channel_layout{116, recorded_channel_fields};

constexpr field cloud_fields[] = {
    u8(4, "CloudType"),
    text(5, 128, "Dropboxtoken"),
    u8(133, "cloudEnable"),
    u8(134, "HttpsEnable").read_only(),
    u8(135, "SupportVideo").read_only(),
    u8(136, "MaxChnRecNum").read_only(),
    u8(137, "CloudOverwrite"),
    u8(138, "CloudStatus"),
    u8(139, "IntervalTime"),
    u8(140, "VideoType"),
    u32(164, "ChnRecordEnable").array(8),
};
// Eight 32-bit words from 164 on end at 196, the size of the record.
constexpr layout cloud_layout{196, cloud_fields};

constexpr field upload_fields[] = {
    u32(4, "ChannelMask").array(8), text(36, 64, "DriveName"),     u8(100, "MotionEnable"),
    u8(101, "VideoBKFormat"),       u8(102, "StreamType"),         u8(103, "RecordTime"),
    u8(104, "MotionRecordEnable"),  u8(105, "IoAlamRecordEnable"), u8(106, "PirRecordEnable"),
    u8(107, "IntelRecordEnable"),
};
// The fields end at 108, but the record is 164 bytes long, and the form takes its record size from
// this number.
constexpr layout upload_layout{164, upload_fields};

constexpr field disk_setting_fields[] = {
    u8(4, "OverWrite"),
    u8(5, "RecordState").read_only(),
    u8(7, "ESataRecEnable"),
    text(528, 16, "OverWriteList").array(24).read_only(),
};
// The 24 texts of 16 bytes fill 528 to 911, so the size depends on that count.
constexpr layout disk_setting_layout{912, disk_setting_fields};

Json::Value disk_size_to_json(byte_view size) {
    // The division comes before the narrowing, so that large values survive: 8589934592 does not
    // fit in 32 bits, but its quotient 8388608 does. The result is exact for values below 2 to the
    // power of 42.
    return static_cast<uint32_t>(load<uint64_t>(size) / 1024);
}

constexpr field disk_fields[] = {
    u32(8, "HddState"),
    formatted(16, 8, "HddTotalSize", disk_size_to_json),
    formatted(24, 8, "HddFreeSize", disk_size_to_json),
    u32(32, "HddFreeRecord"),
    u8(40, "HddType"),
    u8(41, "HddNo"),
    u8(42, "HddFreeRecord_Min"),
};
constexpr layout disk_layout{48, disk_fields};

// Its elements are disks, not channels, and only the main record can be set.
class SysInfHdd final : public joined_page {
public:
    // The selector none replaces the default of all channels, as the list is not chosen by
    // channel.
    SysInfHdd() : joined_page(503, disk_setting_layout, disk_layout, param_form::selection::none) {}

    ParamSetResult SetAll(const param_call& call, const char* data) override {
        const auto elements = array_data(data);
        if (!elements) return ParamSetResult::failed;
        // The set needs the current records as a base, since the JSON need not cover every byte of
        // the main record. If they cannot be had, the outcome is turned into a set result and
        // nothing is committed.
        const query_outcome outcome = cache_.acquire(call, form(call));
        if (outcome != query_outcome::done) return refusal_result(outcome);

        // The change is made on a copy, so the cached records stay as they were until the commit.
        param_records changed = records();
        JsonToMain(elements.root()[size_t{0}], changed.main);
        // This has the new main record and an empty list, so no disk records go with the settings.
        // It must be built before the next line moves the changed records away.
        const param_records settings{changed.main, record_list()};
        return cache_.commit(call, form(call).code, std::move(changed), &settings);
    }

private:
    Json::Value RecordToJson(const param_call& call, size_t disk) const override {
        Json::Value element = joined_page::RecordToJson(call, disk);
        // The index counts disks, so a channel number would mislead the reader of the answer.
        element.removeMember("ch");
        return element;
    }
};

}  // namespace

// The recording and cloud pages need no class of their own: they differ only in code and layouts,
// and both keep the default selector for all channels.
page_ptr make_rec_config() {
    return std::make_unique<joined_page>(519, recording_layout, recorded_channel_layout);
}

page_ptr make_pelso_clo_sto() {
    return std::make_unique<joined_page>(805, cloud_layout, upload_layout);
}

page_ptr make_sys_inf_hdd() {
    return std::make_unique<SysInfHdd>();
}

}  // namespace qx
