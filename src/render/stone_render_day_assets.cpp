/*
 * Narrows the texture caches to one day's stones, then warms those stones' shells over several
 * frames. The two steps share _day_variants: the trim rebuilds it and the preload reads it, so the
 * trim has to come first.
 */
#include "render/stone_render_day_assets.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/scheduler.h"
#include "render/jade_shaders.h"
#include "render/jade_spawner.h"
#include "render/stone_texture_factory.h"

namespace lm {

void StoneRenderDayAssets::trim_caches_to_working_set(const std::vector<const StoneData*>& stones) {
    std::vector<std::string> paths;
    _day_variants.clear();
    for (const StoneData* stone : stones) {
        if (!stone) continue;
        const int64_t variant = StoneTextureFactory::variant_index_for_stone(stone);
        // Keeps first-seen order without duplicates: variants 3, 5, 3 give 3, 5. The jade paths
        // below are not filtered this way and may repeat.
        if (std::find(_day_variants.begin(), _day_variants.end(), variant) == _day_variants.end()) {
            _day_variants.push_back(variant);
        }
        for (std::string& p : JadeSpawner::texture_paths_for_stone(stone, true)) paths.push_back(std::move(p));
    }
    StoneTextureFactory::clear_runtime_caches(_day_variants);
    JadeSpawner::clear_runtime_texture_cache(paths);
    // The day's market shows every shell at once.
    StoneTextureFactory::warm_variants(_day_variants);
}

eng::Task<> StoneRenderDayAssets::preload_scratch_edge_tile_async(int64_t frame_budget_msec, WarmupProgress progress) {
    co_await StoneTextureFactory::preload_scratch_edge_tile_async(frame_budget_msec, progress);
    // A copy, because a trim that runs while this coroutine is suspended would change the list
    // under the loop.
    const std::vector<int64_t> variants = _day_variants;
    int64_t last_wait_usec = eng::Clock::ticks_usec();
    for (size_t i = 0; i < variants.size(); ++i) {
        if (const eng::Texture shell = StoneTextureFactory::variant_texture(variants[i])) JadeShaders::warm_clips(shell);
        if (progress) progress(static_cast<int64_t>(i + 1), static_cast<int64_t>(variants.size()), "预热石壳变体");
        // Checked after each variant, so one slow variant can overrun the budget. A budget of 0
        // yields after every variant, a negative one never yields in this loop.
        if (frame_budget_msec >= 0 && (eng::Clock::ticks_usec() - last_wait_usec) / 1000 >= frame_budget_msec) {
            co_await eng::Scheduler::main().next_frame();
            last_wait_usec = eng::Clock::ticks_usec();
        }
    }
}

}  // namespace lm
