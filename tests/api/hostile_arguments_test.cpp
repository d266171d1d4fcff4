// Every export with the worst that an application can hand it. The starts of LAN jobs get theirs in
// discovery/lan_test.cpp, and the data of the parameter pages in param/hostile_data_test.cpp.
#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "common/barrier.h"
#include "support/hostile_json.h"
#include "support/recordings_test.h"
#include "support/session_kinds.h"

namespace test {
namespace {

// A bit for each kind of session, in the table's order.
unsigned kinds_where(const std::function<bool(const session_kind&)>& wanted) {
    // The kind at index i of the table gets the bit 1 << i, so the third kind is 4. A mask has
    // room for 32 kinds, and a kind's bit changes when the table is reordered, which is why the
    // masks below are made from names.
    unsigned bits = 0;
    for (size_t i = 0; i < session_kinds().size(); ++i) {
        if (wanted(session_kinds()[i])) bits |= 1U << i;
    }
    return bits;
}

unsigned kind_named(std::string_view name) {
    const unsigned bit = kinds_where([&](const session_kind& kind) { return kind.name == name; });
    // A name that the table does not hold would give an empty mask, and the tests that use it
    // would look at no session at all. The throw happens while the constants are initialised, so a
    // renamed kind stops the program before its first test.
    if (bit == 0) throw std::invalid_argument("no session kind is named " + std::string(name));
    return bit;
}

const unsigned kPreview = kind_named("preview");
const unsigned kRemote = kind_named("remote playback");
const unsigned kTalk = kind_named("talk");
const unsigned kThumbnails = kind_named("day's thumbnails") | kind_named("recording's thumbnail");
const unsigned kFaceParam = kind_named("face channel");
const unsigned kLocal = kind_named("local playback");
const unsigned kGroup = kind_named("group");
const unsigned kLocalThumbnails = kind_named("file's thumbnails");
// With n kinds this is 2^n - 1, every bit set, which also makes it the upper bound of the loop
// over all kinds.
const unsigned kAny = kinds_where([](const session_kind&) { return true; });
const unsigned kWithDevice = kinds_where(&session_kind::needs_device);
// Constants of one file are initialised from top to bottom, so the combined masks have to stay
// below those that they are made of.
const unsigned kPlayback = kRemote | kLocal | kGroup;
const unsigned kWithPort = kPlayback | kPreview | kTalk | kLocalThumbnails;

// The parts of a call that a test can take away or vary. An argument's type decides which part it
// is, so two arguments of one type count as one part.
enum part { kDevice, kSession, kRecord, kText, kBuffer, kData, kCallback, kNumber };

constexpr int64_t kStarted = 1;  // stands for any handle

// The arguments of one call, each made from its type. All are good but for what a test spoils.
struct arguments {
    // The handles are made when an argument asks for one, not before. An export that takes no
    // session therefore starts none, and its calls are not mixed with those of a start.
    std::function<device_handle()> device;
    std::function<session_handle()> session;
    std::function<session_handle()> member;  // for a group
    std::string text;
    int64_t number;  // every number, and the true size of a buffer or of data
    // The part that is to be null, or nothing for a call whose pointers are all given.
    std::optional<part> null;

    // Filled while the arguments are converted. After a good call it says which parts the export
    // has, and the sweeps use that to choose their rows.
    std::set<part> taken;
    // The one block behind a buffer, data or an output structure. It moves into the effect of the
    // call afterwards, so a test can see what was written.
    std::vector<char> memory;

    bool gives(part wanted) {
        // The part is noted even when it is withheld. With no part chosen as null the comparison
        // holds for every part.
        taken.insert(wanted);
        return wanted != null;
    }

    // Exactly as large as it is said to be, so that a sanitizer sees a byte too many.
    char* bytes(part wanted) {
        // The number itself is lowered too, so that a length converted afterwards agrees with the
        // block. INT64_MAX becomes 400'000 in both places, and the test does not have to allocate
        // what it claims.
        number = std::min<int64_t>(number, 400'000);
        // One element at least gives a pointer that is not null even for a size of zero. The '#'
        // lets a test tell bytes that were written from those that were not.
        memory = std::vector<char>(std::max<int64_t>(number, 1), '#');
        // For a size of zero or less the pointer is one past the single element, so that touching
        // even one byte is out of bounds. For a size of 5 it is the start of five bytes.
        return gives(wanted) ? memory.data() + (number > 0 ? 0 : 1) : nullptr;
    }

    // Fits a callback of any signature: the cast to the wanted pointer type chooses Result and
    // Args. It does nothing and returns an empty result.
    template <class Result, class... Args>
    static Result ignore(Args...) {
        return Result();
    }

    // Converts into whichever argument or member of a record it initialises.
    template <class T>
    operator T() {
        // The order of the branches matters. The handles are compared before the general test for
        // pointers, and the texts, buffers and data before it too, or each would be taken for an
        // output structure.
        if constexpr (std::is_same_v<T, device_handle>) {
            return gives(kDevice) ? device() : nullptr;
        } else if constexpr (std::is_same_v<T, session_handle>) {
            // The first session of a call has noted kSession, so a second one is the member that a
            // group takes. It is given even when the first was withheld.
            if (taken.contains(kSession)) return member();
            return gives(kSession) ? session() : nullptr;
        } else if constexpr (std::is_same_v<T, const char*>) {
            return gives(kText) ? text.c_str() : nullptr;
        } else if constexpr (std::is_same_v<T, char*>) {
            // A writable text pointer is a buffer of as many bytes as the number says. Its length
            // has to be converted after it, as it is for arguments in the usual order of pointer
            // and size.
            return bytes(kBuffer);
        } else if constexpr (std::is_same_v<T, const void*>) {
            return bytes(kData);
        } else if constexpr (std::is_same_v<T, void*>) {
            // A plain void pointer is given as null and noted as no part, so the sweeps do not
            // vary it.
            return nullptr;
        } else if constexpr (std::is_function_v<std::remove_pointer_t<T>>) {
            // The callback does nothing, so replies that come during a call have no effect on the
            // test.
            return gives(kCallback) ? static_cast<T>(ignore) : nullptr;
        } else if constexpr (std::is_pointer_v<T>) {
            // An output structure gets a block of its own type's size, filled with zeros and
            // independent of the number. It counts as a buffer when a test withholds it.
            memory.resize(sizeof(std::remove_pointer_t<T>));
            return gives(kBuffer) ? reinterpret_cast<T>(memory.data()) : nullptr;
        } else {
            // A number cannot be null, so the answer of gives() is dropped and the part is just
            // noted.
            gives(kNumber);
            // An unsigned number that follows a block is taken for its length. A size of -1 then
            // becomes 0, whereas a plain cast to 32 bits would claim 4294967295 bytes for a block
            // that holds one. A signed number keeps its negative value, since the export has to
            // refuse it.
            const bool is_length = std::is_unsigned_v<T> && !memory.empty();
            return static_cast<T>(is_length ? std::max<int64_t>(number, 0) : number);
        }
    }
};

// The records, member by member.
template <class Record>
Record record_of(arguments& a) = delete;

// The members are initialised from left to right, as braces guarantee, and each conversion works
// on the same arguments. A buffer is therefore made before the length that follows it, and a
// second session is known as the second.
#define RECORD(type, ...)                 \
    template <>                           \
    type record_of<type>(arguments & a) { \
        return {__VA_ARGS__};             \
    }
// Each `a` becomes the member at its place, by that member's type. Inner braces fill a nested
// record, and a literal stands where a member is not to be varied. Where a pointer's type alone
// would choose the wrong part, bytes() names the part instead.
RECORD(sdk_wrapper_init_record, a, a)
RECORD(init_log_ex_record, a, a)
RECORD(device_login_param, a, a, a, a, a)
RECORD(simple_command_record, a, a, a, a)
RECORD(cms_callback_record, a)
RECORD(device_start_record_v1, a, a, a, a)
RECORD(preview_start_record, a, a, a, a, a, a, a, a, a, a, {a, a, a, a}, a)
RECORD(remote_playback_start_record, a, a, a, a, a, a, a, {a, a, a, a}, a)
RECORD(local_playback_start_record, a, a, a, a, a, a, {a, a, a, a}, a)
RECORD(talk_send_record, a, a, a)
RECORD(file_time_v1_record, a, a, a)
RECORD(capture_buffer_record, 0, a.bytes(kBuffer), a)
RECORD(human_face_start_record, a, {a}, a)
RECORD(http_client_start_record, a, a)
RECORD(remote_import_record, a, a, a)
RECORD(remote_export_record, a, a)
RECORD(async_query_record, 429, static_cast<char*>(a.bytes(kData)), a, a, a, 1)
RECORD(async_set_record, 429, static_cast<char*>(a.bytes(kData)), a, a, a, 1)

template <class T>
struct argument {
    // The conversion is called by name, so that the value has exactly the parameter's type. It
    // happens here and not in get(), which means that all the arguments are ready before the
    // export is called.
    explicit argument(arguments& a) : value(a.operator T()) {}
    T get() const { return value; }
    T value;
};

// A pointer to a constant structure is a record to be read, unlike the pointers to void or
// characters, which are no classes and use the general form. The record lives in this object, so
// it has to outlast the call.
template <class Record>
requires std::is_class_v<Record>
struct argument<const Record*> {
    explicit argument(arguments& a) {
        // A withheld record converts none of its members, so no session is started and no block is
        // made for a call that gets null.
        if (a.gives(kRecord)) record = record_of<Record>(a);
    }
    const Record* get() const { return record ? &*record : nullptr; }
    std::optional<Record> record;
};

// What a call has started is stopped at once.
template <class Result>
int64_t outcome(Result result) {
    // One test program has to handle every kind of result. A session, a search or a device is
    // ended here, since the handle itself is not handed on to the test.
    if constexpr (std::is_same_v<Result, session_handle>) {
        if (result) qx_stop_playback(result);
    } else if constexpr (std::is_same_v<Result, device_search_handle>) {
        qx_stop_search_device(result);
    } else if constexpr (std::is_same_v<Result, device_handle>) {
        qx_destroy_device(result);
    }
    // A pointer's value cannot stand in a table of expected results, so any handle becomes 1 and
    // null becomes 0. Numbers pass through, widened to 64 bits.
    if constexpr (std::is_pointer_v<Result>) {
        return result ? kStarted : 0;
    } else {
        return static_cast<int64_t>(result);
    }
}

// An export, its good arguments, and its results where they are not the header's general ones.
struct row {
    // Takes its parameter types from the export's own signature, so a row needs no list of
    // arguments, and a changed signature changes the sweep with it.
    template <class Result, class... Args>
    row(const char* export_name, Result (*function)(Args...)) : name(export_name) {
        run = [function](arguments& a) {
            // Braces make the arguments from left to right; a function call would leave the order
            // open, and a length could then be converted before its buffer. The tuple keeps
            // records and values alive until the export has returned.
            const std::tuple<argument<Args>...> made{argument<Args>(a)...};
            return outcome(
                std::apply([&](auto&... each) { return function(each.get()...); }, made));
        };
        // An export whose result is not int32_t is taken to return a handle or a value: 1 when it
        // succeeds and 0 for every failure. A row that differs says so afterwards, as the one with
        // gives(5) does, and the later setting wins.
        if constexpr (!std::is_same_v<Result, int32_t>) gives(kStarted).fails_with(0);
    }

