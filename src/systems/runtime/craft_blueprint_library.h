// The process-wide catalogue of mould blueprints, read once from config/craft_blueprints.json and sorted by
// id, with the two factors that tie mould-local units to stone UV. The mould code, jewelry items and the
// craft screens look blueprints up here.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/craft_blueprint_def.h"

namespace lm {

class CraftBlueprintLibrary {
public:
    using BlueprintPtr = std::shared_ptr<const CraftBlueprintDef>;

    static constexpr const char* CONFIG_PATH = "config/craft_blueprints.json";
    static constexpr double DEFAULT_WORLD_TO_UV = 0.16;
    static constexpr double DEFAULT_SHAPE_BLOCK_WORLD_SIZE = 0.1;

    // Every call loads the catalogue first when it is not loaded; a failed load is not retried until
    // reset_cache().
    static const std::vector<BlueprintPtr>& all_blueprints();  // sorted by id
    static int64_t blueprint_count();
    // The blueprint with this id; for an id no blueprint has, the one at position clamp(id, 0, count - 1).
    // Null when the catalogue is empty.
    static BlueprintPtr get_blueprint(int64_t id);
    // Stone UV (share of the stone width) per mould-local unit at scale 1.
    static double world_to_uv();
    // Side of one region-value cell in stone UV.
    static double shape_block_uv_size();

    // Forgets the blueprints; the factors keep their values as defaults for the next load. Blueprints
    // handed out earlier stay valid.
    static void reset_cache();

private:
    struct Catalogue {
        bool loaded = false;
        std::vector<BlueprintPtr> blueprints;
        double world_to_uv = DEFAULT_WORLD_TO_UV;
        double shape_block_world_size = DEFAULT_SHAPE_BLOCK_WORLD_SIZE;
    };
    static Catalogue& _catalogue();
    static Catalogue& _loaded();
    static void _load(Catalogue& catalogue);
};

}  // namespace lm
