#include "param/page.h"

namespace qx {

json::document object_data(const char* data) {
    auto document = json::parse_page_data(data);
    return document.root().is_object() ? std::move(document) : json::document();
}

json::document array_data(const char* data) {
    auto document = json::parse_page_data(data);
    return document.root().is_array() ? std::move(document) : json::document();
}

ParamSetResult send_afresh(const param_call& call, uint32_t code, const layout& record,
                           json::view object, uint32_t timeout) {
    if (!object.is_object()) return ParamSetResult::failed;
    param_records records{blank_record(record.size()), record_list()};
    record.apply(object, records.main);
    return send_records(call, code, records, timeout);
}

std::string list_page::QueryAll(const param_call& call, bool defaults) {
    const query_outcome outcome = cache_.query(call, form(call), {.defaults = defaults});
    return has_answer(outcome) ? ListToJson(call) : refusal_word(outcome);
}

ParamSetResult list_page::SetAll(const param_call& call, const char* data) {
    const auto elements = array_data(data);
    if (!elements) return ParamSetResult::failed;
    return cache_.update(call, form(call), std::nullopt, [&](param_records& records) {
        return JsonToRecords(call, elements.root(), records);
    });
}

Json::Value list_page::RecordToJson(const param_call&, size_t index) const {
    Json::Value element = layout_.to_json(records().list[index]);
    json::put(element, "ch", Json::UInt64{index});
    return element;
}

bool list_page::JsonToRecord(const param_call&, json::view element, size_t,
                             mutable_bytes record) const {
    layout_.apply(element, record);
    return true;
}

bool list_page::JsonToRecords(const param_call& call, json::view elements,
                              param_records& records) const {
    for (size_t i = 0; i < std::min(elements.size(), records.list.size()); ++i) {
        if (!elements[i].is_object()) continue;
        if (!JsonToRecord(call, elements[i], i, records.list[i])) return false;
        put_size_word(records.list[i]);
    }
    return true;
}

std::string list_page::ListToJson(const param_call& call) const {
    return json::compact_array(records().list.size(),
                               [&](size_t index) { return RecordToJson(call, index); });
}

std::string record_page::QueryAll(const param_call& call, bool defaults) {
    const query_outcome outcome = cache_.query(call, form_, {.defaults = defaults});
    if (!has_answer(outcome)) return refusal_word(outcome);
    return json::compact(layout_.to_json(cache_.records().main));
}

ParamSetResult record_page::SetAll(const param_call& call, const char* data) {
    const auto object = object_data(data);
    if (!object) return ParamSetResult::failed;
    return cache_.update(call, form_, std::nullopt, [&](param_records& records) {
        JsonToRecord(object.root(), records.main);
        return true;
    });
}

void record_page::JsonToRecord(json::view object, mutable_bytes record) const {
    layout_.apply(object, record);
}

}  // namespace qx