    // For calls that are written out by hand. Nothing is derived from the result's type here, so a
    // row for a handle has to call gives() and fails_with() itself.
    row(const char* export_name, int64_t (*call)(arguments&)) : name(export_name), run(call) {}

    // The mark makes the walks over keys and places take this row. A text without it, such as a
    // plain time, is still swept for texts that do not parse.
    row& json(std::string sample) { return is_json = true, text(std::move(sample)); }
    row& text(std::string sample) { return good_text = std::move(sample), *this; }
    // The value serves every numeric argument of the call, and sizes as well, so a row cannot give
    // two numbers separately.
    row& number(int64_t value) { return good_number = value, *this; }
    row& gives(int64_t result) { return good = result, *this; }
    // The result expected when that part is null. It replaces the usual one, and the last setting
    // of a part counts.
    row& null(part which, int64_t result) { return without[which] = result, *this; }
    // Sets the result for a null text along with that for a broken one. A row where the two differ
    // has to call null() after this, as in broken(0).null(kText, -1): the other order would lose
    // the -1.
    row& broken(int64_t result) { return unparsed = result, null(kText, result); }
    // The kinds that it serves, and what any other gives; the same for a session that has ended.
    row& on(unsigned sessions) { return kinds = sessions, *this; }
    // One result for both a session of the wrong kind and one that has ended.
    row& otherwise(int64_t result) { return wrong_kind = ended = result, *this; }
    // A stop gives -5 for a session of another kind, but 0 for one that has ended, so that
    // stopping twice does no harm.
    row& stops(unsigned sessions) { return wrong_kind = -5, ended = 0, on(sessions); }
    // The short form for exports with a single failure value. It leaves a null buffer and a null
    // callback alone, so those keep their own results.
    row& fails_with(int64_t result) {
        for (const part each : {kDevice, kSession, kRecord, kData}) null(each, result);
        return broken(result).otherwise(result);
    }

    std::string name;
    std::function<int64_t(arguments&)> run;
    bool is_json = false;
    // The sample is sent as it is in the good call and is what the mutations start from, so a key
    // that it does not hold is not tested.
    std::string good_text;
    // Large enough to be the size of a text buffer, since the same number becomes the length where
    // an export takes one.
    int64_t good_number = 8192;
    // The kinds of session that the export accepts. Any kind with a port is the usual case,
    // because most session exports control a playing port.
    unsigned kinds = kWithPort;

    // The result of the good call. Each sweep checks it first, so a wrong expectation shows before
    // any spoilt call is looked at.
    int64_t good = 0;
    // A part that is not listed, such as the callback, may be null without changing the result.
    // For the others these are the usual codes, and a row replaces those that differ.
    std::map<part, int64_t> without{{kDevice, -4}, {kSession, -5}, {kRecord, -1},
                                    {kText, -3},   {kBuffer, -6},  {kData, -1}};
    // The result for a text that is no usable JSON, or that does not parse in the export's own
    // way.
    int64_t unparsed = -3;
    int64_t wrong_kind = -1;
    int64_t ended = -1;
};

// Takes the name twice, as text for messages and as the function, so the two cannot drift apart.
#define EXPORT(name) row(#name, name)
// For arguments that their types do not describe.
#define CALL(name, ...) \
    row(                \
        #name, +[](arguments& a) { return outcome(name(__VA_ARGS__)); })

const std::string kInit = R"({"max hardware decode num": 1, "enable hw render": true,
    "qx_audio_aec_model1_file": "a", "qx_audio_aec_model2_file": "b", "qx_audio_aec_model_key": "c",
    "near_vol": 2, "jn main server addr": "a", "jn main server port": 1, "jn sub server addr": "b",
    "jn sub server port": 2, "oem type": "K05", "region": "region_us", "disable_tutk_p2p_mode": true,
    "qx iot router": "r", "cache_directory": "d"})";
const std::string kLog = R"({"directory": "nowhere", "max size": 1, "enable net log": true,
    "enable main loop log": true, "enable p2p log": true, "enable http log": true})";
const std::string kLogin = R"({"ip or id": "cam", "user": "u", "password": "p", "port": 1,
    "media port": 2, "real_protocol": "http", "protocol": "auto", "enable_http_check": true,
    "p2p type": "ddns", "oem type": "K21", "ddns id server addr": "a", "register_uid": "u",
    "event_check_ext_data": "e", "remote_terminal_info": "r", "enable_http_api_version_check": true,
    "disable_media_in_auto_mode": true, "enable_new_cgi_check": true, "disable auto send msg": true})";
const std::string kTalkKeys = R"({"channel": 1, "sample rate": 16000, "talk mode": "full duplex",
    "audio format": "aac lc", "enable aec": true, "enable qx aec": true, "disable record": true,
    "enable db": true})";
const std::string kPlayKeys = R"("disable hardware decode": true, "sync play": false)";
const std::string kDayKeys = R"("record type": 1, "stream type": "sub stream", "count": 1,
    "record_type_ex": [1, 2, 3, 4], "record type arr": [1])";
const std::string kRecordKeys = R"({"file name": "f", "picture name": "p", "password": "p",
    "max single file size": 1})";
const std::string kSearchKeys = R"({"oem type": "K64", "start ip": "192.0.2.1",
    "stop ip": "192.0.2.9", "recv timeout millisecond": 1})";
const std::string kFile = R"({"file name": "f", "password": "p", "picture type": "png"})";
const std::string kFirmware = R"({"file name": "f", "file type": "qx ipc", "channel": "1 40",
    "sleep time": 1})";

// Becomes the index of a recording that is known.
const std::string kIndex = "777777";
// Holds the made-up index, which with_index() replaces by the one of a recording that was really
// searched for. Without that step the download would ask for a recording that the device does not
// know.
const std::string kDownloadKeys = day_request(R"("file name": "f", "password": "p", "type": 1,
    "max single file size": 1, "streamtype": 1, "new type": [1], "record type arr": [1],
    "index": )" + kIndex);

// One request holds the keys of several types of control together, and just the type and the
// operation change from row to row. ptz("cruise", "") gives an empty operation.
std::string ptz(const std::string& type, const std::string& operation) {
    return R"({"channel": 1, "speed": 1, "flag": "start", "index": 1, "time": 1, "pps": [1, 2],
        "preset count": 2, "ptz type": ")" +
           type + R"(", "operation": ")" + operation + "\"}";
}

// The type travels as the row's number, which is what the export's numeric argument is converted
// from. All these rows share one name, so a message needs the trace or the key to tell them apart.
row remote_test(uint32_t type, const std::string& keys) {
    return EXPORT(qx_remote_test).number(type).json("{" + keys + "}");
}

const std::string kEmailKeys = R"("SSLSwitch": 1, "Port": 1, "TestType": 1, "StopTest": 1,
    "SMTP": "s", "username": "u", "SendEmail": "s", "SendEmailPW": "p", "RecvEmail": "r",
    "RecvEmail_1": "r", "RecvEmail_2": "r")";

