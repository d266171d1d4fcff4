#include "session/record_cache.h"

#include "common/murmur_hash.h"
#include "common/text.h"
#include "device/connection_state.h"

namespace qx {
namespace {

constexpr uint32_t kIndexSeed = 0x6D465851;

template <class KeyMaterial>
uint32_t record_index(const record_entry_with_text& record, const KeyMaterial& material) {
    const size_t size = record.entry.struct_size;
    byte_array<sizeof record + sizeof material> buffer;
    const mutable_bytes key = slice(mutable_bytes(buffer), 0, size + sizeof material);
    store(key, bytes_of(record));
    store(slice(key, size), bytes_of(material));
    return murmur_hash3(key, kIndexSeed);
}

uint64_t bytes_between(const record_entry& record, int64_t from, int64_t to) {
    const int64_t begin = seconds_of(record.time.begin);
    const int64_t end = seconds_of(record.time.end);
    if (begin > to || end < from || to < from) return 0;
    if (end <= begin || (begin > from && end < to)) return record.size;
    const int64_t overlap = std::min(end, to) - std::max(begin, from);
    return static_cast<uint64_t>(static_cast<float>(record.size) * static_cast<float>(overlap) /
                                 static_cast<float>(end - begin));
}

}  // namespace

void record_cache_table::record_cache_address(std::string_view address, uint32_t port) noexcept {
    const auto key = next_key_.lock();
    fill_text(key->address, address);
    key->port = port;
}

void record_cache_table::record_cache_reset(uint32_t channel) {
    if (channel >= kMaxChannels) return;
    key_material key = *next_key_.lock();
    key.channel = channel;
    caches_.lock()->emplace(channel, record_cache{key}).first->second.held.reset();
}

std::vector<uint32_t> record_cache_table::record_cache_fill(uint32_t channel,
                                                            const record_layout& layout,
                                                            uint8_t stream_type,
                                                            const self_sized_records& records) {
    const auto caches = caches_.lock();
    const auto found = caches->find(channel);
    if (found == caches->end()) return {};
    record_cache& cache = found->second;
    cache.held.reset();

    // Sized once, since the map points at the records and they point at the texts.
    auto next = std::make_unique<contents>(contents{layout, stream_type});
    const bool keeps_texts = layout == kRecordsWithText && records.stride() == layout.size;
    next->records.resize(records.size());
    next->texts.resize(keeps_texts ? records.size() : 0);
    next->by_index.reserve(records.size());

    std::vector<uint32_t> indexes(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        auto& record = next->records[i] = record_in_layout(records[i], layout);
        const char* text = keeps_texts ? type_text_of(record) : nullptr;
        set_type_text(record, text ? next->texts[i].assign(text).c_str() : nullptr);
        indexes[i] = record_index(record, cache.key);
        next->by_index.emplace(indexes[i], &record);
    }
    cache.held = std::move(next);
    return indexes;
}

void record_cache_table::record_cache_clear() noexcept {
    const auto caches = caches_.lock();
    for (auto& [channel, cache] : *caches) cache.held.reset();
}

std::optional<record_lookup_result> record_cache_table::record_cache_lookup(uint32_t channel,
                                                                            uint32_t index) {
    const auto caches = caches_.lock();
    const contents* held = contents_of(*caches, channel);
    if (!held || !held->by_index.contains(index)) return std::nullopt;

    const record_entry_with_text& record = *held->by_index.at(index);
    record_lookup_result result{channel, held->stream_type, held->layout, {record.entry}};
    if (const char* text = type_text_of(record)) result.type_text = text;
    return result;
}

std::vector<indexed_record> record_cache_table::record_cache_collect(
    uint32_t channel, std::span<const uint32_t> indexes) {
    const auto caches = caches_.lock();
    const contents* held = contents_of(*caches, channel);
    if (!held || held->layout != kDetailedRecords) return {};

    std::vector<indexed_record> records;
    for (const uint32_t index : indexes) {
        const auto found = held->by_index.find(index);
        if (found != held->by_index.end()) records.push_back({index, found->second->entry});
    }
    return records;
}

uint64_t record_cache_table::record_cache_bytes_in_range(uint32_t channel,
                                                         const record_layout& layout,
                                                         const time_range& range) {
    const auto caches = caches_.lock();
    const contents* held = contents_of(*caches, channel);
    if (!held || held->layout != layout) return 0;

    const int64_t from = seconds_of(range.begin);
    const int64_t to = seconds_of(range.end);
    uint64_t sum = 0;
    for (const auto& record : held->records) sum += bytes_between(record.entry, from, to);
    return sum;
}

const record_cache_table::contents* record_cache_table::contents_of(const cache_map& caches,
                                                                    uint32_t channel) {
    const auto found = caches.find(channel);
    return found == caches.end() ? nullptr : found->second.held.get();
}

}  // namespace qx
