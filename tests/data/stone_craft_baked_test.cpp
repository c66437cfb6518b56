// The mould tests on a stone whose layers have baked coverage masks and crack polylines: hits come from
// the mask coverage and the polylines instead of the value points.
#include <gtest/gtest.h>

#include <vector>

#include "data/craft_test_support.h"
#include "data/stone_data.h"
#include "systems/runtime/baked_stone_fixture.h"
#include "systems/runtime/stone_mask_library.h"

namespace {

using craft_testing::CatalogueScope;
using eng::Vec2f;
using lm::CraftShapeData;
using lm::StoneData;
using lm::StoneLayerData;

// The probe set: uniform white masks for sprite 0 of every jade family and the fixture polylines of crack
// sprite 0, whose main stroke runs across the middle of the sprite (sprite x 0.125 to 0.875 at y 0.5).
class StoneCraftBaked : public ::testing::Test {
protected:
    StoneCraftBaked() {
        lm::testing_fixture::write_probe_set(catalogue.dir().path());
        lm::StoneMaskLibrary::reset_for_tests();
    }
    CatalogueScope catalogue{craft_testing::test_catalogue()};
    StoneData stone = craft_testing::opened_stone();
};

TEST_F(StoneCraftBaked, CrackPolylinesBlockAndCountWithoutValuePoints) {
    ASSERT_TRUE(lm::StoneMaskLibrary::has_baked_assets());
    // At scale 1 the crack sprite spans 0.375 x 0.5 UV around its centre: the stroke runs along y = 0.5
    // from x 0.36 to 0.64, about 0.012 UV thick on either side.
    stone.layers.push_back(craft_testing::crack_at(StoneLayerData::CrackSize::BIG, {0.5f, 0.5f}, {}, 1.0));
    const auto& cracks = stone._ensure_blocking_crack_info();
    ASSERT_EQ(cracks.size(), 1u);
    EXPECT_TRUE(cracks[0].has_poly_bbox);
    EXPECT_TRUE(stone._shape_hits_blocking_crack({{0.5f, 0.505f}}));
    EXPECT_FALSE(stone._shape_hits_blocking_crack({{0.5f, 0.53f}}));

    CraftShapeData* on_crack = stone.add_craft_shape(0, Vec2f(0.5f, 0.5f));
    EXPECT_EQ(on_crack->invalid_reason, CraftShapeData::FIT_REASON_ON_CRACK);
    const lm::CraftShapeEvaluation full = stone.evaluate_craft_shape(*on_crack);
    EXPECT_EQ(full.reason, CraftShapeData::FIT_REASON_ON_CRACK);
    EXPECT_GT(full.big_crack_points, 0);
    EXPECT_EQ(full.small_crack_points, 0);
    EXPECT_TRUE(stone.add_craft_shape(0, Vec2f(0.5f, 0.7f))->is_valid);

    // Without value points the reveal names point 0 of the layer.
    EXPECT_TRUE(stone._reveal_cracks_at_uv({0.45f, 0.5f}, stone._value_tuning()));
    EXPECT_EQ(stone.revealed_big_crack_refs, (std::vector<int64_t>{0}));
}

TEST_F(StoneCraftBaked, MaskCoverageDecidesTheMaterialUnderEachSample) {
    // A BO sprite of scale 0.2 reaches 0.0675 x 0.09 UV either side of (0.4, 0.5): only the left edge of a
    // box at the centre (0.133 x 0.177 UV). Its value point alone would cover the whole box.
    stone.layers.push_back(craft_testing::seed_at(StoneLayerData::SeedSubtype::BO, {0.4f, 0.5f}, {{0.5f, 0.5f, 0.3f}}, 0.2));
    CraftShapeData box;
    box.position_uv = {0.5f, 0.5f};
    box.scale = 0.83;
    const lm::CraftShapeEvaluation e = stone.evaluate_craft_shape(box);
    EXPECT_TRUE(e.valid);
    EXPECT_GT(e.seed_coverage, 0.1);
    EXPECT_LT(e.seed_coverage, 0.4);
    EXPECT_EQ(e.bo_coverage, e.seed_coverage);

    const auto blueprint = lm::CraftBlueprintLibrary::get_blueprint(0);
    const auto samples = blueprint->transformed_strided_sample_points(box.position_uv, box.scale, 0.0, 0.16, 96);
    EXPECT_TRUE(stone._layer_overlaps_shape(stone.layers[0], *blueprint, box, samples, 0.16));
    box.position_uv = {0.7f, 0.5f};
    const auto far = blueprint->transformed_strided_sample_points(box.position_uv, box.scale, 0.0, 0.16, 96);
    EXPECT_FALSE(stone._layer_overlaps_shape(stone.layers[0], *blueprint, box, far, 0.16));
}

}  // namespace
