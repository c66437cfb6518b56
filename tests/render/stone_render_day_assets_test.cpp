/*
 * Checks that trimming the runtime caches to a day's stones and then warming them up leaves
 * exactly what those stones need. Both tests work on process-wide static caches, so each clears
 * the ones it counts before it starts. The first fills them with three stones, trims to two and
 * then to none. The second trims, drives the preload task through the main scheduler by hand, and
 * then renders a picture to see that the clip count stands still.
 */
#include "render/stone_render_day_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "data/stone_data.h"
#include "engine/core/scheduler.h"
#include "render/jade_clip_mask.h"
#include "render/jade_spawner.h"
#include "render/stone_picture.h"
#include "render/stone_texture_factory.h"
#include "systems/runtime/stone_generator.h"

namespace {

using lm::JadeSpawner;
using lm::StoneTextureFactory;

TEST(StoneRenderDayAssets, DayTrimKeepsWhatTheDaysStonesDrawAndAnEmptyDayReleasesAll) {
    StoneTextureFactory::clear_runtime_caches();
    JadeSpawner::clear_runtime_texture_cache();
    const lm::StoneData market = lm::StoneGenerator::generate_stone(100);
    const lm::StoneData owned = lm::StoneGenerator::generate_stone(7);
    const lm::StoneData gone = lm::StoneGenerator::generate_stone(13);
    // The third stone is loaded too but left out of the trim below, so there is something to
    // evict.
    for (const lm::StoneData* s : {&market, &owned, &gone}) {
        StoneTextureFactory::variant_for_stone(s);
        for (const std::string& p : JadeSpawner::texture_paths_for_stone(s)) JadeSpawner::texture_for_path(p);
    }
    // Handles compare by identity, not by pixels. Holding these two lets the checks below tell a
    // kept texture from one loaded again.
    const eng::Texture kept = StoneTextureFactory::variant_for_stone(&owned);
    const eng::Texture edge = StoneTextureFactory::scratch_edge_tile();

    lm::StoneRenderDayAssets assets;
    // The null entry must be skipped: it may not crash the trim or add a variant to the count.
    assets.trim_caches_to_working_set({&market, &owned, nullptr});
    // The count comes before the lookup, because asking for a dropped variant would load it again
    // and hide the eviction.
    EXPECT_EQ(StoneTextureFactory::cached_variant_count_for_tests(), 2);
    EXPECT_EQ(StoneTextureFactory::variant_for_stone(&owned), kept);
    EXPECT_EQ(StoneTextureFactory::scratch_edge_tile(), edge);
    // Two stones may share jade paths, so the expected cache size is that of the union without
    // repeats, not the sum of both lists.
    std::vector<std::string> wanted = JadeSpawner::texture_paths_for_stone(&market);
    for (const std::string& p : JadeSpawner::texture_paths_for_stone(&owned)) {
        if (std::find(wanted.begin(), wanted.end(), p) == wanted.end()) wanted.push_back(p);
    }
    EXPECT_EQ(JadeSpawner::runtime_texture_cache_size_for_tests(), static_cast<int64_t>(wanted.size()));

    assets.trim_caches_to_working_set({});
    EXPECT_EQ(StoneTextureFactory::cached_variant_count_for_tests(), 0);
    EXPECT_EQ(JadeSpawner::runtime_texture_cache_size_for_tests(), 0);
    // With no stones the trim goes as far as a full release: even the edge tile, which the first
    // trim kept, is loaded anew here.
    EXPECT_NE(StoneTextureFactory::scratch_edge_tile(), edge);
}

// After the trim the warm-up loads the day's shell variants and makes their jade clips, frame by frame
// with a budget of 0; a picture of a day's stone then makes no clip of its own.
TEST(StoneRenderDayAssets, WarmupMakesTheClipsOfTheDaysShellsSoTheirPicturesMakeNone) {
    StoneTextureFactory::clear_runtime_caches();
    lm::JadeClipMask::clear_cache();
    eng::Scheduler::main().set_loop_running(true);
    std::vector<lm::StoneData> stones;
    for (int64_t seed : {100, 7, 13}) stones.push_back(lm::StoneGenerator::generate_stone(seed));
    // Stones that share a variant share its shell, so the later counts are per distinct variant
    // and not per stone.
    std::vector<int64_t> variants;
    for (const lm::StoneData& s : stones) {
        const int64_t v = StoneTextureFactory::variant_index_for_stone(&s);
        if (std::find(variants.begin(), variants.end(), v) == variants.end()) variants.push_back(v);
    }
    lm::StoneRenderDayAssets assets;
    // The first stone is listed twice; the repeat must not add a report, a variant or a clip.
    assets.trim_caches_to_working_set({&stones[0], &stones[1], &stones[2], &stones[0]});
    std::vector<std::pair<int64_t, std::string>> reports;
    // One number carries both values of a report: 2 done of 3 becomes 203. The last report has
    // done equal to total, hence variants.size() * 101 below.
    eng::Task<> task = assets.preload_scratch_edge_tile_async(
        0, [&](int64_t done, int64_t total, const std::string& label) { reports.emplace_back(done * 100 + total, label); });
    // The cap of 20 frames turns a task that never ends into a failed assertion instead of a hang.
    for (int frames = 0; !task.done() && frames < 20; ++frames) eng::Scheduler::main().run_frame(0.016);
    eng::Scheduler::main().set_loop_running(false);
    ASSERT_TRUE(task.done());
    // One report comes from the edge tile and one from each distinct variant.
    ASSERT_EQ(reports.size(), 1 + variants.size());
    EXPECT_EQ(reports.back(), std::make_pair(int64_t(variants.size() * 101), std::string("预热石壳变体")));
    EXPECT_EQ(StoneTextureFactory::cached_variant_count_for_tests(), static_cast<int64_t>(variants.size()));
    // Each variant accounts for two packed clips.
    EXPECT_EQ(lm::JadeClipMask::packed_for_tests(), 2 * variants.size());

    lm::StoneData open = lm::StoneGenerator::generate_stone(7);
    // The stone is forced open before the render. The count must not move, which shows that its
    // clips were found in the cache.
    open.force_open();
    lm::StonePicture::render(open, lm::StonePicture::logic_binding(open));
    EXPECT_EQ(lm::JadeClipMask::packed_for_tests(), 2 * variants.size());
    lm::JadeClipMask::clear_cache();
}

}  // namespace
