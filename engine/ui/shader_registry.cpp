/*
 * Keeps one process-wide table from id to shader program, with a counter that moves on each
 * successful change. Both register overloads fill one half of a fresh entry, and callers compare
 * version() to learn that a looked-up program may be outdated.
 */
#include "engine/ui/shader_registry.h"

#include <map>

namespace eng {

namespace {

struct Registry {
    std::map<std::string, ShaderRegistry::Entry> programs;
    int64_t version = 1;
};

Registry& registry() {
    // Built on first use, so registering from another file's static initialiser works too.
    static Registry r;
    return r;
}

}  // namespace

void ShaderRegistry::register_shader(const std::string& id, ShaderProgram program) {
    if (id.empty() || !program.prepare) return;
    Entry e;
    e.rows = std::move(program);
    // The whole entry is replaced, so an id never holds both forms.
    registry().programs[id] = std::move(e);
    ++registry().version;
}

void ShaderRegistry::register_shader(const std::string& id, PixelShaderProgram program) {
    if (id.empty() || !program) return;
    Entry e;
    e.texels = std::move(program);
    registry().programs[id] = std::move(e);
    ++registry().version;
}

bool ShaderRegistry::unregister_shader(const std::string& id) {
    if (registry().programs.erase(id) == 0) return false;
    ++registry().version;
    return true;
}

bool ShaderRegistry::has_shader(const std::string& id) { return registry().programs.count(id) > 0; }

const ShaderRegistry::Entry* ShaderRegistry::find(const std::string& id) {
    auto found = registry().programs.find(id);
    // The pointer refers into the map and dangles once the id is unregistered.
    return found == registry().programs.end() ? nullptr : &found->second;
}

std::vector<std::string> ShaderRegistry::shader_ids() {
    std::vector<std::string> out;
    for (const auto& [id, program] : registry().programs) out.push_back(id);
    return out;
}

int64_t ShaderRegistry::version() { return registry().version; }

}  // namespace eng
