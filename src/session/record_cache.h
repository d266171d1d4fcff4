// What the last day search found on each channel of a device. The application names a recording by
// its index, a hash of the record and of whose it is.
#pragma once

#include <map>
#include <unordered_map>

#include "common/synchronized.h"
#include "session/recordings.h"

namespace qx {

// A copy that owes nothing to the cache, which another search may refill at any time.
struct record_lookup_result {
    uint32_t channel;
    uint8_t stream_type;
    record_layout layout;
    record_entry_with_text record;  // without the address of its text
    std::optional<std::string> type_text;
};

struct indexed_record {
    uint32_t index;
    record_entry record;
};

// A channel without a cache behaves as one whose cache is empty and stays so.
class record_cache_table {
public:
    // The address and port that a cache made from now on puts into its indexes. Each login sets
    // them and each logout empties them.
    void record_cache_address(std::string_view address, uint32_t port) noexcept;

    // Empties the channel's cache. The first call for a channel makes it, and gives it the address
    // and port of that moment for good.
    void record_cache_reset(uint32_t channel);

    // Replaces the contents and gives each record's index.
    std::vector<uint32_t> record_cache_fill(uint32_t channel, const record_layout& layout,
                                            uint8_t stream_type, const self_sized_records& records);

    // Empties every cache.
    void record_cache_clear() noexcept;

    std::optional<record_lookup_result> record_cache_lookup(uint32_t channel, uint32_t index);

    // Those of the indexes that are cached in the detailed layout, in their order.
    std::vector<indexed_record> record_cache_collect(uint32_t channel,
                                                     std::span<const uint32_t> indexes);

    // An estimate: a recording that the range cuts counts by its share of the time. Nothing when
    // another search has since filled the cache in another layout.
    uint64_t record_cache_bytes_in_range(uint32_t channel, const record_layout& layout,
                                         const time_range& range);

private:
    // Follows the record in the key of its index.
    struct key_material {
        char address[64];
        uint32_t channel;
        uint32_t port;
    };

    struct contents {
        record_layout layout;
        uint8_t stream_type;
        std::vector<record_entry_with_text> records;
        std::vector<std::string> texts;  // what the records point at
        std::unordered_map<uint32_t, const record_entry_with_text*> by_index;
    };

    struct record_cache {
        key_material key;
        std::unique_ptr<contents> held;
    };

    using cache_map = std::map<uint32_t, record_cache>;

    static const contents* contents_of(const cache_map& caches, uint32_t channel);

    synchronized<cache_map> caches_;
    synchronized<key_material> next_key_;  // without its channel
};

}  // namespace qx
