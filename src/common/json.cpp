#include "common/json.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

#include "common/immortal.h"
#include "common/synchronized.h"

namespace qx::json {
namespace {

// A builder's settings are a JSON document of their own, too dear to make for every text.
struct builders {
    builders() {
        one_line["commentStyle"] = "None";
        one_line["indentation"] = "";
    }

    Json::CharReaderBuilder reader;
    Json::StreamWriterBuilder styled;
    Json::StreamWriterBuilder one_line;
};

immortal<builders>& shared_builders() {
    static immortal<builders> instance;
    return instance;
}

// jsoncpp keeps an array in a search tree. Copying one needs no search, while each append does.
const Json::Value& blank_array_model(size_t count) {
    static immortal<synchronized<std::map<size_t, Json::Value>>> all_models;
    const auto models = all_models->lock();
    Json::Value& model = models->try_emplace(count, Json::arrayValue).first->second;
    while (model.size() < count) model.append(Json::Value());
    return model;
}

template <class Read>
document parse_with(Read read) {
    try {
        Json::Value root;
        if (read(root)) return document(std::move(root));
    } catch (const Json::Exception&) {
        // Nested too deeply.
    }
    return {};
}

std::string write(const Json::StreamWriterBuilder& builder, const Json::Value& value) {
    std::ostringstream out;
    // A stream would swallow a failed allocation and leave the text cut short.
    out.exceptions(std::ios::badbit);
    std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter())->write(value, &out);
    return std::move(out).str();
}

// As `compact` writes it inside a list: without the line feed.
std::string compact_element(const Json::Value& value) {
    Json::FastWriter writer;
    writer.omitEndingLineFeed();
    return writer.write(value);
}

// Whether reading the text, and writing it again with indentation, takes at most kMaxTextGrowth
// times its size. jsoncpp holds each value in a node of a search tree, which with the value comes
// to about a hundred bytes, and each value's line gets a tab for each level that it lies in.
bool affordable(std::string_view text) {
    constexpr uint64_t kValueCost = 128;
    constexpr uint64_t kFreeCost = 64 << 10;
    uint64_t cost = 0;
    uint64_t depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                in_string = true;
                break;
            case '[':
            case '{':
                cost += kValueCost + ++depth;
                break;
            case ']':
            case '}':
                depth -= depth > 0 ? 1 : 0;
                break;
            case ',':
                cost += kValueCost + depth;
                break;
            default:
                break;
        }
    }
    return cost <= kMaxTextGrowth * text.size() + kFreeCost;
}

uint64_t low_bits_of(double number) {
    if (!std::isfinite(number)) return 0;
    const auto magnitude = static_cast<uint64_t>(std::fmod(std::abs(number), 0x1p64));
    return number < 0 ? 0 - magnitude : magnitude;
}

// `open`, the key as JSON text and `close`: how a list's object begins. Built in one buffer, since
// GCC 12's -Wrestrict takes a short string grown by + for an overlapping copy.
std::string list_opening(std::string_view open, const char* key, std::string_view close) {
    const std::string quoted = Json::valueToQuotedString(key);
    std::string text;
    text.reserve(open.size() + quoted.size() + close.size());
    text.append(open).append(quoted).append(close);
    return text;
}

}  // namespace

const Json::Value* view::find(std::string_view key) const {
    return is_object() ? value_->find(key.data(), key.data() + key.size()) : nullptr;
}

view view::operator[](std::string_view key) const {
    const Json::Value* member = find(key);
    return member ? view(*member) : view();
}

view view::operator[](size_t index) const {
    return index < size() ? view((*value_)[static_cast<Json::ArrayIndex>(index)]) : view();
}

uint64_t view::u64() const {
    switch (value_->type()) {
        case Json::intValue:
            return static_cast<uint64_t>(value_->asInt64());
        case Json::uintValue:
        case Json::booleanValue:
            return value_->asUInt64();
        case Json::realValue:
            return low_bits_of(value_->asDouble());
        default:
            return 0;
    }
}

int64_t view::whole() const {
    switch (value_->type()) {
        case Json::intValue:
            return value_->asInt64();
        case Json::uintValue:
            return static_cast<int64_t>(std::min<uint64_t>(value_->asUInt64(), INT64_MAX));
        case Json::booleanValue:
            return value_->asBool() ? 1 : 0;
        case Json::realValue: {
            const double number = value_->asDouble();
            if (std::isnan(number)) return 0;
            if (number >= 0x1p63) return INT64_MAX;
            if (number <= -0x1p63) return INT64_MIN;
            return static_cast<int64_t>(number);
        }
        default:
            return 0;
    }
}

std::string view::text() const {
    if (!reads_as_text()) return {};
    std::string text = value_->asString();
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

document parse(const char* text) {
    return text ? parse(std::string_view(text)) : document();
}

document parse(std::string_view text) {
    if (text.empty()) return {};
    const std::unique_ptr<Json::CharReader> reader(shared_builders()->reader.newCharReader());
    return parse_with([&](Json::Value& root) {
        return reader->parse(text.data(), text.data() + text.size(), &root, nullptr);
    });
}

document parse_page_data(const char* text) {
    if (!text) return {};
    return parse_with([&](Json::Value& root) {
        return Json::Reader().parse(text, text + std::strlen(text), root, false);
    });
}

document parse_from_device(std::string_view text) {
    return affordable(text) ? parse(text) : document();
}

document parse_page_reply(std::string_view text) {
    if (!affordable(text)) return {};
    return parse_with([&](Json::Value& root) {
        return Json::Reader().parse(text.data(), text.data() + text.size(), root, false);
    });
}

Json::Value blank_array(size_t count) {
    return blank_array_model(count);
}

std::string styled(const Json::Value& value) {
    return write(shared_builders()->styled, value);
}

std::string compact(const Json::Value& value) {
    return Json::FastWriter().write(value);
}

std::string compact_array(size_t count, const std::function<Json::Value(size_t)>& element) {
    std::string text = "[";
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        text += compact_element(element(i));
    }
    text += "]\n";
    return text;
}

std::string one_line(const Json::Value& value) {
    return write(shared_builders()->one_line, value);
}

compact_list::compact_list(const char* key) : text_(list_opening("{", key, ":[")) {}

void compact_list::append(const Json::Value& element) {
    if (!std::exchange(empty_, false)) text_ += ',';
    text_ += compact_element(element);
}

std::string compact_list::finish() && {
    text_ += kEnd;
    return std::move(text_);
}

styled_list::styled_list(const char* key) : text_(list_opening("{\n\t", key, " : ")) {}

styled_list::styled_list(const Json::Value& before, const char* key) : styled_list(key) {
    if (before.empty()) return;
    // Its text without the closing "\n}", and the list as one more member.
    std::string members = styled(before);
    members.resize(members.size() - 2);
    text_ = list_opening(members + ",\n\t", key, " : ");
}

void styled_list::append(const Json::Value& element) {
    // Inside the list each line is two levels deeper. A line feed in the text is always a line's
    // end, since jsoncpp escapes those in strings.
    constexpr std::string_view kDeeper = "\n\t\t";
    text_ += std::exchange(empty_, false) ? "\n\t[" : ",";
    text_ += kDeeper;
    const std::string text = styled(element);
    for (size_t line = 0; line < text.size();) {
        const size_t end = std::min(text.find('\n', line), text.size());
        text_.append(text, line, end - line);
        if (end < text.size()) text_ += kDeeper;
        line = end + 1;
    }
}

std::string styled_list::finish() && {
    text_ += end();
    return std::move(text_);
}

}  // namespace qx::json