// An export can have several rows when its request has several forms. Settings are applied from
// left to right, after those that the constructor made from the result's type, so the order inside
// a row counts.
const std::vector<row> kRows = {
    EXPORT(qx_sdk_wrapper_init).json(kInit).null(kText, 0),
    EXPORT(qx_sdk_wrapper_init_v1).json(kInit).null(kText, 0),
    row(
        "qx_sdk_wrapper_uninit",
        +[](arguments&) {
            const int32_t result = qx_sdk_wrapper_uninit();
            // The library has to be set up again at once, since the rows that follow run in the
            // same process and expect it to be ready.
            qx_sdk_wrapper_init(nullptr);
            return outcome(result);
        }),
    EXPORT(qx_init_log).json(kLog).null(kText, -1),
    EXPORT(qx_init_log_ex).json(kLog).null(kText, -1),
    EXPORT(qx_get_sdk_version).null(kBuffer, -14),

    EXPORT(qx_check_p2p_status)
        .json(R"({"p2p id": "id", "p2p type": "tutk", "time out": 1})")
        .null(kCallback, -14),
    EXPORT(qx_init_p2p_resource_manual).json(R"({"p2p type": "tutk"})"),
    EXPORT(qx_register_p2p_process_callback),
    EXPORT(qx_enable_tutk_many_connection),
    EXPORT(qx_set_operator_plmn).broken(0),
    EXPORT(qx_network_status_changed),
    EXPORT(qx_destroy_p2p_resource_enter_background),

    EXPORT(qx_create_device),
    CALL(qx_destroy_device, a.gives(kDevice) ? qx_create_device() : nullptr).null(kDevice, 0),
    EXPORT(qx_device_login).json(kLogin),
    EXPORT(qx_device_login_ex).json(kLogin),
    EXPORT(qx_device_logout),
    EXPORT(qx_get_login_rsp),
    EXPORT(qx_get_device_type).gives(1).null(kDevice, -1),
    EXPORT(qx_get_channel_number).gives(4).null(kDevice, -1),
    EXPORT(qx_get_analogy_channel_number).null(kDevice, -1),
    EXPORT(qx_has_authority).json(R"({"term": "preview", "channel": 0})"),
    EXPORT(qx_has_ability).json(R"({"term": "main stream", "channel": 0})"),
    EXPORT(qx_ptz_control).json(ptz("normal", "up")),
    EXPORT(qx_ptz_control).json(ptz("preset", "set")),
    EXPORT(qx_ptz_control).json(ptz("cruise", "")),
    EXPORT(qx_ptz_control).json(ptz("set cruise", "")),
    EXPORT(qx_new_ptz_control).json(ptz("normal", "zoom in")),
    EXPORT(qx_capture_picture_from_device).json(R"({"channel": 1, "picture name": "p"})"),
    EXPORT(qx_reset_connection),
    EXPORT(qx_send_simple_command),
    EXPORT(qx_set_even_check_data).broken(0).null(kText, -1).null(kDevice, -1),
    EXPORT(qx_cms_register_callback).null(kDevice, -5),

    EXPORT(qx_start_preview)
        .json(R"({"channel": 1, "stream type": "sub stream", "auto connect": true, )" + kPlayKeys +
              "}"),
    EXPORT(qx_stop_preview).stops(kWithDevice),
    EXPORT(qx_start_remote_playback)
        .json(day_request(kDayKeys + R"(, "dst flag": true, )" + kPlayKeys)),
    EXPORT(qx_start_local_playback).json(kFile),
    EXPORT(qx_start_local_playback)
        .json(R"({"file list": [{"path": "f", "begin time": 1, "end time": 2}], )" + kPlayKeys +
              "}"),
    row(
        "qx_start_sync_playback",
        +[](arguments& a) {
            // The member is converted before the record exists, so that the row is known to take a
            // session even in the call whose record is null.
            const session_handle member = a;
            // The part for data is borrowed to withhold the list of members, which has no type of
            // its own in the conversions. One member exists, so a larger count is cut to 1, while
            // a negative one is passed on as it is.
            const sync_playback_start_record record{a.gives(kData) ? &member : nullptr,
                                                    std::min(static_cast<int32_t>(a), 1), a};
            return outcome(qx_start_sync_playback(a.gives(kRecord) ? &record : nullptr));
        })
        .gives(kStarted)
        .fails_with(0)
        .on(kRemote | kLocal),
    EXPORT(qx_sync_playback_add_session).on(kGroup).fails_with(-1),
    EXPORT(qx_sync_playback_del_session).on(kGroup).fails_with(-1),
    EXPORT(qx_stop_playback).stops(kAny),
    EXPORT(qx_switch_stream_type).on(kPreview | kRemote).json(R"({"stream type": "sub stream"})"),
    EXPORT(qx_seek_by_time).on(kRemote | kLocal | kGroup).text("2024-05-01 10:00:00").broken(-1),
    EXPORT(qx_set_play_mode).on(kPlayback).json(R"({"operation type": "pause"})"),
    EXPORT(qx_seek_by_key_frame_index).on(kLocal),
    EXPORT(qx_request_more_frame).on(kRemote),
    EXPORT(qx_get_decoded_frame).gives(0).null(kBuffer, 0),
    EXPORT(qx_start_talk_to_device).json(kTalkKeys),
    EXPORT(qx_start_talk_to_channel).json(kTalkKeys),
    EXPORT(qx_start_talk_to_device_v1).json(kTalkKeys),
    EXPORT(qx_start_talk_to_channel_v1).json(kTalkKeys),
    EXPORT(qx_stop_talk).stops(kWithDevice),
    EXPORT(qx_talk_send_record_data).on(kTalk),

    EXPORT(qx_start_convert_file).json(R"({"source file": "f", "target file": "g"})"),
    EXPORT(qx_stop_convert_file).stops(kAny),
    EXPORT(qx_start_local_playback_thumbnails).json(kFile),
    EXPORT(qx_input_local_playback_time).on(kLocalThumbnails),
    EXPORT(qx_stop_local_playback_thumbnails).stops(kAny),
    EXPORT(qx_get_file_time).broken(0).null(kText, -14),
    EXPORT(qx_get_file_time_v1).json(R"({"filename": "f", "password": "p"})").broken(-1),
    EXPORT(qx_get_file_key_frame_count).gives(30).broken(30).null(kText, 0),

    EXPORT(qx_start_record).json(kRecordKeys),
    EXPORT(qx_manual_switch_record).json(kRecordKeys),
    EXPORT(qx_stop_record),
    EXPORT(qx_stop_record_ex).null(kBuffer, 0),
    EXPORT(qx_capture_picture).json(kRecordKeys),
    EXPORT(qx_capture_picture_to_buf),
    EXPORT(qx_get_stream_info).null(kBuffer, -1),
    EXPORT(qx_get_net_stream_info).null(kBuffer, -1),
    EXPORT(qx_get_current_time),
    EXPORT(qx_get_current_time_millisecond).gives(5),
    EXPORT(qx_set_video_proportion).json(R"({"proportion": "4:3 proportion"})"),
    EXPORT(qx_set_fishsye_mode),
    EXPORT(qx_fisheye_mouse_control)
        .json(R"({"mouse x": 1, "mouse y": 1, "mouse delta": 1, "mouse flag": "mouse move"})"),
    EXPORT(qx_fisheye_ptz_control).json(R"({"speed": 1, "flag": "start", "operation": "up"})"),
    EXPORT(qx_window_in_zoom_status),
    EXPORT(qx_open_sound),
    EXPORT(qx_close_sound),
    EXPORT(qx_set_mute_on),
    EXPORT(qx_set_mute_off),
    EXPORT(qx_set_volume),
    EXPORT(qx_get_volume).gives(7),
    EXPORT(qx_upload_picture_from_memory).gives(1).fails_with(0),
    EXPORT(qx_get_frame_width_and_height).otherwise(0),
    EXPORT(qx_adjust_render_frame_rect).otherwise(0),
    EXPORT(qx_set_color).otherwise(0),
    EXPORT(qx_draw_line).otherwise(0),
    EXPORT(qx_draw_rect).otherwise(0),
    EXPORT(qx_draw_solid_rect).otherwise(0),
    EXPORT(qx_draw_hollow_circle).otherwise(0),
    EXPORT(qx_draw_text).otherwise(0).broken(0),
    EXPORT(qx_draw_picture).otherwise(0),
    EXPORT(qx_delete_picture).otherwise(0),

    EXPORT(qx_search_record_by_month)
        .json(R"({"time": "2024-05", "channel": "1 2", "record type": 1, "stream type": "x"})"),
    EXPORT(qx_search_record_by_day)
        .json(day_request(kDayKeys + R"(, "enable_smart_search": true, "smart_region": [1])")),
    EXPORT(qx_stop_search_record).stops(kWithDevice),
    EXPORT(qx_start_download_by_file).json(kDownloadKeys),
    EXPORT(qx_start_download_by_time).json(kDownloadKeys),
    EXPORT(qx_start_download_by_file_v1).json(kDownloadKeys),
    EXPORT(qx_start_download_by_time_v1).json(kDownloadKeys),
    EXPORT(qx_stop_download).stops(kWithDevice),
    EXPORT(qx_start_playback_thumbnails)
        .json(day_request(kDayKeys + R"(, "file directory": "d", "picture type": "png",
                                          "reverse callback": true)")),
    EXPORT(qx_start_playback_thumbnails_index).json(R"({"channel": 3, "index": [)" + kIndex + "]}"),
    EXPORT(qx_delete_playback_thumbnails).on(kThumbnails).json(R"({"index": [1]})").gives(-7),
    EXPORT(qx_stop_playback_thumbnails).stops(kWithDevice),
    EXPORT(qx_start_human_face_alarm_report),
    EXPORT(qx_stop_human_face_alarm_report).stops(kWithDevice),
    EXPORT(qx_start_human_face_param),
    CALL(qx_send_human_face_param, a, a.bytes(kData), std::min(static_cast<int32_t>(a), 9))
        .on(kFaceParam)
        .null(kData, 0),
    EXPORT(qx_stop_human_face_param).stops(kWithDevice),
    EXPORT(qx_start_upgrade).json(kFirmware),
    EXPORT(qx_stop_upgrade).stops(kWithDevice),
    EXPORT(qx_start_p2p_tunnel).json(kLogin),
    EXPORT(qx_stop_p2p_tunnel).stops(kAny),
    EXPORT(qx_start_http_client).json(R"({"url": "u", "http_method": "put", "post_data": "d"})"),
    EXPORT(qx_stop_http_client).stops(kAny),
    EXPORT(qx_remote_import).null(kData, -14),
    EXPORT(qx_remote_export),

    EXPORT(qx_query_param).json(R"({"message": 511, "type": 1000})"),
    EXPORT(qx_query_param).json(R"({"message": 516, "type": 1})"),
    EXPORT(qx_query_param).json(R"({"message": 502, "type": 900, "data": "{}"})"),
    CALL(qx_set_param, a, a, "{}").json(R"({"message": 511, "type": 2000})"),
    remote_test(301, kEmailKeys),
    remote_test(412, kEmailKeys),
    remote_test(413, kEmailKeys),
    remote_test(427, kEmailKeys),
    remote_test(302, R"("ServerAddr": 1, "HostName": "h", "UserName": "u", "UserPW": "p",
        "s8M807UseLoginFlag": 1, "s8UseDDNS": 1, "s8IpType": 1, "s8UserUrl": "u")"),
    remote_test(309, R"("HddBitmap": 1, "ChBitmap": 1)"),
    remote_test(374, R"("HddBitmap": 1, "ChBitmap": 1)"),
    remote_test(321, R"("RetMsgInfo": "m")"),
    remote_test(323, R"("FtpIpAddr": "a", "FtpPort": 1, "FtpLoginName": "n", "FtpLoginPwd": "p")"),
    remote_test(329, R"("ChannelMask": 1, "ChannelMask_EX": [1])"),
    remote_test(330, R"("ChannelMask": 1, "ChannelMask_EX": [1])"),
    remote_test(334, R"("mode": 0, "caption": "c", "RepaireType": 1, "ErrorType": 1)"),
    remote_test(334, R"("mode": 1, "caption": "c", "EquipMaintain": 1, "MaintainRes": 1)"),
    remote_test(334, R"("mode": 2, "ChannelMask": 1, "type": 1)"),
    remote_test(337, R"("ReqType": 1, "ReqSubType": 1)"),
    remote_test(365, R"("IP": "a")"),
    remote_test(421, R"("ssid": "s", "pskValue": "p")"),
    remote_test(422, R"("channel": 1)"),
    remote_test(723, R"("channel": 1)"),
    remote_test(710, R"("startTime": "2024-05-06", "alarmType": 1, "reportType": 1,
        "censusType": 1, "channel": 1)"),
    remote_test(436, R"("subType": 1, "type": 0, "CtrlAlgName": "n", "CtrlAlgEnable": 1)"),
    remote_test(436, R"("subType": 1, "type": 1, "modeParam": [{"type": 1, "param": "p"}])"),
    remote_test(436, R"("subType": 1, "type": 3, "paramAlgName": "n", "algParam": "p")"),
    EXPORT(qx_start_async_query_json),
    EXPORT(qx_start_async_set_json),
    EXPORT(qx_stop_async_json).null(kDevice, -5),

    EXPORT(qx_search_device).json(kSearchKeys),
    EXPORT(qx_start_search_device).json(kSearchKeys),
    row(
        "qx_stop_search_device", +[](arguments&) { return outcome(qx_stop_search_device({})); }),
    EXPORT(qx_modify_device).json(R"({"user": "u", "password": "p", "point to point": true,
        "original ip": "192.0.2.1", "mac addr": "00-11-22-33-44-55", "device type ull": 1,
        "network mode": "static", "change ip": "192.0.2.2", "netmask": "255.0.0.0",
        "gateway": "192.0.2.3", "dns1": "192.0.2.4", "dns2": "192.0.2.5", "media port": 1,
        "web port": 2})"),
};

