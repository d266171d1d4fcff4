// Parameter pages. A page is its record table and form, plus what is peculiar to it.
#pragma once

#include <string>

#include "common/layout.h"
#include "param/records.h"

namespace qx {

// A page serves every device, one call at a time: a call that comes while another is using it has a
// new page of its own. A query answers JSON or one of the kAnswer words; the data of a set may be
// null.
class CParamBase {
public:
    virtual ~CParamBase() = default;

    virtual std::string QueryAll(const param_call&, bool /*defaults*/) { return kAnswerFailed; }
    virtual std::string QueryChannel(const param_call&, uint32_t /*channel*/) {
        return kAnswerFailed;
    }
    virtual std::string QueryWithData(const param_call&, const std::string& /*data*/) {
        return kAnswerFailed;
    }
    virtual std::string QueryCached(const param_call&) { return kAnswerFailed; }
    virtual std::string QueryTemporary(const param_call&) { return kAnswerFailed; }

    // Applications rely on a set that a page does not handle being no error.
    virtual ParamSetResult SetAll(const param_call&, const char* /*data*/) {
        return ParamSetResult::done;
    }
    virtual ParamSetResult SetChannel(const param_call&, uint32_t /*channel*/,
                                      const char* /*data*/) {
        return ParamSetResult::done;
    }
    virtual ParamSetResult SetFirstUserPassword(const param_call&, const char* /*password*/) {
        return ParamSetResult::done;
    }
    virtual ParamSetResult SetFirstUserAccount(const param_call&, const char* /*data*/) {
        return ParamSetResult::done;
    }
};

// The data of a set; no document unless it is of that kind, since every key of any other would
// read as absent and wipe its setting.
json::document object_data(const char* data);
json::document array_data(const char* data);

// Sends a main record that is built from the object alone. Anything but an object fails.
ParamSetResult send_afresh(const param_call& call, uint32_t code, const layout& record,
                           json::view object, uint32_t timeout = 0);

// A page whose JSON is an array with one element per record.
class list_page : public CParamBase {
public:
    list_page(const param_form& form, const layout& record) : form_(form), layout_(record) {}

    std::string QueryAll(const param_call& call, bool defaults) override;
    ParamSetResult SetAll(const param_call& call, const char* data) override;

protected:
    virtual param_form form(const param_call&) const { return form_; }

    // Element `index` of the answer: "ch" and the table's keys, unless a page has more to say.
    virtual Json::Value RecordToJson(const param_call& call, size_t index) const;
    // Applies one element, which is an object. False fails the set.
    virtual bool JsonToRecord(const param_call& call, json::view element, size_t index,
                              mutable_bytes record) const;
    // Applies the whole array: each element to its record, with the record's size word.
    virtual bool JsonToRecords(const param_call& call, json::view elements,
                               param_records& records) const;

    // The answer for the cached records.
    virtual std::string ListToJson(const param_call& call) const;

    // For the pages that have a one-channel query: `convert` is called once the record is fresh.
    template <class Convert>
    std::string answer_channel(const param_call& call, uint32_t channel, Convert convert) {
        const query_outcome outcome = cache_.refresh(call, form(call), channel);
        return outcome == query_outcome::done ? json::compact(convert()) : refusal_word(outcome);
    }

    const param_records& records() const { return cache_.records(); }

    param_cache cache_;

private:
    param_form form_;
    layout layout_;
};

// A page whose JSON is one object, that of its main record.
class record_page : public CParamBase {
public:
    record_page(const param_form& form, const layout& record) : form_(form), layout_(record) {}

    std::string QueryAll(const param_call& call, bool defaults) override;
    ParamSetResult SetAll(const param_call& call, const char* data) override;

protected:
    virtual void JsonToRecord(json::view object, mutable_bytes record) const;

private:
    param_form form_;
    layout layout_;
    param_cache cache_;
};

}  // namespace qx
