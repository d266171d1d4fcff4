// The pages of docs/, which the tests hold to what the library says. The build names the source
// tree by its absolute path, which Wine also opens, as a path on the drive of its working
// directory.
#pragma once

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

namespace test {

// The whole page, or an exception if it cannot be read.
inline std::string document(const std::string& name) {
    std::ifstream file(std::string(QX_SOURCE_DIR) + "/docs/" + name, std::ios::binary);
    if (!file) throw std::runtime_error("docs/" + name + " cannot be read");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The names inside `backticks` of a text: `Key[4].item` names Key and item, `Key:36` only Key, and
// `Key0` to `Key3` four names.
inline std::set<std::string> quoted_names(const std::string& text) {
    static const std::regex quoted("`([^`]*)`");
    static const std::regex name("[A-Za-z_][A-Za-z0-9_]*");
    static const std::regex range("`([A-Za-z_][A-Za-z0-9_]*?)([0-9]+)`\\s+to\\s+`\\1([0-9]+)`");
    std::set<std::string> names;
    const std::sregex_iterator end;
    for (std::sregex_iterator each(text.begin(), text.end(), quoted); each != end; ++each) {
        const std::string inside = (*each)[1];
        for (std::sregex_iterator word(inside.begin(), inside.end(), name); word != end; ++word) {
            names.insert(word->str());
        }
    }
    for (std::sregex_iterator each(text.begin(), text.end(), range); each != end; ++each) {
        for (int i = std::stoi((*each)[2]); i <= std::stoi((*each)[3]); ++i) {
            names.insert((*each)[1].str() + std::to_string(i));
        }
    }
    return names;
}

// The names in the section of docs/parameters.md of each parameter page, by message number. A
// section that names another page, as "the keys of `AlarmMotion`" does, holds that page's names
// too.
inline const std::map<int, std::set<std::string>>& documented_page_keys() {
    static const std::map<int, std::set<std::string>> keys = [] {
        const std::string page = document("parameters.md");
        static const std::regex heading(R"((\d+) `(\w+)`)");
        struct section {
            std::set<int> messages;
            std::set<std::string> titles;
            std::set<std::string> names;
        };
        std::vector<section> sections;
        for (size_t at = page.find("\n### "); at != std::string::npos;) {
            const size_t next = page.find("\n##", at + 1);
            const std::string text = page.substr(at, next - at);
            const std::string title = text.substr(0, text.find('\n', 1));
            section& added = sections.emplace_back();
            const std::sregex_iterator end;
            for (std::sregex_iterator each(title.begin(), title.end(), heading); each != end;
                 ++each) {
                added.messages.insert(std::stoi((*each)[1]));
                added.titles.insert((*each)[2]);
            }
            added.names = quoted_names(text);
            at = next;
        }
        std::map<int, std::set<std::string>> found;
        for (const section& each : sections) {
            std::set<std::string> names = each.names;
            for (const section& other : sections) {
                for (const std::string& title : other.titles) {
                    if (each.names.contains(title))
                        names.insert(other.names.begin(), other.names.end());
                }
            }
            for (const int message : each.messages)
                found[message].insert(names.begin(), names.end());
        }
        return found;
    }();
    return keys;
}

}  // namespace test