// Swept in a network of their own.
const std::set<std::string> kLanExports = {
    "qx_start_multi_search", "qx_start_multi_activate", "qx_start_multi_update",
    "qx_stop_multi_search",  "qx_stop_multi_activate",  "qx_stop_multi_update",
};

TEST(HostileTable, HasEveryExportOfTheHeader) {
    std::set<std::string> declared;
    std::ifstream header(QX_PUBLIC_HEADER);
    const std::regex declaration(R"(\b(qx_\w+)\()");
    for (std::string line; std::getline(header, line);) {
        std::smatch found;
        // Looks at the first name before a parenthesis in each line of the header. The set drops
        // repeats, such as a name that a comment mentions as well.
        if (std::regex_search(line, found, declaration)) declared.insert(found[1]);
    }
    std::set<std::string> swept = kLanExports;
    // Several rows of one export fall together here, since names are compared and not rows.
    for (const row& each : kRows) swept.insert(each.name);
    // Compares both ways: an export that is declared but has no row fails, and so does a name in
    // the table or the LAN list that the header does not declare.
    EXPECT_THAT(swept, testing::ContainerEq(declared));
}

class HostileArguments : public recordings_test {
protected:
    // What a call differs in from the good one.
    struct change {
        // Whatever is left empty here keeps the row's good value, so {} is the good call itself.
        std::optional<part> null;
        std::optional<std::string> text;
        std::optional<int64_t> number;
        // A single bit of the kinds, not a mask of several, because one session is started from
        // it.
        std::optional<unsigned> kind;
        // The session is stopped before the call, so the export gets the handle of a session that
        // is over.
        bool ended = false;
        bool never_logged_in = false;
    };

    struct effect {
        int64_t result;
        // The names alone, which are enough to compare two calls without the addresses that differ
        // from run to run.
        texts calls;
        std::set<part> taken;
        std::vector<char> memory;
        std::vector<call> made;  // the same calls, whole
    };

    void SetUp() override {
        device_test::SetUp();
        // The files of the samples do not exist, and the simulated open would refuse them. A fixed
        // 0 lets the good calls succeed.
        for (const char* name :
             {"QXPlayOpenPlayFile", "QXPlayNewOpenPlayFileListExV1", "QXPlayConvertFileStart"}) {
            answer(name, 0);
        }
        for (const char* name : {"QXNetSetNewDevInfoEx", "QXPlayWindowInZoomStatus",
                                 "QXPlayUploadPictureFromMemory"}) {
            answer(name, 1);
        }
        // The port's time is in microseconds, and 5000 of them are the 5 that the row for
        // milliseconds expects. The 7 for the volume belongs to its row in the same way.
        answer("QXPlayGetCurPlayedTime", 5000);
        answer("QXPlayGetPlayVolume_s", 7);
        on("QXPlayGetPlayPicSize", [](call& made) {
            *made.arg<uint32_t*>(1) = *made.arg<uint32_t*>(2) = 1080;
            made.result = 0;
        });
        // Wherever a text is drawn, QXPlay has to be given one, even when the application passed
        // null or something unreadable.
        on("QXPlayDrawText", [](call& made) { EXPECT_TRUE(made.texts.at(0)); });
    }

    // Runs the check for each row whose good call takes that part, with a device of its own.
    void sweep(std::optional<part> taken, const std::function<void(const row&)>& check) {
        for (const row& each : kRows) {
            SCOPED_TRACE(each.name);
            // The good call comes first for two reasons: it proves that the row works at all,
            // without which a refusal would mean little, and it reports which parts the export
            // takes.
            const effect good = run(each, {});
            EXPECT_EQ(good.result, each.good) << "the good call";
            if (!taken || good.taken.contains(*taken)) check(each);
            // The pointer is cleared before the logout, so the next row finds none and logs in a
            // device of its own. What one row did to its device cannot change the results of the
            // next.
            if (device) qx_device_logout(std::exchange(device, nullptr)->handle);
            for (auto* library : {standin::QXNetStandIn(), standin::QXPlayStandIn()}) {
                // Anything that a spoilt call left open shows here, under the name of the row that
                // caused it. A failure ends the sweep, because the leftovers would be blamed on
                // every later row.
                ASSERT_THAT(library->open_handles(), IsEmpty());
                ASSERT_THAT(library->take_misuses(), IsEmpty());
            }
        }
    }

