#include "render/stone_render_day_assets.h"

#include <gtest/gtest.h>

#include "data/stone_data.h"
#include "render/jade_spawner.h"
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
    for (const lm::StoneData* s : {&market, &owned, &gone}) {
        StoneTextureFactory::variant_for_stone(s);
        for (const std::string& p : JadeSpawner::texture_paths_for_stone(s)) JadeSpawner::texture_for_path(p);
    }
    const eng::Texture kept = StoneTextureFactory::variant_for_stone(&owned);
    const eng::Texture edge = StoneTextureFactory::scratch_edge_tile();

    lm::StoneRenderDayAssets assets;
    assets.trim_caches_to_working_set({&market, &owned, nullptr});
    EXPECT_EQ(StoneTextureFactory::cached_variant_count_for_tests(), 2);
    EXPECT_EQ(StoneTextureFactory::variant_for_stone(&owned), kept);
    EXPECT_EQ(StoneTextureFactory::scratch_edge_tile(), edge);
    std::vector<std::string> wanted = JadeSpawner::texture_paths_for_stone(&market);
    for (const std::string& p : JadeSpawner::texture_paths_for_stone(&owned)) {
        if (std::find(wanted.begin(), wanted.end(), p) == wanted.end()) wanted.push_back(p);
    }
    EXPECT_EQ(JadeSpawner::runtime_texture_cache_size_for_tests(), static_cast<int64_t>(wanted.size()));

    assets.trim_caches_to_working_set({});
    EXPECT_EQ(StoneTextureFactory::cached_variant_count_for_tests(), 0);
    EXPECT_EQ(JadeSpawner::runtime_texture_cache_size_for_tests(), 0);
    EXPECT_NE(StoneTextureFactory::scratch_edge_tile(), edge);
}

}  // namespace
