// One rule file under config/, read once per process on first use and kept until reset. Every rule
// reader (economy, fields, items, advertising) owns one, so each has its own path, cache and log tag.
#pragma once

#include <string>

#include "engine/core/json_reader.h"

namespace lm {

class RuleFile {
public:
    RuleFile(std::string relative_path, std::string class_name);

    // The parsed root object; empty when the file is missing or does not hold an object (the
    // latter warns once). A failed load is not retried until reset.
    const eng::Json& root();
    void reset();

    const std::string& relative_path() const { return _relative_path; }

    // Text form of a record value as the rule readers compare ids and parse reward texts:
    // a string as it is, a number in its JSON spelling, anything else empty.
    static std::string value_text(const eng::Json& value);
    static std::string value_text(const eng::Json& record, const std::string& key);
    // Strips ASCII blanks (space, tab, CR, LF, VT, FF) from both ends.
    static std::string trim(const std::string& text);

private:
    std::string _relative_path;
    std::string _class_name;
    bool _loaded = false;
    eng::Json _data = eng::Json::object();
};

}  // namespace lm