    effect run(const row& each, const change& spoilt) {
        // Set when the device argument asks for a device that has not logged in. It stays null
        // otherwise.
        device_handle idle = nullptr;
        std::vector<session_handle> sessions;
        const auto start_one = [&](unsigned kind, bool ended) {
            // Every session is kept in the list, so that it is stopped after the call even if the
            // export refused it.
            const session_handle session = sessions.emplace_back(start(kind));
            EXPECT_NE(session, nullptr) << "kind " << kind;
            if (ended) qx_stop_playback(session);
            // The calls made by starting and stopping the session are dropped, or they would count
            // as calls of the export under test.
            take_calls();
            return session;
        };
        // A preview or else a remote playback, where the row serves one, has the most to control.
        const unsigned first_kind = each.kinds & kPreview  ? kPreview
                                    : each.kinds & kRemote ? kRemote
                                                           : each.kinds & (0 - each.kinds);
        // The conversions change this object during the call, so each run gets a new one.
        arguments a{
            .device = [&] { return spoilt.never_logged_in ? idle = qx_create_device() : handle(); },
            .session = [&] { return start_one(spoilt.kind.value_or(first_kind), spoilt.ended); },
            .member = [&] { return start_one(kRemote, false); },
            .text = with_index(spoilt.text.value_or(each.good_text)),
            .number = spoilt.number.value_or(each.good_number),
            .null = spoilt.null,
        };

        // The exports turn an exception into an ordinary result, which would look like a proper
        // refusal. The count before and after the call tells the two apart.
        const size_t caught = qx::exceptions_caught();
        const int64_t result = each.run(a);
        EXPECT_EQ(qx::exceptions_caught(), caught) << "an exception ended the call";
        // These exports return a number that differs from call to call. Any value but 0 is turned
        // into the same 1 as other handles, so that one expected result fits.
        const bool is_request = each.name.starts_with("qx_start_async") && result != 0;
        // Taken before the clean-up below, whose stops would otherwise appear among the calls of
        // the export.
        std::vector<call> made = take_whole_calls();
        texts names;
        for (const call& one : made) names.push_back(one.name);
        effect seen{is_request ? kStarted : result, std::move(names), a.taken, std::move(a.memory),
                    std::move(made)};

        // Sessions are stopped before the idle device is destroyed. One that has already ended is
        // stopped a second time, which its stop allows.
        for (const session_handle session : sessions) qx_stop_playback(session);
        qx_destroy_device(idle);
        // Calls and log lines of the clean-up are thrown away, so the next run starts with both
        // empty.
        take_calls();
        take_log();
        return seen;
    }

    std::string with_index(std::string text) {
        // Looks for the placeholder first, so that a text without it does not cause a login.
        // handle() stands before the use of index_ because it is what fills it in.
        const size_t place = text.find(kIndex);
        return place != std::string::npos && handle() ? text.replace(place, kIndex.size(), index_)
                                                      : text;
    }

private:
    device_handle handle() {
        if (!device) {
            device =
                &logged_in(device_info(1, 4).u32(124, 15).u32(128, 15).u32(132, 15).u32(136, 15));
            // An index is known once a detailed search has reported the recording, so the search
            // belongs to the login. It is read anew for each device and replaces that of the last
            // one.
            index_ = search(kDetailed, {recording(76, 8)}).at(0)["index"].asString();
        }
        return device->handle;
    }

    session_handle start(unsigned bit) {
        // The position of the bit is the index in the table: 8 has three zeros below its one and
        // means the fourth kind.
        const session_kind& kind = session_kinds()[std::countr_zero(bit)];
        const device_handle device = handle();
        const std::string_view name = kind.name;
        // An empty request is enough for the kinds that are not named below.
        std::string json = "{}";
        if (name == "day search" || name == "remote playback" || name == "day's thumbnails") {
            json = day_request(R"("channel": 2)");
        } else if (name == "month search") {
            json = R"({"time": "2024-05", "channel": 2})";
        } else if (name == "download" || name == "timed download") {
            json = with_index(kDownloadKeys);
        } else if (name == "recording's thumbnail") {
            json = with_index(R"({"channel": 3, "index": [)" + kIndex + "]}");
        } else if (name == "local playback") {
            json = kFile;
        } else if (name == "upgrade") {
            json = kFirmware;
        }
        // A group cannot start empty, so a local playback is started for it first. This calls
        // start() once more, and goes no deeper since that kind is no group.
        const session_handle member =
            kind.family == session_family::group ? start(kLocal) : nullptr;
        // The device is given to those kinds alone that need one, although handle() has logged one
        // in for all of them.
        return kind.start({.device = kind.needs_device ? device : nullptr,
                           .json = json.c_str(),
                           .members = &member,
                           .member_count = 1});
    }

    std::string index_;
};

TEST_F(HostileArguments, NullPointers) {
    sweep(std::nullopt, [&](const row& each) {
        // The parts come from a good run, so a part is not tried for an export that does not take
        // it. For a call with a device and a text these are two further runs.
        for (const part null : run(each, {}).taken) {
            const int64_t expected =
                each.without.contains(null) ? each.without.at(null) : each.good;
            // A part without an entry, such as the callback, has to leave the good result
            // unchanged.
            EXPECT_EQ(run(each, {.null = null}).result, expected) << "part " << null;
        }
    });
}

TEST_F(HostileArguments, DevicesThatNeverLoggedIn) {
    sweep(kDevice, [&](const row& each) {
        const effect seen = run(each, {.never_logged_in = true});
        // The starts have one common answer here, which is no session. For the others the run
        // itself is the check: no exception, nothing left open and no misuse.
        if (each.name.starts_with("qx_start_")) {
            EXPECT_EQ(seen.result, 0);
        }
    });
}

TEST_F(HostileArguments, SessionsOfEveryKindAndEndedOnes) {
    sweep(kSession, [&](const row& each) {
        // Doubling visits each kind's bit once. With four kinds kAny is 15 and the bits are 1, 2,
        // 4 and 8, so the highest is still below the bound.
        for (unsigned kind = 1; kind < kAny; kind *= 2) {
            SCOPED_TRACE("kind " + std::to_string(kind));
            const effect seen = run(each, {.kind = kind});
            // The row's mask decides which result is right, so a kind that is added to the table
            // is tried with every export without further work here.
            if (kind & each.kinds) {
                EXPECT_EQ(seen.result, each.good);
            } else if (each.kinds == kThumbnails && !(kind & kWithDevice)) {
                // An export for thumbnails tells a session that has no device from one with a
                // device but of another kind, and gives the former its own code.
                EXPECT_EQ(seen.result, qx_invalid_session);
            } else {
                EXPECT_EQ(seen.result, each.wrong_kind);
            }
            // An ended session gives the same result whatever its kind, so this is checked for
            // served and unserved kinds alike.
            EXPECT_EQ(run(each, {.kind = kind, .ended = true}).result, each.ended) << "ended";
        }
    });
}

TEST_F(HostileArguments, ExtremeNumbersAndSizes) {
    sweep(kNumber, [&](const row& each) {
        const effect good = run(each, {});
        // The block was filled with '#', so another first character means that the good call wrote
        // into it. Such rows have a boundary that can be computed; the others are just run.
        const bool fills_text = good.taken.contains(kBuffer) && good.memory.front() != '#';
        // The size that exactly holds the text and its final zero. A text of 10 characters fits
        // into 11 bytes, so the list below tries 10, which must fail, and 11, which must succeed.
        const auto fits =
            static_cast<int64_t>(fills_text ? std::strlen(good.memory.data()) + 1 : 0);
        // Covers both ends of 64 and 32 bits, the steps around zero, and the boundary of the text.
        // Where there is no text fits is 0, and -1 and 0 are merely tried twice.
        for (const int64_t number : {INT64_MIN, int64_t{INT32_MIN}, int64_t{-1}, int64_t{0},
                                     int64_t{1}, fits - 1, fits, int64_t{INT32_MAX}, INT64_MAX}) {
            SCOPED_TRACE(number);
            const effect seen = run(each, {.number = number});
            if (!fills_text) continue;
            if (number >= fits) {
                // Huge sizes belong here as well: the block is cut to 400'000 bytes, and the
                // length passed on with it.
                EXPECT_EQ(seen.result, 0);
            } else {
                // A buffer that is too small gives -6. From zero downwards the export may also
                // answer as it does for a null buffer.
                EXPECT_THAT(seen.result,
                            testing::AnyOf(-6, number <= 0 ? each.without.at(kBuffer) : -6));
                // A refused call may clear the buffer or leave it alone, but must not leave a part
                // of the text in it.
                EXPECT_THAT(seen.memory, testing::Each(testing::AnyOf('#', '\0')));
            }
        }
    });
}

TEST_F(HostileArguments, TextsThatDoNotParse) {
    sweep(kText, [&](const row& each) {
        for (const std::string& text : broken_texts()) {
            // Each row has one result for all the broken texts. The message shows 20 characters at
            // most, since such a text may be very long.
            EXPECT_EQ(run(each, {.text = text}).result, each.unparsed) << text.substr(0, 20);
        }
    });
}

TEST_F(HostileArguments, EveryKeyWithEveryTypeAndExtreme) {
    sweep(kText, [&](const row& each) {
        if (!each.is_json) return;
        // The effect of the latest mutant that set a value to null, which counts as the key being
        // absent. It is replaced as the walk goes from key to key.
        effect absent;
        for (const mutant& json : mutants_of(parsed(each.good_text))) {
            SCOPED_TRACE(json.change);
            const effect seen = run(each, {.text = json.text});
            // The comparison below relies on the order in which mutants_of() gives them: a key's
            // null has to come before its values of a wrong type.
            if (json.is_null) absent = seen;
            // Mutants that keep the right type, such as extreme values, have no common result.
            // They are still run, so an exception or a failed check inside run() shows.
            if (!json.wrong_type) continue;
            EXPECT_EQ(seen.result, absent.result) << "a wrong type reads as absent";
            // The same result is not enough: a value of the wrong type must also not lead to
            // another call of the libraries.
            EXPECT_EQ(seen.calls, absent.calls);
        }
    });
}

TEST_F(HostileArguments, EveryRemoteTestWithJsonOfTheWrongKind) {
    // A row that is not in the table, made for the sake of run(). Its own type and text are
    // replaced in each call below.
    const row any_test = remote_test(0, "");
    for (int64_t type = 300; type < 730; ++type) {
        // All four are valid JSON but none is an object, so a look-up of a key has nothing to work
        // on. The last holds an object one level too deep.
        for (const char* text : {"null", "1", R"("x")", "[{}]"}) {
            EXPECT_EQ(run(any_test, {.text = text, .number = type}).result, 0) << type << text;
        }
    }
}

