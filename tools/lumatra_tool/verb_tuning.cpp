// `tuning [--config PATH]`: prints the applied value tuning record as one JSON object, fields in
// declaration order. Without --config it reads the shipped config/stone_value_config.json.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/log.h"
#include "systems/runtime/stone_value_config.h"
#include "tool_verbs.h"

namespace {

int run_tuning(const std::vector<std::string>& args) {
    tool::ToolArgs options(args);
    bool config_given = false;
    for (const auto& a : args) {
        if (a == "--config" || a.rfind("--config=", 0) == 0) config_given = true;
    }
    std::string path;
    if (!options.take_value("--config", path) && config_given) {
        std::fprintf(stderr, "lumatra-tool tuning: --config needs a file\n");
        return tool::EXIT_BAD_ARGS;
    }
    std::string unknown;
    if (options.has_unknown_option(unknown)) {
        std::fprintf(stderr, "lumatra-tool tuning: unknown option %s\n", unknown.c_str());
        return tool::EXIT_BAD_ARGS;
    }
    if (!options.rest().empty()) {
        std::fprintf(stderr, "lumatra-tool tuning: unexpected argument %s\n", options.rest().front().c_str());
        return tool::EXIT_BAD_ARGS;
    }

    // A path given on the command line is the caller's, so it is taken from the working folder.
    if (config_given) {
        const std::string absolute = eng::FileSystem::normalize(path);
        if (!absolute.empty()) path = absolute;
    } else {
        path = eng::FileSystem::resource_path(lm::StoneValueConfig::CONFIG_PATH);
    }
    if (!eng::FileSystem::exists(path)) {
        eng::Log::print(eng::Log::format("[tuning] No file at %s; built-in defaults", path.c_str()));
    }
    const lm::StoneValueTuning tuning = lm::StoneValueConfig::load_tuning(path);
    std::printf("%s\n", tuning.to_json().dump(2).c_str());
    return tool::EXIT_OK;
}

const tool::ToolVerbRegistration registration({
    "tuning",
    "tuning [--config PATH]",
    "print the applied stone value tuning as JSON",
    run_tuning,
});

}  // namespace
