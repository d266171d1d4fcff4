#include "device.h"

#include "common/json.h"
#include "platform/qxnet_camera_search.h"
#include "platform/qxnet_device_log.h"
#include "platform/qxnet_jobs.h"
#include "platform/qxnet_json_param.h"
#include "platform/qxnet_search.h"

namespace fuzz {
namespace {

constexpr uint32_t kLoggedIn = 101;
constexpr uint8_t kNetworkRecorder = 3;
constexpr uint16_t kChannelStatus = 611;
constexpr uint32_t kChannelInfoSize = 312;

// Past the 32 channels that have a bit of their own; more would only slow the search down.
constexpr uint8_t kMostRecords = 40;

// A null target is skipped, since some requests leave out a buffer. Otherwise the target must have
// room for the whole block.
void copy_to(void* target, const block& bytes) {
    if (!target) return;
    sent(bytes.size());
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(target));
}

block page_request(uint32_t message, uint32_t type, std::string_view data = {}) {
    Json::Value request;
    request["message"] = message;
    request["type"] = type;
    request["data"] = std::string(data);
    return terminated(qx::json::compact(request));
}

}  // namespace

device::device() {
    const init_log_ex_record log{nullptr, read_text};
    qx_init_log_ex(&log);
    qx_sdk_wrapper_init(nullptr);
    standin::QXNetStandIn()->simulate(false);
    standin::QXPlayStandIn()->simulate(false);
    // Has to precede the login below, which finds its callbacks through the calls recorded here.
    standin::QXNetStandIn()->observe([this](standin::call& made) { observe(made); });

    handle_ = qx_create_device();
    const cms_callback_record management{
        [](uint32_t, const char* json, void*) { read_text(json); }};
    qx_cms_register_callback(handle_, &management);
    log_in(kLoggedIn, kNetworkRecorder, 2, {});
}

device::~device() {
    qx_destroy_device(handle_);
    qx_sdk_wrapper_uninit();
    for (standin::control* library : {standin::QXNetStandIn(), standin::QXPlayStandIn()}) {
        // The observer stays on until the library has shut down, so the closing calls are seen as
        // well. It captures `this` and must not outlive the device.
        library->observe(nullptr);
        require(library->open_handles().empty(), "a handle was left open");
        require(library->take_misuses().empty(), "a handle was used after its release");
    }
}

void device::run(const uint8_t* data, size_t size, std::vector<verb> verbs) {
    const auto login = [this](step& s) {
        // Separate locals fix the order of reading, which function arguments would leave open.
        const auto status = s.number();
        const auto type = s.number<uint8_t>();
        const auto channels = s.number<uint8_t>();
        log_in(status, type, channels, s.rest());
    };
    const auto channel_info = [this](step& s) {
        // Room for 40 records of 312 bytes, 12480 in all. Only the first record's size word is
        // then set right; the others keep whatever the pattern put there.
        block records = filled(size_t{kChannelInfoSize} * kMostRecords, s.rest());
        std::memcpy(records.data(), &kChannelInfoSize, sizeof kChannelInfoSize);
        send_message(kChannelStatus, records);
    };
    const auto answer_with = [this](step& s) {
        // A braced list is evaluated from left to right, so the fields are read in the order of
        // the verb's format. A count of 200 is cut to 40.
        answer_ = {s.number<int32_t>(), std::min(s.number<uint8_t>(), kMostRecords), s.number(),
                   std::string(s.rest())};
    };
    verbs.insert(verbs.end(),
                 {{"login", login}, {"channels", channel_info}, {"answer", answer_with}});
    run_steps(data, size, verbs);
}

qx::connection_start_param device::connection() const {
    // Requires a connection that has been started and not stopped, since the optional is not
    // checked. `send_message` looks the request up itself for that reason.
    return *request<qx::connection_start_param>("QXNetConnectionStartV1");
}

void device::send_message(uint16_t code, const block& payload) const {
    // An input's own login may have failed, and then nobody is there to be told.
    const auto to = request<qx::connection_start_param>("QXNetConnectionStartV1");
    if (!to) return;
    deliver(payload.size(), [&] {
        to->on_message(code, payload.data(), static_cast<uint32_t>(payload.size()), to->user);
    });
}

std::string device::query_page(uint32_t message, uint32_t type, std::string_view data) {
    // Four mebibytes, allocated on the first call and reused by every later one.
    static block buffer = [] {
        const count_allocations harness(false);
        return block(4 << 20);
    }();
    const int32_t result = qx_query_param(handle_, page_request(message, type, data).data(),
                                          buffer.data(), static_cast<uint32_t>(buffer.size()));
    if (result != qx_success) return "";
    read_text(buffer.data());
    const count_allocations harness(false);
    return buffer.data();
}

void device::set_page(uint32_t message, uint32_t type, std::string_view data) {
    qx_set_param(handle_, page_request(message, type).data(), terminated(data).data());
}

