// The simulated recorder's settings. It has every parameter code; a record is blank but for its
// size and channel until it is set.
#include <bit>

#include "platform/qxnet_param.h"
#include "qxnet/recorder.h"

using namespace standin;

namespace {

// There is no second store for defaults: asking for them skips the lookup's result and yields a
// blank record.
enum class values { current, defaults };

// Takes the channel's place in the key for the record that belongs to no channel. It can't clash
// with a real one, since channel_of gives at most 0xFFFF.
constexpr size_t kMainRecord = SIZE_MAX;

// By parameter code and channel.
struct settings {
    std::mutex mutex;
    std::map<std::pair<uint32_t, size_t>, bytes> records;
};

// Copies the bytes, since a caller's record need not be aligned for a uint32_t. The record must
// not be null and must reach four bytes past the offset.
uint32_t word_at(const void* record, size_t offset) {
    uint32_t word;
    std::memcpy(&word, static_cast<const uint8_t*>(record) + offset, sizeof word);
    return word;
}

// Builds a fresh copy under the lock, so callers can hand it to a callback without holding the
// mutex. The size asked for wins over the size kept: a longer record is cut, a shorter one is
// filled up with zeros.
bytes setting(values which, uint32_t code, size_t channel, size_t size) {
    auto& kept = never_destroyed<settings>();
    const std::lock_guard lock(kept.mutex);
    const auto found = kept.records.find({code, channel});
    bytes record =
        which == values::current && found != kept.records.end() ? found->second : bytes();
    record.resize(size);
    // The first two words are written anew after the resize, so they match this query and not the
    // record that was set. For channel 2 and a size of 400 they become 400 and 1 << 2 = 4. The
    // main record gets only its size, and its second word stays as it was kept.
    put(record, 0, static_cast<uint32_t>(size));
    if (channel != kMainRecord) put<uint32_t>(record, 4, 1U << channel);
    return record;
}

void keep(uint32_t code, size_t channel, const uint8_t* record) {
    auto& kept = never_destroyed<settings>();
    const std::lock_guard lock(kept.mutex);
    // The record's own first word says how many bytes to take, so the caller must have filled it
    // in. An earlier record for the same code and channel is replaced whole.
    kept.records[{code, channel}].assign(record, record + word_at(record, 0));
}

// A channel without a bit of its own goes by number, marked by the high half.
size_t channel_of(const void* record) {
    // 0xFFFF0005 has the high half set and gives channel 5; 0x00000004 is a mask and gives channel
    // 2. When a mask has several bits, the lowest one decides: 0x6 gives channel 1.
    const uint32_t word = word_at(record, 4);
    return word >> 16 == 0xFFFF ? word & 0xFFFF : std::countr_zero(word);
}

// The selector's second word is a mask of channels: 0x5 selects channels 0 and 2. Without a
// selector every channel is selected.
bool selects(const void* selector, size_t channel) {
    return !selector || (word_at(selector, 4) >> channel & 1) != 0;
}

template <class Query>
call with_selector(request&& made, const Query* query) {
    // The size is the selector's own first word, which can be read only if there is a selector.
    return made.target(query->selector, query->selector ? word_at(query->selector, 0) : 0);
}

int32_t deliver(request&& made, const qx::ParamQueryRequest* query, values which) {
    // Read before the request is moved from below. It relies on each caller naming the connection
    // first among the arguments.
    const uint64_t connection = made.args[0];
    return net().answer_on(connection, with_selector(std::move(made), query), [&] {
        if (!net().is_open(connection)) return 0;
        if (query->on_header) {
            // The pointer leads into a temporary that dies when the callback returns, so the
            // application must copy what it wants to keep. The header comes first, then the
            // selected channels in rising order.
            query->on_header(setting(which, query->code, kMainRecord, query->header_size).data(),
                             query->user);
        }
        for (size_t channel = 0; query->on_record && channel < kRecorderChannels; ++channel) {
            if (!selects(query->selector, channel)) continue;
            query->on_record(setting(which, query->code, channel, query->record_size).data(),
                             query->user);
        }
        return 1;
    });
}

int32_t fill(request&& made, const qx::ParamQueryExRequest* query, values which) {
    made.target(query->main_record, query->main_size).target(query->records, query->record_size);
    // As in deliver, the connection must be read before the request is moved.
    const uint64_t connection = made.args[0];
    return net().answer_on(connection, with_selector(std::move(made), query), [&] {
        if (!net().is_open(connection)) return 0;
        const auto copy = [&](void* target, size_t channel, size_t size) {
            std::memcpy(target, setting(which, query->code, channel, size).data(), size);
        };
        if (query->main_record) copy(query->main_record, kMainRecord, query->main_size);
        for (size_t channel = 0; query->records && channel < kRecorderChannels; ++channel) {
            if (selects(query->selector, channel)) {
                copy(query->records, channel, query->record_size);
            }
        }
        return 1;
    });
}

}  // namespace

int32_t qx::QXNetQueryParam(uint64_t connection, const ParamQueryRequest* query) {
    return deliver(request(__func__, connection, query), query, values::current);
}

int32_t qx::QXNetQueryDefaultParam(uint64_t connection, const ParamQueryRequest* query,
                                   int32_t source) {
    // The source is noted in the request but has no part in the choice: defaults are blank
    // whatever it is.
    return deliver(request(__func__, connection, query, source), query, values::defaults);
}

int32_t qx::QXNetQueryParamEx(uint64_t connection, const ParamQueryExRequest* query) {
    return fill(request(__func__, connection, query), query, values::current);
}

int32_t qx::QXNetQueryDefaultParamEx(uint64_t connection, const ParamQueryExRequest* query,
                                     int32_t source) {
    return fill(request(__func__, connection, query, source), query, values::defaults);
}

int32_t qx::QXNetSetParam(uint64_t connection, const ParamSetRequest* set) {
    const auto* main_record = static_cast<const uint8_t*>(set->main_record);
    const auto* records = static_cast<const uint8_t*>(set->records);
    // The first record's size serves as the stride for the whole array: with three records of 200
    // bytes, 600 are described and the third begins at 400. With a count of 0 the array isn't read
    // and may be null.
    const size_t record_size = set->record_count > 0 ? word_at(records, 0) : 0;

    request made(__func__, connection, set);
    made.target(set->main_record, main_record ? word_at(main_record, 0) : 0);
    made.target(set->records, record_size * set->record_count);
    return net().answer_on(connection, made, [&] {
        if (!net().is_open(connection)) return 0;
        // The main record is optional, and setting only channel records leaves the kept one alone.
        if (main_record) keep(set->code, kMainRecord, main_record);
        for (size_t i = 0; i < set->record_count; ++i) {
            const uint8_t* record = records + i * record_size;
            keep(set->code, channel_of(record), record);
        }
        return 1;
    });
}
