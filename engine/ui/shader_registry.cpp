#include "engine/ui/shader_registry.h"

#include <map>

namespace eng {

namespace {

struct Registry {
    std::map<std::string, ShaderProgram> programs;
    int64_t version = 1;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

void ShaderRegistry::register_shader(const std::string& id, ShaderProgram program) {
    if (id.empty() || !program) return;
    registry().programs[id] = std::move(program);
    ++registry().version;
}

bool ShaderRegistry::unregister_shader(const std::string& id) {
    if (registry().programs.erase(id) == 0) return false;
    ++registry().version;
    return true;
}

bool ShaderRegistry::has_shader(const std::string& id) { return registry().programs.count(id) > 0; }

const ShaderProgram* ShaderRegistry::find(const std::string& id) {
    auto found = registry().programs.find(id);
    return found == registry().programs.end() ? nullptr : &found->second;
}

std::vector<std::string> ShaderRegistry::shader_ids() {
    std::vector<std::string> out;
    for (const auto& [id, program] : registry().programs) out.push_back(id);
    return out;
}

int64_t ShaderRegistry::version() { return registry().version; }

}  // namespace eng
