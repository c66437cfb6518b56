// Registry of lumatra-tool verbs. Each verb lives in its own file and registers itself with a
// static ToolVerbRegistration, so adding a verb touches no shared file.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tool {

// Exit codes every verb answers with.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_BAD_ARGS = 2;

struct ToolVerb {
    std::string name;     // first word, e.g. "pack"
    std::string usage;    // one line for --help, e.g. "pack info FILE"
    std::string summary;  // what it prints
    std::function<int(const std::vector<std::string>& args)> run;  // args after the verb word
};

class ToolVerbs {
public:
    static std::map<std::string, ToolVerb>& all();
    static void add(ToolVerb verb);
};

struct ToolVerbRegistration {
    explicit ToolVerbRegistration(ToolVerb verb) { ToolVerbs::add(std::move(verb)); }
};

// Small argument helpers shared by verbs: "--name VALUE" options and flags.
class ToolArgs {
public:
    explicit ToolArgs(std::vector<std::string> args) : _args(std::move(args)) {}
    // Takes "--name VALUE"; answers false when the option is present without a value.
    bool take_value(const std::string& name, std::string& out);
    bool take_int(const std::string& name, long long& out, bool& bad);
    bool take_flag(const std::string& name);
    // What is left after the options were taken (positional words).
    const std::vector<std::string>& rest() const { return _args; }
    bool has_unknown_option(std::string& which) const;

private:
    std::vector<std::string> _args;
};

}  // namespace tool
