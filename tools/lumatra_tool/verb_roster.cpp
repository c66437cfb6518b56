// `roster`: prints the loaded character roster as JSON, so the content and art issues can see
// which characters, lines and art paths the game will use.
#include <cstdio>

#include "data/character_db.h"
#include "tool_verbs.h"

namespace {

int run_roster(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "lumatra-tool roster: takes no arguments\n");
        return tool::EXIT_BAD_ARGS;
    }
    const eng::Json snapshot = lm::CharacterDb::roster_snapshot();
    std::printf("%s\n", snapshot.dump(2, ' ', false, eng::Json::error_handler_t::replace).c_str());
    // Nothing loaded means the character files are missing or broken (the log says which).
    return snapshot["characters"].empty() ? tool::EXIT_FAILED : tool::EXIT_OK;
}

const tool::ToolVerbRegistration REGISTRATION({"roster", "roster",
                                               "the character roster: bins, roles, characters, lines, art paths",
                                               run_roster});

}  // namespace
