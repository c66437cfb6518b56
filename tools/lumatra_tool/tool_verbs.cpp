/*
 * Holds the verb registry and the argument helpers. Each take_ call removes what it matched from
 * the shared word list, so a verb takes its known options first; only then do has_unknown_option
 * and rest() show what is truly left over.
 */
#include "tool_verbs.h"

#include <cerrno>
#include <cstdlib>

namespace tool {

// The map is built on first call, so static registrations in other files can use it whatever their
// initialization order.
std::map<std::string, ToolVerb>& ToolVerbs::all() {
    static std::map<std::string, ToolVerb> verbs;
    return verbs;
}

// A second verb with the same name replaces the first.
void ToolVerbs::add(ToolVerb verb) {
    std::string name = verb.name;
    all()[name] = std::move(verb);
}

// False means either absent or lacking a value, so callers that care must look for the name
// themselves. "--out=" succeeds with an empty value.
bool ToolArgs::take_value(const std::string& name, std::string& out) {
    for (size_t i = 0; i < _args.size(); ++i) {
        if (_args[i] == name) {
            if (i + 1 >= _args.size()) return false;
            out = _args[i + 1];
            _args.erase(_args.begin() + static_cast<long>(i), _args.begin() + static_cast<long>(i) + 2);
            return true;
        }
        const std::string prefix = name + "=";
        if (_args[i].rfind(prefix, 0) == 0) {
            out = _args[i].substr(prefix.size());
            _args.erase(_args.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

// Presence is noted first, to tell a missing value from an absent option. On failure out keeps its
// default; bad is only ever set, so one flag can serve several calls.
bool ToolArgs::take_int(const std::string& name, long long& out, bool& bad) {
    std::string text;
    bool had = false;
    for (const auto& a : _args) {
        if (a == name || a.rfind(name + "=", 0) == 0) had = true;
    }
    if (!take_value(name, text)) {
        if (had) bad = true;
        return false;
    }
    // strtoll reports overflow through errno but never clears it. Text such as "12x" is caught by
    // end stopping at the x.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || errno != 0 || !end || *end != '\0') {
        bad = true;
        return false;
    }
    out = v;
    return true;
}

bool ToolArgs::take_flag(const std::string& name) {
    for (size_t i = 0; i < _args.size(); ++i) {
        if (_args[i] == name) {
            _args.erase(_args.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

// A bare "--" and single-dash words count as positional.
bool ToolArgs::has_unknown_option(std::string& which) const {
    for (const auto& a : _args) {
        if (a.size() > 2 && a.rfind("--", 0) == 0) {
            which = a;
            return true;
        }
    }
    return false;
}

}  // namespace tool
