// How parameter records are fetched, kept and sent.
//
// A set rewrites whole records, so what the JSON does not cover must come from the very device
// that is being set. A param_cache sees to that.
#pragma once

#include <optional>

#include "common/bytes.h"
#include "device/device.h"
#include "platform/qxnet_param.h"

namespace qx {

// The device that one query or set serves, fixed for the call even if it logs in again meanwhile.
struct param_call {
    explicit param_call(device& served);

    device& owner;
    const std::shared_ptr<device_connection> connection;
    const uint64_t connection_handle;
    const uint64_t login_id;
    const device_facts facts;
};

// What a query answers in place of JSON.
inline constexpr const char* kAnswerFailed = "err";
inline constexpr const char* kAnswerNoRight = "no_right";

enum class ParamSetResult { failed, done, no_right };

// What QXNet is asked for one parameter code.
struct param_form {
    enum class selection : uint8_t {
        all_channels,
        none,
        blank_main_record,  // stands where the selector would
    };

    uint32_t code;
    uint32_t main_size = 0;    // 0 without a main record
    uint32_t record_size = 0;  // 0 without a list of records
    selection selector = selection::all_channels;
    // By the extended calls, which fill the records in place and fail with 0 alone.
    bool extended = false;
    // Without defaults, a query for them answers the current values.
    bool has_defaults = true;
    // Whether a query for defaults tells a missing right apart.
    bool defaults_need_right = false;
};

// One main record, by the extended calls.
constexpr param_form single_record_form(uint32_t code, size_t size) {
    return {.code = code,
            .main_size = static_cast<uint32_t>(size),
            .selector = param_form::selection::none,
            .extended = true};
}

// One record per channel.
constexpr param_form channel_list_form(uint32_t code, size_t record_size, size_t main_size = 0) {
    return {.code = code,
            .main_size = static_cast<uint32_t>(main_size),
            .record_size = static_cast<uint32_t>(record_size)};
}

// Records of one size, one after another as QXNet takes them.
class record_list {
public:
    explicit record_list(size_t record_size = 0) : record_size_(record_size) {}

    size_t size() const { return record_size_ ? bytes_.size() / record_size_ : 0; }
    bool empty() const { return bytes_.empty(); }
    const void* data() const { return empty() ? nullptr : bytes_.data(); }

    // Empty beyond the last record.
    byte_view operator[](size_t index) const {
        return slice(byte_view(bytes_), index * record_size_, record_size_);
    }
    mutable_bytes operator[](size_t index) {
        return slice(mutable_bytes(bytes_), index * record_size_, record_size_);
    }

    // Adds a record, zero-filled beyond `content`.
    mutable_bytes append(byte_view content = {});

private:
    size_t record_size_;
    byte_buffer bytes_;
};

struct param_records {
    byte_buffer main;
    record_list list;
};

// Zero but for its size word.
byte_buffer blank_record(size_t size);
void put_size_word(mutable_bytes record) noexcept;
// The second word of a record that is sent for one channel.
void put_channel_word(mutable_bytes record, uint32_t channel) noexcept;

// Selects one channel (none when it is out of range), or every channel.
ChannelSelector one_or_all_channels(std::optional<uint32_t> only = std::nullopt) noexcept;

enum class query_outcome {
    done,
    // A query for defaults that says the user lacks the right, yet answers all the same. Nothing
    // may be built on it.
    unreliable,
    no_right,
    failed,
};

constexpr bool has_answer(query_outcome outcome) {
    return outcome == query_outcome::done || outcome == query_outcome::unreliable;
}

// What a query answers, and what a set returns, after an outcome that it cannot go on from.
const char* refusal_word(query_outcome outcome) noexcept;
ParamSetResult refusal_result(query_outcome outcome) noexcept;

struct param_query {
    bool defaults = false;
    std::optional<uint32_t> channel;  // all when there is none
};

// Replaces `records` with the device's.
query_outcome fetch_records(const param_call& call, const param_form& form, param_query query,
                            param_records& records);

ParamSetResult send_records(const param_call& call, uint32_t code, param_records records,
                            uint32_t timeout = 0);

// The records of a page's last query, and which login they belong to.
class param_cache {
public:
    const param_records& records() const { return records_; }

    // Whether they came from this login, by a query of that channel or else of all.
    bool belongs_to(const param_call& call, std::optional<uint32_t> channel = std::nullopt) const {
        return login_id_ != 0 && login_id_ == call.login_id && channel_ == channel;
    }

    // The records lose their owner, and only a success gives them a new one.
    query_outcome query(const param_call& call, const param_form& form, param_query query = {});

    // Makes the records this login's, by a query for current values if they are not.
    query_outcome acquire(const param_call& call, const param_form& form,
                          std::optional<uint32_t> channel = std::nullopt);

    // Queries one channel's record anew, in this login's list of all.
    query_outcome refresh(const param_call& call, const param_form& form, uint32_t channel);

    // Sends a changed copy of the records, or only `part` of it, and keeps the copy once the device
    // has accepted it.
    ParamSetResult commit(const param_call& call, uint32_t code, param_records changed,
                          const param_records* part = nullptr);

    // Acquires, lets `change` work on a copy and commits that, unless `change` returns false.
    template <class Change>
    ParamSetResult update(const param_call& call, const param_form& form,
                          std::optional<uint32_t> channel, Change change) {
        const query_outcome outcome = acquire(call, form, channel);
        if (outcome != query_outcome::done) return refusal_result(outcome);
        param_records changed = records_;
        if (!change(changed)) return ParamSetResult::failed;
        return commit(call, form.code, std::move(changed));
    }

private:
    param_records records_;
    uint64_t login_id_ = 0;
    std::optional<uint32_t> channel_;
};

}  // namespace qx