// Every number of every request moved by 2^32 either way, and every text with a zero and a tail
// behind it. What reaches QXNet, QXPlay and the files is held against what the request itself
// gives, but for what differs between two runs of the very same request: addresses and handles.

// The keys that keep their low bits, as the header's list has them: an export and a member of its
// request, "*" for every number of it, or "<data>" for the data of a page, which is not walked.
struct low_bits_key {
    std::string export_name;
    std::string key;
    // The ordering is what lets these pairs be keys of a set and of a map. The export is compared
    // first, then the key.
    auto operator<=>(const low_bits_key&) const = default;
};

// The keys for which losing the high bits is the agreed behaviour. The header is compared with
// this set, so a change has to be made in both.
const std::set<low_bits_key> kLowBitsKeys = {
    {"qx_query_param", "<data>"},
    {"qx_set_param", "<data>"},
    {"qx_remote_test", "*"},
    {"qx_ptz_control", "pps"},
    {"qx_ptz_control", "speed"},
    {"qx_search_device", "recv timeout millisecond"},
    {"qx_start_search_device", "recv timeout millisecond"},
    {"qx_modify_device", "media port"},
    {"qx_modify_device", "web port"},
};

// A key of the list that keeps its low bits only in the requests that hold this text.
const std::map<low_bits_key, std::string> kLowBitsOnlyWith = {
    {{"qx_ptz_control", "speed"}, R"("ptz type":"set cruise")"},
};

bool keeps_low_bits(const std::string& export_name, const std::string& key,
                    const std::string& request) {
    // The star settles it for the whole export, before the key is looked at.
    if (kLowBitsKeys.contains({export_name, "*"})) return true;
    if (!kLowBitsKeys.contains({export_name, key})) return false;
    // The text to look for has no space after its colon, so the request has to be passed in its
    // compact form. The speed is then excused for "set cruise" and must be read whole for every
    // other type.
    const auto only = kLowBitsOnlyWith.find({export_name, key});
    return only == kLowBitsOnlyWith.end() || request.find(only->second) != std::string::npos;
}

// The list under the header's "keep their low bits", as a set of keys: each line names exports
// before a gap and their keys after it, or "every number", or "a page's data".
std::set<low_bits_key> header_low_bits_keys() {
    std::ifstream header(QX_PUBLIC_HEADER);
    std::set<low_bits_key> keys;
    // Becomes true at the heading. Lines before it are skipped, even if they look like rows of the
    // list.
    bool inside = false;
    std::vector<std::string> exports;
    // The names end at the first gap of two spaces or more, so a single space after a comma stays
    // among them. The keys are optional.
    const std::regex row(R"(^ \*             (qx_[\w, ]*?)(?:  +(.*))?$)");
    // A line that continues the keys of the row above it. It is tried after the pattern for a row,
    // because an indented row could match it too.
    const std::regex further(R"(^ \*              +(.*)$)");
    const std::regex name(R"(qx_\w+)");
    const std::regex quoted(R"x("([^"]+)")x");
    for (std::string line; std::getline(header, line);) {
        if (line.find("keep their low bits") != std::string::npos) {
            inside = true;
            continue;
        }
        if (!inside) continue;
        std::smatch found;
        std::string rest;
        if (std::regex_match(line, found, row)) {
            const std::string names = found[1];
            rest = found[2];
            // A new row replaces the exports, while a continued line leaves them, so its keys go
            // to the same ones.
            exports.clear();
            for (std::sregex_iterator it(names.begin(), names.end(), name), end; it != end; ++it) {
                exports.push_back(it->str());
            }
        } else if (std::regex_match(line, found, further)) {
            rest = found[1];
        } else {
            // The first line that is neither a row nor a continuation ends the list, and later
            // parts of the header are not read.
            break;
        }
        // Every export of the row gets every key of the line. Two names with three quoted keys
        // make six entries.
        for (const std::string& export_name : exports) {
            if (rest.find("every number") != std::string::npos) keys.insert({export_name, "*"});
            if (rest.find("page's data") != std::string::npos) keys.insert({export_name, "<data>"});
            for (std::sregex_iterator it(rest.begin(), rest.end(), quoted), end; it != end; ++it) {
                keys.insert({export_name, (*it)[1]});
            }
        }
    }
    return keys;
}

TEST(HostileTable, ListsTheKeysThatKeepTheirLowBitsAsTheHeaderDoes) {
    const auto named = [](const std::set<low_bits_key>& keys) {
        std::set<std::string> names;
        // Joined into one text, such as "qx_ptz_control pps", so that a failed comparison prints
        // readable names.
        for (const auto& [export_name, key] : keys) names.insert(export_name + " " + key);
        return names;
    };
    EXPECT_THAT(named(header_low_bits_keys()), testing::ContainerEq(named(kLowBitsKeys)));
}

// A place of a request: where it is, and its key, that of its array for an element.
struct place {
    // For messages, such as root.index[0]. The key alone would not say which element is meant.
    std::string path;
    // Both elements of "pps" have the key "pps", which is how the list of excused keys names them.
    std::string key;
    // Points into the parsed request, so it is good for as long as that request lives and is not
    // restructured. Putting a value in its place and back is allowed.
    Json::Value* value;
};

void places_of(Json::Value& value, const std::string& path, const std::string& key,
               std::vector<place>& all) {
    // The value itself is added before its members, and arrays and objects are places as well as
    // numbers and texts. Callers pick those that they want by type.
    all.push_back({path, key, &value});
    if (value.isArray()) {
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            places_of(value[i], path + "[" + std::to_string(i) + "]", key, all);
        }
    } else if (value.isObject()) {
        for (const std::string& member : value.getMemberNames()) {
            places_of(value[member], path + "." + member, member, all);
        }
    }
}

class EveryPlaceOfEveryRequest : public HostileArguments {
protected:
    // What one call reached: its result, the calls of QXNet and QXPlay, and the files beside it.
    struct observed {
        int64_t result;
        std::vector<call> calls;
        std::map<std::string, std::string> files;
        std::string sent;  // the request's text
    };

    // The places where two runs differ, when they made the same calls with the same result and
    // files; nothing when they did not.
    using places = std::set<std::tuple<size_t, char, size_t>>;

    static std::optional<places> differences(const observed& one, const observed& other) {
        const auto same_names = [](const call& a, const call& b) { return a.name == b.name; };
        // With another result, other files or another sequence of calls there is no place to point
        // at, so the answer is nothing, which callers treat as different altogether.
        if (one.result != other.result || one.files != other.files ||
            !std::equal(one.calls.begin(), one.calls.end(), other.calls.begin(), other.calls.end(),
                        same_names)) {
            return std::nullopt;
        }
        places found;
        for (size_t i = 0; i < one.calls.size(); ++i) {
            const call& a = one.calls[i];
            const call& b = other.calls[i];
            // The positions are compared one by one below, which needs lists of equal length.
            if (a.args.size() != b.args.size() || a.texts.size() != b.texts.size() ||
                a.record.size() != b.record.size() || a.targets.size() != b.targets.size()) {
                return std::nullopt;
            }
            // An address changes with what the test calls from; what it leads to is held instead.
            for (size_t j = 0; j < a.args.size(); ++j) {
                // A place is the number of the call, a letter and a position: 'a' for an argument,
                // 't' for a text, 'b' for a byte of the record and 'p' for what a pointer in the
                // record leads to.
                if (!a.pointers.at(j) && a.args[j] != b.args[j]) found.emplace(i, 'a', j);
            }
            // The request's own text, handed on as it came, is QXNet's to read.
            const auto passed_on = [&](const auto& text, const auto& other_text) {
                return text == one.sent && other_text == other.sent;
            };
            for (size_t j = 0; j < a.texts.size(); ++j) {
                if (a.texts[j] != b.texts[j] && !passed_on(a.texts[j], b.texts[j])) {
                    found.emplace(i, 't', j);
                }
            }
            for (size_t j = 0; j < a.record.size(); ++j) {
                if (a.record[j] != b.record[j]) found.emplace(i, 'b', j);
            }
            for (const auto& [offset, target] : a.targets) {
                const auto other_target = b.targets.find(offset);
                // A pointer that one run set and the other left out cannot be compared as a place.
                if (other_target == b.targets.end()) return std::nullopt;
                const std::string text(target.begin(), target.end());
                const std::string other_text(other_target->second.begin(),
                                             other_target->second.end());
                if (text != other_text && !passed_on(text, other_text)) {
                    found.emplace(i, 'p', offset);
                }
            }
        }
        return found;
    }

    // Where two runs of the same request differ: the addresses inside records, which can lie
    // anywhere in a record and so are learnt, a word at a time.
    static places noise_of(const observed& one, const std::vector<observed>& others) {
        // The noise is gathered over all the other runs. More runs find more of it, since two
        // addresses can agree by chance in some of their bytes.
        places all;
        for (const observed& other : others) {
            const auto found = differences(one, other);
            if (!found) {
                // Without equal calls nothing can be learnt, and a later difference could not be
                // blamed on the request.
                ADD_FAILURE() << "two runs of the same request make other calls";
                continue;
            }
            for (const auto& [i, kind, j] : *found) {
                all.emplace(i, kind, j);
                if (kind != 'b') continue;
                // The other bytes of an address, though they happened to be the same.
                for (size_t k = j / 8 * 8; k < j / 8 * 8 + 8; ++k) all.emplace(i, 'b', k);
            }
            // The pointers of a record.
            for (size_t i = 0; i < one.calls.size(); ++i) {
                for (const auto& [offset, target] : one.calls[i].targets) {
                    // A pointer takes eight bytes from its offset. These are noise even if no run
                    // showed a difference, since what they lead to is compared on its own.
                    for (size_t k = offset; k < offset + 8; ++k) all.emplace(i, 'b', k);
                }
            }
        }
        return all;
    }

    static places without(places found, const places& noise) {
        // The set was passed by value, so the caller's own places are left as they are.
        for (const auto& each : noise) found.erase(each);
        return found;
    }

    static std::string shown(const places& found, const observed& seen) {
        if (found.empty()) return "nothing";
        // The set is ordered by call, then letter, then position, so the first entry belongs to
        // the earliest call that differs. The place {0, 'a', 2} is shown as the name of the first
        // call with "argument 2".
        const auto& [i, kind, j] = *found.begin();
        const char* what = kind == 'a'   ? "argument"
                           : kind == 't' ? "text"
                           : kind == 'b' ? "byte"
                                         : "target";
        return seen.calls.at(i).name + " " + what + " " + std::to_string(j);
    }

    void SetUp() override {
        HostileArguments::SetUp();
        // The exports resolve relative names against the working directory, so it is moved to an
        // empty folder and remembered for the end.
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
    }

    void TearDown() override {
        // The working directory has to leave the folder before it is removed, because some
        // platforms do not delete a directory that is in use.
        std::filesystem::current_path(home_);
        HostileArguments::TearDown();
    }

    // Runs the request with `value` at `at`, in a folder that holds a file of the name of each of
    // its texts, as an application's own files would lie beside a log or a recording. `elsewhere`
    // moves what the library allocates, so that its addresses show as noise.
    observed observe(const row& each, Json::Value& request, Json::Value* at, Json::Value value,
                     size_t elsewhere = 0) {
        // The files are written anew for each call. If the library opens, cuts or deletes one of
        // them, its content no longer reads "precious" or its name is gone, and the comparison
        // sees it.
        for (const std::string& name : names_) std::ofstream(name) << "precious";
        std::vector<std::unique_ptr<char[]>> held;
        // With elsewhere at 1 there are two blocks for each doubled size from 8 bytes to below 1
        // MiB. They are held until the function returns, so the library's own allocations land in
        // other places. With 0 nothing is allocated.
        for (size_t size = 8; elsewhere > 0 && size < 1 << 20; size *= 2) {
            for (size_t i = 0; i < 2 * elsewhere; ++i) held.emplace_back(new char[size + i * 8]);
        }
        // The value is swapped in for the writing of the text alone and swapped out again, so the
        // request is the same before every call and the pointers to its places stay good.
        if (at) std::swap(*at, value);
        const std::string sent = compact(request);
        if (at) std::swap(*at, value);
        // run() also stops what the call started, so the files below are looked at after the
        // library has closed them.
        effect seen = run(each, {.text = sent});
        observed result{seen.result, std::move(seen.made), {}, sent};
        for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
            // A folder has no content to read, and this mark tells it from a file of the same
            // name.
            std::string content = "<folder>";
            if (entry.is_regular_file()) {
                std::ifstream file(entry.path(), std::ios::binary);
                content.assign(std::istreambuf_iterator<char>(file), {});
            }
            result.files[entry.path().generic_string()] = content;
        }
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            // The folder is emptied after every call, so a file that one call made cannot be taken
            // for the work of the next.
            std::filesystem::remove_all(entry.path());
        }
        return result;
    }

    // The places of the request, and the files named after its texts.
    std::vector<place> places_of(Json::Value& request) {
        std::vector<place> all;
        // The qualified name is needed, since this member hides the free function of the same
        // name.
        test::places_of(request, "root", "", all);
        names_.clear();
        for (const place& each : all) {
            if (!each.value->isString()) continue;
            const std::string name = each.value->asString();
            // Keeps the texts that can be file names inside the folder: "f" is one, while a time
            // such as "2024-05-01 10:00:00" is left out for its colon. A separator or ".." would
            // lead elsewhere.
            if (!name.empty() && name.size() < 64 &&
                name.find_first_of("/\\:") == std::string::npos && name != "." && name != "..") {
                names_.insert(name);
            }
        }
        return all;
    }

    std::filesystem::path home_;
    temporary_directory folder_;
    std::set<std::string> names_;
};

