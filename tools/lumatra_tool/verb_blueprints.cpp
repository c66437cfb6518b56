// `blueprints`: prints the loaded mould blueprint catalogue as one JSON object: the two scale factors and
// every blueprint in id order, in the form of its configuration entry after defaults and corrections.
// Fails (exit 1) when no blueprint loaded, since no mould could then be placed.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/json_reader.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "tool_verbs.h"

namespace {

using lm::CraftBlueprintLibrary;

int run_blueprints(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "lumatra-tool blueprints: unexpected argument %s\n", args.front().c_str());
        return tool::EXIT_BAD_ARGS;
    }
    eng::Json out = eng::Json::object();
    out["unity_world_to_uv"] = CraftBlueprintLibrary::world_to_uv();
    out["shape_block_uv_size"] = CraftBlueprintLibrary::shape_block_uv_size();
    eng::Json list = eng::Json::array();
    for (const auto& blueprint : CraftBlueprintLibrary::all_blueprints()) list.push_back(blueprint->to_dictionary());
    out["blueprints"] = list;
    std::printf("%s\n", out.dump(2).c_str());
    if (list.empty()) {
        std::fprintf(stderr, "lumatra-tool blueprints: no blueprint loaded\n");
        return tool::EXIT_FAILED;
    }
    return tool::EXIT_OK;
}

const tool::ToolVerbRegistration registration({
    "blueprints",
    "blueprints",
    "print the loaded mould blueprint catalogue as JSON",
    run_blueprints,
});

}  // namespace
