/*
 * Serves one lazily built tuning record from a function-local static slot, which current_tuning()
 * fills through load_tuning() and reset_cache() empties.
 */
#include "systems/runtime/stone_value_config.h"

#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"

namespace lm {

std::shared_ptr<const StoneValueTuning>& StoneValueConfig::_cache() {
    static std::shared_ptr<const StoneValueTuning> slot;
    return slot;
}

std::shared_ptr<const StoneValueTuning> StoneValueConfig::current_tuning() {
    // Taken by reference, so the assignment below fills the shared slot and not a local copy.
    auto& slot = _cache();
    if (!slot) slot = std::make_shared<const StoneValueTuning>(load_tuning(CONFIG_PATH));
    return slot;
}

void StoneValueConfig::reset_cache() { _cache().reset(); }

StoneValueTuning StoneValueConfig::load_tuning(const std::string& path) {
    StoneValueTuning tuning = StoneValueTuning::default_tuning();
    bool ok = false;
    const eng::Json data =
        eng::JsonReader::load_config_object(eng::FileSystem::resource_path(path), "StoneValueConfig", &ok);
    // With ok false, the built-in defaults are returned as they stand.
    if (ok) tuning.apply_dictionary(data);
    return tuning;
}

}  // namespace lm