// Prints what the walk found, for whoever reads the test's output.
void print(const char* title, const std::map<std::string, std::set<std::string>>& found) {
    std::printf("%s:\n", title);
    for (const auto& [export_name, keys] : found) {
        std::printf("  %s:", export_name.c_str());
        for (const std::string& key : keys) std::printf(" \"%s\"", key.c_str());
        std::printf("\n");
    }
}

TEST_F(EveryPlaceOfEveryRequest, NoNumberIsTakenForItsLow32BitsButThoseListed) {
    // Adding this leaves the low 32 bits of a number unchanged, so a cut to 32 bits cannot tell
    // the sum from the number.
    constexpr int64_t k2To32 = int64_t{1} << 32;
    std::map<std::string, std::set<std::string>> whole, low_bits, not_read;
    sweep(kText, [&](const row& each) {
        if (!each.is_json) return;
        // The placeholder is replaced before parsing, so the index is walked as the number of a
        // known recording.
        Json::Value request = parsed(with_index(each.good_text));
        const std::vector<place> all = places_of(request);
        // Three runs of the unchanged request, two of them with the heap moved, show what differs
        // without any cause in the request.
        const places noise = noise_of(
            observe(each, request, nullptr, {}),
            {observe(each, request, nullptr, {}, 1), observe(each, request, nullptr, {}, 2)});
        for (const place& at : all) {
            const Json::ValueType type = at.value->type();
            // A number outside the range of int64_t could not be read as one in the next step.
            if ((type != Json::intValue && type != Json::uintValue) || !at.value->isInt64()) {
                continue;
            }
            const int64_t number = at.value->asInt64();
            const auto with = [&](int64_t other) {
                return observe(each, request, at.value, Json::Value(Json::Int64(other)));
            };
            // Two neighbours of as many digits, whose texts are allocated as the number's is.
            const int64_t step =
                std::to_string(number + 2).size() == std::to_string(number).size() ? 1 : -1;
            // For 9 the step is -1, because 11 has a digit more, and the neighbours are 8 and 7.
            // For 10 they are 11 and 12.
            const observed good = with(number);
            const observed one = with(number + step);
            const observed two = with(number + 2 * step);
            const auto first = differences(good, one);
            const auto second = differences(good, two);
            const auto between = differences(one, two);
            // Neither neighbour changed anything beyond the noise, so the number has no visible
            // effect and nothing can be said about its width. It is listed as not read instead of
            // passing silently.
            if (first && second && without(*first, noise).empty() &&
                without(*second, noise).empty()) {
                not_read[each.name].insert(at.key);
                continue;
            }
            // Losing the high bits is agreed for these, so the larger numbers are not tried.
            if (keeps_low_bits(each.name, at.key, compact(request))) {
                low_bits[each.name].insert(at.key);
                continue;
            }
            // Where the number goes.
            places reached;
            // Three comparisons find more places than one. A pair without a comparison is left
            // out, since its calls or results were different.
            for (const auto& found : {first, second, between}) {
                if (found) reached.insert(found->begin(), found->end());
            }
            // A field may be wider than what a small change touches, and lies in one word.
            for (const auto& [i, kind, j] : places(reached)) {
                if (kind != 'b') continue;
                // For a number that showed in byte 20 the bytes 16 to 23 are added, so that the
                // high half of a 64-bit field counts as reached too.
                for (size_t k = j / 8 * 8; k < j / 8 * 8 + 8; ++k) reached.emplace(i, 'b', k);
            }
            // Noise goes last, after the widening, which may have brought in bytes of an address.
            reached = without(reached, noise);
            bool is_whole = true;
            for (const int64_t other : {number + k2To32, number - k2To32}) {
                const observed big = with(other);
                const auto found = differences(good, big);
                // A larger number passes in two ways: the library did something else altogether,
                // such as refusing it, or one of the places where the number goes holds another
                // value. If a channel of 1 is cut to 32 bits, 4294967297 gives the same record as
                // 1 and fails.
                if (!found || std::any_of(found->begin(), found->end(), [&](const auto& place) {
                        return reached.contains(place);
                    })) {
                    continue;
                }
                ADD_FAILURE() << each.name << " " << at.path << " = " << other << " is taken for "
                              << number;
                is_whole = false;
            }
            // Listed when both larger numbers were told from the number itself.
            if (is_whole) whole[each.name].insert(at.key);
        }
    });
    print("Numbers read whole", whole);
    print("Numbers kept by their low bits", low_bits);
    print("Numbers not read", not_read);
}

