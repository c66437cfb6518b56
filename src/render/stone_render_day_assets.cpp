#include "render/stone_render_day_assets.h"

#include "render/jade_spawner.h"
#include "render/stone_texture_factory.h"

namespace lm {

void StoneRenderDayAssets::trim_caches_to_working_set(const std::vector<const StoneData*>& stones) {
    std::vector<int64_t> variants;
    std::vector<std::string> paths;
    for (const StoneData* stone : stones) {
        if (!stone) continue;
        variants.push_back(StoneTextureFactory::variant_index_for_stone(stone));
        for (std::string& p : JadeSpawner::texture_paths_for_stone(stone, true)) paths.push_back(std::move(p));
    }
    StoneTextureFactory::clear_runtime_caches(variants);
    JadeSpawner::clear_runtime_texture_cache(paths);
    // The day's market shows every shell at once.
    StoneTextureFactory::warm_variants(variants);
}

eng::Task<> StoneRenderDayAssets::preload_scratch_edge_tile_async(int64_t frame_budget_msec, WarmupProgress progress) {
    return StoneTextureFactory::preload_scratch_edge_tile_async(frame_budget_msec, std::move(progress));
}

}  // namespace lm
