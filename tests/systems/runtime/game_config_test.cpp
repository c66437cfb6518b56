/*
 * Pins the lookup rules of two static config classes by calling them with edge inputs:
 * out-of-range values are clamped, a band's upper edge belongs to that band, and seeds wrap over
 * 32 stone variants. The tests share no state.
 */
#include "systems/runtime/game_config.h"
#include "systems/runtime/stone_variant_seeds.h"

#include <gtest/gtest.h>

namespace {

using lm::GameConfig;

TEST(GameConfig, BrushSliderMappingTable) {
    struct Case {
        double in, want;
    };
    // The radius runs linearly from 0.02 to 0.1, so slider 0.5 gives 0.02 + 0.08 * 0.5 = 0.06, and
    // the way back gives (0.035 - 0.02) / 0.08 = 0.1875.
    const Case from_slider[] = {{0, 0.02}, {0.5, 0.06}, {1, 0.1}, {-1, 0.02}, {2, 0.1}};
    for (const auto& c : from_slider) EXPECT_NEAR(GameConfig::brush_radius_from_slider(c.in), c.want, 1e-12) << c.in;
    const Case to_slider[] = {{0.035, 0.1875}, {0.01, 0}, {0.2, 1}, {0.02, 0}, {0.1, 1}};
    for (const auto& c : to_slider) EXPECT_NEAR(GameConfig::slider_from_brush_radius(c.in), c.want, 1e-12) << c.in;
}

TEST(GameConfig, BrushLabelsIncludeTheirUpperEdge) {
    EXPECT_EQ(GameConfig::brush_label_from_radius(0.03), "细");
    EXPECT_EQ(GameConfig::brush_label_from_radius(0.031), "中");
    EXPECT_EQ(GameConfig::brush_label_from_radius(0.06), "中");
    EXPECT_EQ(GameConfig::brush_label_from_radius(0.061), "粗");
}

TEST(GameConfig, JewelryTypesClampTheirIndex) {
    EXPECT_DOUBLE_EQ(GameConfig::workmanship_for_type(-1), 1.5);
    EXPECT_DOUBLE_EQ(GameConfig::workmanship_for_type(9), 1.4);
    EXPECT_DOUBLE_EQ(GameConfig::workmanship_for_type(3), 2.0);
    EXPECT_EQ(GameConfig::jewelry_name(6), "簪子");
    EXPECT_EQ(GameConfig::jewelry_name(1), "平安扣");
}

TEST(GameConfig, ScratchGridGeometry) {
    EXPECT_EQ(GameConfig::SCRATCH_BLOCKS_X, 64);
    EXPECT_EQ(GameConfig::SCRATCH_BLOCKS_Y, 48);
}

TEST(StoneVariantSeeds, VariantIndexIsNonNegativeModulo) {
    // The % operator keeps the sign, so -5 % 32 is -5; adding 32 gives the valid index 27.
    EXPECT_EQ(lm::StoneVariantSeeds::variant_index_for_seed(-5), 27);
    EXPECT_EQ(lm::StoneVariantSeeds::variant_index_for_seed(33), 1);
    EXPECT_EQ(lm::StoneVariantSeeds::seed_for_variant(0), 10101);
    EXPECT_EQ(lm::StoneVariantSeeds::seed_for_variant(31), 60876);
    EXPECT_EQ(lm::StoneVariantSeeds::VARIANT_SEEDS.size(), 32u);
}

}  // namespace