void device::log_in(uint32_t status, uint8_t type, uint8_t channels, std::string_view pattern) {
    login_rsp_ = filled(1232, pattern);
    // Written after the fill, or the pattern would overwrite the type and the channel count.
    login_rsp_[5] = static_cast<char>(type);
    login_rsp_[166] = static_cast<char>(channels);

    const device_login_param login{
        handle_,
        R"({"ip or id": "recorder", "port": 9000, "password": "secret"})",
        read_text,
        [](const char* name, const char* json, void*) { read_text(name), read_text(json); },
        [](uint16_t, const void* data, uint32_t length, void*) { read_bytes(data, length); },
    };
    require(qx_device_login_ex(&login) == qx_success, "the login was refused");
    // Starting the login only records the request; this status moves it on. `login_rsp_` must be
    // ready by now for any query the callback makes. Both copies of the connection record are
    // taken before the callback runs, so it may stop that connection and drop the entry.
    deliver(0, [&] { connection().on_status(status, nullptr, connection().user); });
}

void device::observe(standin::call& made) {
    const count_allocations harness(false);
    // A handle is seen twice: at its start and at its stop.
    const auto ends = [&](const auto& entry) { return entry.second.handle == made.handle; };
    // A call whose handle is already known is a stop: it erases the start and is not stored
    // itself. If a start with handle 7 is stored, the next call with 7 removes it, and `request`
    // then finds nothing. Calls without a handle are simply stored under their name.
    if (made.handle == 0 || std::erase_if(latest_, ends) == 0) latest_[made.name] = made;
    made.result = serve(made);
}

// The operations that answer before they return.
std::optional<int64_t> device::serve(const standin::call& made) const {
    const std::string& name = made.name;
    const block reply = block_of(answer_.pattern);
    const auto reply_size = static_cast<int32_t>(reply.size());

    if (name == "QXNetGetDevInfo") {
        copy_to(made.arg<void*>(1), login_rsp_);
    } else if (name == "QXNetGetHttpDevInfo") {
        copy_to(made.arg<void*>(1), filled(made.args[2], answer_.pattern));
    } else if (name == "QXNetQueryParam" || name == "QXNetQueryDefaultParam") {
        const auto query = made.field<qx::ParamQueryRequest>(0);
        // The header is optional and comes before the records, in a block of its own.
        if (query.on_header) {
            const block header = record(query.header_size, 0);
            deliver(header.size(), [&] { query.on_header(header.data(), query.user); });
        }
        if (query.on_record) deliver_records(query.record_size, query.on_record, query.user);
    } else if (name == "QXNetQueryParamEx" || name == "QXNetQueryDefaultParamEx") {
        const auto query = made.field<qx::ParamQueryExRequest>(0);
        // These requests bring buffers instead of callbacks. Each gets a single block of the size
        // it states, whatever the answer's count is.
        copy_to(query.main_record, record(query.main_size, 0));
        copy_to(query.records, record(query.record_size, 0));
    } else if (name == "QXNetQueryTemporaryParam") {
        const auto query = made.field<qx::TemporaryParamRequest>(0);
        deliver_records(query.record_size, query.on_record, query.user);
    } else if (name == "QXNetQueryLog") {
        const auto query = made.field<qx::LogQueryRequest>(0);
        deliver(reply.size(), [&] { query.on_block(reply.data(), reply_size, query.user); });
    } else if (name == "QXNetQueryParamJson") {
        const auto query = made.field<qx::JsonQueryRequest>(0);
        deliver(reply.size(), [&] { query.on_reply(reply.data(), reply_size, query.user); });
    } else if (name == "QXNetSetParamJson") {
        const auto set = made.field<qx::JsonSetRequest>(0);
        deliver(reply.size(), [&] { set.on_reply(0, reply.data(), reply_size, set.user); });
    } else if (name == "QXNetExportBackupNew") {
        const auto to = made.field<qx::param_export_record>(0);
        deliver(reply.size(),
                [&] { to.on_data(reply.data(), static_cast<uint32_t>(reply.size()), to.user); });
    } else if (name.starts_with("QXNetSearchDev")) {
        // Both requests begin alike.
        const auto search = made.field<qx::search_dev_record>(0);
        // The last byte is forced to zero so that text running to the end of the block is
        // terminated inside it.
        block found = filled(qx::kSearchedDeviceFixedSize + 8, answer_.pattern);
        found.back() = '\0';
        deliver(found.size(), [&] { search.on_result(found.data(), search.user); });
        // A null result tells the library that the search is over.
        deliver(0, [&] { search.on_result(nullptr, search.user); });
    } else if (name != "QXNetSetParam") {  // which the stand-in would keep for the next input
        // Empty for an operation that is not answered here. A plain set gets past this test and
        // receives the result alone.
        return std::nullopt;
    }
    // Sent even when data has been delivered above, so an input can combine records with a failing
    // result.
    return answer_.result;
}

block device::record(size_t size, size_t index) const {
    block bytes = filled(size, answer_.pattern, index * size);
    // A size word of 0 stands for the truth: a 100-byte record says 100. With 7 it says 7, though
    // the block still has 100 bytes.
    const uint32_t size_word = answer_.size_word ? answer_.size_word : static_cast<uint32_t>(size);
    // A record of fewer than four bytes has no room for the word, and writing it would run past
    // the block.
    if (size >= sizeof size_word) std::memcpy(bytes.data(), &size_word, sizeof size_word);
    return bytes;
}

void device::deliver_records(size_t size, qx::ParamRecordCallback on_record, void* user) const {
    for (size_t i = 0; i < answer_.count; ++i) {
        // Each record is a new block that lives for one callback only.
        const block one = record(size, i);
        deliver(one.size(), [&] { on_record(one.data(), user); });
    }
}

}  // namespace fuzz
