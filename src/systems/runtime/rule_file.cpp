/*
 * Loads a JSON config object the first time root() is called, then serves the kept copy, and turns
 * loosely typed record values into plain text.
 */
#include "systems/runtime/rule_file.h"

#include <utility>

#include "engine/core/file_system.h"

namespace lm {

RuleFile::RuleFile(std::string relative_path, std::string class_name)
    : _relative_path(std::move(relative_path)), _class_name(std::move(class_name)) {}

const eng::Json& RuleFile::root() {
    if (!_loaded) {
        _loaded = true;
        _data = eng::JsonReader::load_config_object(eng::FileSystem::resource_path(_relative_path), _class_name);
    }
    return _data;
}

// A reference obtained earlier from root() stays bound to the same member, so it sees the emptied
// object and then the reloaded data.
void RuleFile::reset() {
    _loaded = false;
    _data = eng::Json::object();
}

std::string RuleFile::value_text(const eng::Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return eng::JsonReader::dump_compact(value);
    return "";
}

// A record that is no object and a missing key both give empty text, just like a stored empty
// string.
std::string RuleFile::value_text(const eng::Json& record, const std::string& key) {
    if (!record.is_object()) return "";
    auto it = record.find(key);
    return it == record.end() ? std::string() : value_text(*it);
}

std::string RuleFile::trim(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace lm