TEST_F(EveryPlaceOfEveryRequest, ATextEndsAtItsFirstZero) {
    // 300 characters, of which the first is a separator. If the zero did not end the text, they
    // would show in a field, a length or the path of a file.
    const std::string tail = "/" + std::string(299, 't');
    std::map<std::string, std::set<std::string>> walked;
    sweep(kText, [&](const row& each) {
        if (!each.is_json) return;
        Json::Value request = parsed(with_index(each.good_text));
        const std::vector<place> all = places_of(request);
        const observed good = observe(each, request, nullptr, {});
        const places noise = noise_of(
            good, {observe(each, request, nullptr, {}, 1), observe(each, request, nullptr, {}, 2)});
        for (const place& at : all) {
            if (!at.value->isString()) continue;
            // Noted before the check, so the printed list names every text that was tried, also
            // those that failed.
            walked[each.name].insert(at.key);
            const std::string text = at.value->asString();
            // The text is built with its length, so the zero is inside it and is written into the
            // JSON as an escape.
            const observed seen =
                observe(each, request, at.value, text + std::string(1, '\0') + tail);
            // The request as a whole differs from the good one, but where it is handed on
            // unchanged differences() does not count it. What remains are the texts that the
            // library read out of it.
            const auto found = differences(good, seen);
            if (!found) {
                ADD_FAILURE() << each.name << " " << at.path
                              << " with a zero: other calls, result or files";
            } else if (const places left = without(*found, noise); !left.empty()) {
                ADD_FAILURE() << each.name << " " << at.path
                              << " with a zero: " << shown(left, seen);
            }
        }
    });
    print("Texts", walked);
}

// Keys that have a range, or whose value selects. Each is given a number in its range, and that
// number plus and minus 2^32, which share its low 32 bits; what each gives is written out here.
// The larger numbers must be out of the range or refused, never taken for the number in it.
using ranged_call = int64_t (*)(device_handle, const char* json);

constexpr int64_t kStartedSession = 1;

// The start function is a template argument, so each use gives a plain function that fits
// ranged_call, where a lambda with a capture would not.
template <session_handle (*start)(device_handle, const char*, json_callback, void*)>
int64_t started(device_handle device, const char* json) {
    const session_handle session = start(device, json, nullptr, nullptr);
    // Stopped at once, so the sessions of the table do not pile up. The handle is afterwards
    // compared with null and not used.
    qx_stop_playback(session);
    return session ? kStartedSession : 0;
}

int64_t query(device_handle device, const char* json) {
    char buffer[8192];
    return qx_query_param(device, json, buffer, sizeof buffer);
}

int64_t set(device_handle device, const char* json) {
    return qx_set_param(device, json, "{}");
}

int64_t test_channels(device_handle device, const char* json) {
    return qx_remote_test(device, 723, json, nullptr, nullptr);
}

int64_t test_ai(device_handle device, const char* json) {
    // The export's own result is dropped, and run() puts the size found in the last request in its
    // place.
    qx_remote_test(device, 436, json, nullptr, nullptr);
    return -1;  // what counts is the size of the data sent
}

int64_t check_p2p(device_handle, const char* json) {
    return qx_check_p2p_status(
        json, [](const char*, void*) {}, nullptr);
}

constexpr int64_t kKnownIndex = -1;  // stands for the index of the recording on channel 3

struct ranged_key {
    // Names the row in messages, since several rows share one export.
    const char* name;
    ranged_call call;
    const char* json;  // "$" stands for the number, "*" for the known index
    // May be kKnownIndex, which the test replaces by a number that is not known before the search
    // in SetUp().
    int64_t in_range;
    int64_t taken;    // what that number gives
    int64_t refused;  // what the larger ones give
};

// The first row sends channel 3 and expects 0, then 4294967299 and -4294967293 and expects -12 for
// both. If the low 32 bits were all that counted, the two would pass for 3. Since the rows share
// one device, a row that changes what later ones need has to stand behind them.
const ranged_key kRangedKeys[] = {
    {"PTZ channel", [](device_handle d, const char* j) -> int64_t { return qx_ptz_control(d, j); },
     R"({"ptz type": "normal", "operation": "up", "channel": $})", 3, 0, -12},
    {"PTZ preset count",
     [](device_handle d, const char* j) -> int64_t { return qx_ptz_control(d, j); },
     R"({"ptz type": "set cruise", "preset count": $})", 2, 0, -12},
    {"lens channel",
     [](device_handle d, const char* j) -> int64_t { return qx_new_ptz_control(d, j); },
     R"({"ptz type": "normal", "operation": "refresh", "channel": $})", 3, 0, -12},
    {"authority channel",
     [](device_handle d, const char* j) -> int64_t { return qx_has_authority(d, j); },
     R"({"term": "remote playback", "channel": $})", 3, 1, 0},
    {"ability channel",
     [](device_handle d, const char* j) -> int64_t { return qx_has_ability(d, j); },
     R"({"term": "main stream", "channel": $})", 3, 1, 0},
    {"query message", query, R"({"message": $, "type": 1000})", 511, 0, -11},
    {"query type", query, R"({"message": 516, "type": $})", 1000, 0, -1},
    {"query type as a channel", query, R"({"message": 516, "type": $})", 1, 0, -1},
    {"set message", set, R"({"message": $, "type": 2000})", 511, 0, -11},
    {"set type", set, R"({"message": 511, "type": $})", 2000, 0, -1},
    {"test 723 channel", test_channels, R"({"channel": $})", 3, 0, -1},
    // The size of the request's data: the record of a set, or none.
    {"test 436 subType", test_ai, R"({"subType": $, "type": 0})", 1, 261152, 0},
    {"P2P time out", check_p2p, R"({"p2p id": "id", "p2p type": "tutk", "time out": $})", 1, 0,
     -14},
    {"download channel", started<qx_start_download_by_file>, R"({"channel": $, "index": *})", 3,
     kStartedSession, 0},
    {"download index", started<qx_start_download_by_file>, R"({"channel": 3, "index": $})",
     kKnownIndex, kStartedSession, 0},
    {"timed download channel", started<qx_start_download_by_time>, R"({"channel": $, "index": *,
        "begin time": "2024-05-01 08:00:00", "end time": "2024-05-01 09:00:00"})",
     3, kStartedSession, 0},
    {"timed download index", started<qx_start_download_by_time>, R"({"channel": 3, "index": $,
        "begin time": "2024-05-01 08:00:00", "end time": "2024-05-01 09:00:00"})",
     kKnownIndex, kStartedSession, 0},
    {"thumbnail channel", started<qx_start_playback_thumbnails_index>,
     R"({"channel": $, "index": [*]})", 3, kStartedSession, 0},
    {"thumbnail index", started<qx_start_playback_thumbnails_index>,
     R"({"channel": 3, "index": [$]})", kKnownIndex, kStartedSession, 0},
    // Last, since it empties the cache of the channel that it searches.
    {"day search channel", started<qx_search_record_by_day>,
     R"({"channel": $, "begin time": "2024-05-01 00:00:00", "end time": "2024-05-01 23:59:59"})", 3,
     kStartedSession, 0},
};

class RangedKeys : public device_test {
protected:
    void SetUp() override {
        device_test::SetUp();
        device = &logged_in(device_info(1, 4).u32(124, 15).u32(128, 15).u32(132, 15));
        // The inbox is local, so the search that reports into it has to be stopped before the
        // function returns.
        inbox reports;
        const session_handle search = qx_search_record_by_day(
            device->handle, day_request(kDetailed).c_str(), inbox::receive, &reports);
        // Answers the search that has just been made, so the recording becomes known to the
        // library as it would from a device.
        send_records(last("QXNetAsyncQueryRecordFileByDayV1"), {recording(76, 8)});
        qx_stop_search_record(search);
        // The index is chosen by the library, so it is read from the report instead of being
        // written into the table.
        known_index = parsed(reports.take().at(0))["index"].asInt64();
        take_calls();
        take_log();
    }

    int64_t run(const ranged_key& key, int64_t number) {
        std::string json = key.json;
        // Every row has exactly one place for the number, and the first "$" is taken for it.
        json.replace(json.find('$'), 1, std::to_string(number));
        // The index is filled in when the row varies another key, so the recording is a known one
        // and a refusal is due to the varied number.
        if (const size_t index = json.find('*'); index != std::string::npos) {
            json.replace(index, 1, std::to_string(known_index));
        }
        int64_t result = key.call(device->handle, json.c_str());
        // The size lies in the record of the request, so it has to be read before the calls are
        // taken away below. For a refused subType it is 0, which shows that no data was sent
        // along.
        if (key.call == test_ai) result = last("QXNetRemoteTest").field<uint32_t>(16);
        take_calls();
        take_log();
        return result;
    }

    test_device* device = nullptr;
    int64_t known_index = 0;
};

TEST_F(RangedKeys, ALargerNumberIsNeverTakenForItsLowBits) {
    for (const ranged_key& key : kRangedKeys) {
        // The marker -1 is resolved here, so that the larger numbers are computed from the real
        // index.
        const int64_t number = key.in_range == kKnownIndex ? known_index : key.in_range;
        // The number in range is tried first: without its success the refusals below could have
        // another cause.
        EXPECT_EQ(run(key, number), key.taken) << key.name << " " << number;
        for (const int64_t larger : {number + (int64_t{1} << 32), number - (int64_t{1} << 32)}) {
            EXPECT_EQ(run(key, larger), key.refused) << key.name << " " << larger;
        }
    }
}

// An application's callback that throws shows that the sweeps would notice an exception.
TEST_F(HostileArguments, ExceptionsInsideTheLibraryAreCounted) {
    test_device& device = logged_in();
    // The exception starts in the application's callback and has to pass through the library's
    // code, which is where it is caught.
    device.statuses.reaction = [](const std::string&) { throw std::runtime_error("thrown"); };
    const size_t caught = qx::exceptions_caught();
    device.send_status(102);
    // The status reached the inbox although the callback threw.
    EXPECT_EQ(device.statuses.take(), texts{status("user logined")});
    // Exactly one more, which proves that the count compared in run() does move when an exception
    // is swallowed.
    EXPECT_EQ(qx::exceptions_caught(), caught + 1);
}

}  // namespace
}  // namespace test
