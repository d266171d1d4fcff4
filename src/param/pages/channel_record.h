// The record of the one channel that a page queried last, for the pages that set a channel alone.
#pragma once

#include "param/records.h"

namespace qx {

class channel_record {
public:
    explicit channel_record(const param_form& form) : form_(form) {}

    // The last record that the device delivered; empty, and so read as zeros, if there was none.
    byte_view bytes() const {
        const record_list& list = cache_.records().list;
        return list.empty() ? byte_view() : list[list.size() - 1];
    }

    bool belongs_to(const param_call& call, uint32_t channel) const {
        return cache_.belongs_to(call, channel);
    }

    // Answers what `convert` makes of the channel's fresh record.
    template <class Convert>
    std::string answer(const param_call& call, uint32_t channel, Convert convert) {
        const query_outcome outcome = cache_.query(call, form_, {.channel = channel});
        return has_answer(outcome) ? json::compact(convert(bytes())) : refusal_word(outcome);
    }

    // Sends this login's record of the channel as `change` leaves it.
    template <class Change>
    ParamSetResult update(const param_call& call, uint32_t channel, Change change) {
        return cache_.update(call, form_, channel, [&](param_records& records) {
            records.list = record_list(form_.record_size);
            const mutable_bytes record = records.list.append(bytes());
            put_size_word(record);
            change(record);
            return true;
        });
    }

private:
    param_form form_;
    param_cache cache_;
};

}  // namespace qx
