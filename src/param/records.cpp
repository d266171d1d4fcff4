#include "param/records.h"

#include "common/layout.h"

namespace qx {
namespace {

constexpr field kSizeWord = u32(0, "size");
constexpr field kChannelWord = u32(4, "channel");

// The user value of a query's callbacks.
struct record_collector {
    void on_header(const void* record) { store(records.main, payload_of(record, form.main_size)); }

    void on_record(const void* record) {
        // Stays raised if there is no memory for the record: a list with a gap would shift
        // channels.
        ++missing;
        records.list.append(payload_of(record, form.record_size));
        --missing;
    }

    const param_form& form;
    param_records& records;
    int missing = 0;
};

int32_t query_by_callbacks(uint64_t connection, const param_form& form, const void* selector,
                           bool defaults, param_records& records) {
    record_collector collector{form, records};
    const ParamQueryRequest request{
        .code = form.code,
        .selector = selector,
        .header_size = form.main_size,
        .on_header = form.main_size ? direct_relay<&record_collector::on_header> : nullptr,
        .record_size = form.record_size,
        .on_record = form.record_size ? direct_relay<&record_collector::on_record> : nullptr,
        .user = &collector,
    };
    const int32_t result = defaults
                               ? QXNetQueryDefaultParam(connection, &request, kDefaultParamSource)
                               : QXNetQueryParam(connection, &request);
    return collector.missing == 0 ? result : kParamFailed;
}

int32_t query_in_place(uint64_t connection, const param_form& form, const void* selector,
                       bool defaults, param_records& records) {
    const ParamQueryExRequest request{
        .code = form.code,
        .selector = selector,
        .main_record = form.main_size ? records.main.data() : nullptr,
        .main_size = form.main_size,
        .records = form.record_size ? records.list.append().data() : nullptr,
        .record_size = form.record_size,
        .record_count = static_cast<uint32_t>(records.list.size()),
    };
    return defaults ? QXNetQueryDefaultParamEx(connection, &request, kDefaultParamSource)
                    : QXNetQueryParamEx(connection, &request);
}

// QXNet knows a record's length from this word alone, and a set may send it as the device gave it.
void limit_size_word(mutable_bytes record) {
    if (kSizeWord.get(record) > record.size()) put_size_word(record);
}

}  // namespace

param_call::param_call(device& served)
    : owner(served),
      connection(served.connection()),
      connection_handle(connection->connection_handle()),
      login_id(connection->login_id()),
      facts(connection->facts()) {}

mutable_bytes record_list::append(byte_view content) {
    bytes_.resize(bytes_.size() + record_size_);
    const mutable_bytes record = (*this)[size() - 1];
    store(record, content);
    return record;
}

byte_buffer blank_record(size_t size) {
    byte_buffer record(size);
    put_size_word(record);
    return record;
}

void put_size_word(mutable_bytes record) noexcept {
    kSizeWord.put(record, record.size());
}

void put_channel_word(mutable_bytes record, uint32_t channel) noexcept {
    // A channel without a bit of its own goes by number, marked by the high half.
    kChannelWord.put(record, channel < 32 ? 1U << channel : 0xFFFF0000 | channel);
}

ChannelSelector one_or_all_channels(std::optional<uint32_t> only) noexcept {
    ChannelSelector selector{sizeof selector};
    if (!only) {
        std::ranges::fill(selector.channels, UINT32_MAX);
    } else if (*only < kMaxChannels) {
        selector.channels[*only / 32] = 1U << *only % 32;
    }
    return selector;
}

const char* refusal_word(query_outcome outcome) noexcept {
    return refusal_result(outcome) == ParamSetResult::no_right ? kAnswerNoRight : kAnswerFailed;
}

ParamSetResult refusal_result(query_outcome outcome) noexcept {
    const bool lacks_right =
        outcome == query_outcome::no_right || outcome == query_outcome::unreliable;
    return lacks_right ? ParamSetResult::no_right : ParamSetResult::failed;
}

query_outcome fetch_records(const param_call& call, const param_form& form, param_query query,
                            param_records& records) {
    records = {blank_record(form.main_size), record_list(form.record_size)};

    const ChannelSelector channels = one_or_all_channels(query.channel);
    const void* selector = nullptr;
    if (form.selector == param_form::selection::all_channels) selector = &channels;
    if (form.selector == param_form::selection::blank_main_record) selector = records.main.data();

    const bool defaults = query.defaults && form.has_defaults;
    const auto ask = form.extended ? query_in_place : query_by_callbacks;
    switch (ask(call.connection_handle, form, selector, defaults, records)) {
        case kParamFailed:
            return query_outcome::failed;
        case kParamNoRight:
            // The extended calls fail with 0 alone: any other answer is the filled record.
            if (form.extended) return query_outcome::done;
            return defaults && !form.defaults_need_right ? query_outcome::unreliable
                                                         : query_outcome::no_right;
        default:
            return query_outcome::done;
    }
}

ParamSetResult send_records(const param_call& call, uint32_t code, param_records records,
                            uint32_t timeout) {
    limit_size_word(records.main);
    for (size_t i = 0; i < records.list.size(); ++i) limit_size_word(records.list[i]);

    const ParamSetRequest request{
        .code = code,
        .main_record = records.main.empty() ? nullptr : records.main.data(),
        .records = records.list.data(),
        .record_count = static_cast<uint32_t>(records.list.size()),
        .timeout = timeout,
    };
    switch (QXNetSetParam(call.connection_handle, &request)) {
        case kParamFailed:
            return ParamSetResult::failed;
        case kParamNoRight:
            return ParamSetResult::no_right;
        default:
            return ParamSetResult::done;
    }
}

query_outcome param_cache::query(const param_call& call, const param_form& form,
                                 param_query query) {
    login_id_ = 0;
    channel_ = query.channel;
    const query_outcome outcome = fetch_records(call, form, query, records_);
    if (outcome == query_outcome::done) login_id_ = call.login_id;
    return outcome;
}

query_outcome param_cache::acquire(const param_call& call, const param_form& form,
                                   std::optional<uint32_t> channel) {
    if (belongs_to(call, channel)) return query_outcome::done;
    return query(call, form, {.channel = channel});
}

query_outcome param_cache::refresh(const param_call& call, const param_form& form,
                                   uint32_t channel) {
    if (const auto outcome = acquire(call, form); outcome != query_outcome::done) return outcome;
    if (channel >= records_.list.size()) return query_outcome::failed;

    login_id_ = 0;
    param_records fresh;
    const query_outcome outcome = fetch_records(call, form, {.channel = channel}, fresh);
    if (outcome != query_outcome::done) return outcome;
    for (size_t i = 0; i < fresh.list.size(); ++i) {
        if (bit(kChannelWord.get(fresh.list[i]), channel % 32)) {
            store(records_.list[channel], fresh.list[i]);
        }
    }
    login_id_ = call.login_id;
    return outcome;
}

ParamSetResult param_cache::commit(const param_call& call, uint32_t code, param_records changed,
                                   const param_records* part) {
    const ParamSetResult result = send_records(call, code, part ? *part : changed);
    if (result == ParamSetResult::done) records_ = std::move(changed);
    return result;
}

}  // namespace qx
