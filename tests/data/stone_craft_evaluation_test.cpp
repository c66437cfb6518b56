// The full mould evaluation's numbers: crack penalty, region value over cells, quality and perfect score,
// layer snapshots and the crack reveal at one point.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "data/craft_test_support.h"
#include "data/stone_data.h"
#include "systems/runtime/craft_blueprint_library.h"

namespace {

using craft_testing::CatalogueScope;
using craft_testing::crack_at;
using craft_testing::seed_at;
using eng::Vec2f;
using eng::Vec3f;
using lm::CraftBlueprintLibrary;
using lm::CraftShapeData;
using lm::StoneData;
using lm::StoneLayerData;
using CrackSize = StoneLayerData::CrackSize;
using SeedSubtype = StoneLayerData::SeedSubtype;

// Each test gets a new catalogue and opened stone. The helpers derive samples and cells from the
// same blueprint transform that places the mould, so a test can aim cracks at single samples and
// work out the expected sum itself.
class StoneCraftEvaluation : public ::testing::Test {
protected:
    // Declared before the stone: members are constructed in this order, so the catalogue is in
    // place while the stone is built and is destroyed after it.
    CatalogueScope catalogue{craft_testing::test_catalogue()};
    StoneData stone = craft_testing::opened_stone();

    // A box mould at the centre, not added to the stone.
    CraftShapeData centre_box(double scale = 0.83) const {
        CraftShapeData shape;
        shape.blueprint_id = 0;
        shape.position_uv = {0.5f, 0.5f};
        shape.scale = scale;
        return shape;
    }
    std::vector<Vec2f> samples_of(const CraftShapeData& shape) const {
        return CraftBlueprintLibrary::get_blueprint(shape.blueprint_id)
            ->transformed_sample_points(shape.position_uv, shape.scale, shape.rotation, CraftBlueprintLibrary::world_to_uv());
    }
    // Value points of a tiny radius on the first `count` samples: each marks exactly that sample.
    std::vector<Vec3f> marks(const CraftShapeData& shape, size_t first, size_t count) const {
        // first + count must stay within the number of samples, because the index is not checked.
        std::vector<Vec3f> out;
        const auto samples = samples_of(shape);
        for (size_t i = first; i < first + count; ++i) out.push_back({samples[i].x, samples[i].y, 1e-5f});
        return out;
    }
    // Cells of the region grid that the mould's samples occupy.
    size_t occupied_cells(const CraftShapeData& shape) const {
        // The grid starts at the corner of the mould's bounds. A sample 2.4 cell sides to the
        // right falls in column 2, and the set counts a shared cell once.
        const auto bp = CraftBlueprintLibrary::get_blueprint(shape.blueprint_id);
        const eng::Rect2f r =
            bp->transformed_bounds(shape.position_uv, shape.scale, shape.rotation, CraftBlueprintLibrary::world_to_uv());
        const double side = CraftBlueprintLibrary::shape_block_uv_size();
        std::set<std::pair<int64_t, int64_t>> cells;
        for (const Vec2f& p : samples_of(shape)) {
            cells.insert({int64_t(std::floor((p.x - r.position.x) / side)), int64_t(std::floor((p.y - r.position.y) / side))});
        }
        return cells.size();
    }
    // Value of one cell from the stone's own tuning, tier and colour multiplier. Seed shares add
    // up over stacked layers and can exceed 1, while seed_area is the covered part of the cell.
    // Using the real formula leaves the summing over cells as the thing under test.
    double cell_value(double bo, double nuo, double dou, double color, double seed_area, double color_area) const {
        return stone._value_tuning().jewelry_region_value_for_stack_coverage(bo, nuo, dou, color, seed_area, color_area,
                                                                             stone.base_tier,
                                                                             stone.color_profile_multiplier());
    }
};

TEST_F(StoneCraftEvaluation, CrackPenaltyCountsSamplePointsNotCracks) {
    struct Case {
        const char* name;
        size_t small_marks, big_marks;
        bool second_small_layer, repaired;
        int64_t small_points, big_points;
        double penalty;
    };
    // The unrepaired rows with small cracks alone follow 0.75 - 0.08 per sample: 5 samples give
    // 0.35, 9 give 0.03, and 10 would give -0.05 but stop at 0.01. One big crack point gives 0.55,
    // and a small one beside it takes off the same 0.08, leaving 0.47.
    const Case cases[] = {
        {"no crack", 0, 0, false, false, 0, 0, 1.0},
        {"one small", 1, 0, false, false, 1, 0, 0.67},
        {"five small", 5, 0, false, false, 5, 0, 0.35},
        {"nine small", 9, 0, false, false, 9, 0, 0.03},
        {"ten small hit the floor", 10, 0, false, false, 10, 0, 0.01},
        {"two small layers on the same samples", 3, 0, true, false, 3, 0, 0.51},
        {"one big", 0, 1, false, false, 0, 1, 0.55},
        {"small and big on one sample", 1, 1, false, false, 1, 1, 0.47},
        {"repaired stone", 5, 0, false, true, 5, 0, 1.0},
    };
    for (const Case& c : cases) {
        // The stone is shared by all rows, so the layers and repair flag of the previous row must
        // be replaced.
        stone.layers.clear();
        stone.repair_bonus = c.repaired;
        const CraftShapeData shape = centre_box();
        // Small and big marks start at the same sample, 40. A sample counts once per crack size:
        // two small layers with 3 marks each give 3 points, while a small and a big mark on one
        // sample count in both columns.
        if (c.small_marks) stone.layers.push_back(crack_at(CrackSize::SMALL, {0.5f, 0.5f}, marks(shape, 40, c.small_marks)));
        if (c.second_small_layer)
            stone.layers.push_back(crack_at(CrackSize::SMALL, {0.5f, 0.5f}, marks(shape, 40, c.small_marks)));
        if (c.big_marks) stone.layers.push_back(crack_at(CrackSize::BIG, {0.5f, 0.5f}, marks(shape, 40, c.big_marks)));
        const lm::CraftShapeEvaluation e = stone.evaluate_craft_shape(shape);
        EXPECT_EQ(e.small_crack_points, c.small_points) << c.name;
        EXPECT_EQ(e.big_crack_points, c.big_points) << c.name;
        EXPECT_NEAR(e.crack_penalty, c.penalty, 1e-9) << c.name;
        // Only big crack points make the mould invalid. Small ones lower the factor, and on a
        // repaired stone they are still counted but cost nothing.
        EXPECT_EQ(e.valid, c.big_points == 0) << c.name;
    }
}

TEST_F(StoneCraftEvaluation, RegionValueSumsCellsByTheShareOfTheirOwnSamples) {
    const CraftShapeData shape = centre_box();
    const size_t cells = occupied_cells(shape);
    ASSERT_GT(cells, 50u);
    EXPECT_NEAR(stone.evaluate_craft_shape(shape).region_value, cells * cell_value(0, 0, 0, 0, 0, 0), 1e-9);

    // The radius of 0.3 reaches past the corners of the box, so every sample is covered and each
    // cell gets a BO share of 1.
    stone.layers.push_back(seed_at(SeedSubtype::BO, {0.5f, 0.5f}, {{0.5f, 0.5f, 0.3f}}));
    EXPECT_NEAR(stone.evaluate_craft_shape(shape).region_value, cells * cell_value(1, 0, 0, 0, 1, 0), 1e-6);
    // A second BO layer stacks: a share of 2 per cell, the seed area stays whole.
    stone.layers.push_back(seed_at(SeedSubtype::BO, {0.5f, 0.5f}, {{0.5f, 0.5f, 0.3f}}));
    EXPECT_NEAR(stone.evaluate_craft_shape(shape).region_value, cells * cell_value(2, 0, 0, 0, 1, 0), 1e-6);
    // A larger mould covers more cells and is worth more.
    EXPECT_GT(stone.evaluate_craft_shape(centre_box(1.0)).region_value, stone.evaluate_craft_shape(shape).region_value);
}

TEST_F(StoneCraftEvaluation, UnknownSubtypesCountAsDouAndALayerOutOfReachIsSkipped) {
    const CraftShapeData shape = centre_box();
    const size_t cells = occupied_cells(shape);
    StoneLayerData odd = seed_at(SeedSubtype::BO, {0.5f, 0.5f}, {{0.5f, 0.5f, 0.3f}});
    odd.subtype = static_cast<SeedSubtype>(7);
    stone.layers.push_back(odd);
    EXPECT_NEAR(stone.evaluate_craft_shape(shape).region_value, cells * cell_value(0, 0, 1, 0, 1, 0), 1e-6);
    // Its value point still reaches the mould, but the sprite is too small to: the bounding circle decides.
    stone.layers.back().scale = 0.01;
    // Now 0.3 away with a tiny sprite, the layer no longer contributes through its value point,
    // and the result falls back to that of bare cells.
    stone.layers.back().position_uv = {0.8f, 0.5f};
    EXPECT_NEAR(stone.evaluate_craft_shape(shape).region_value, cells * cell_value(0, 0, 0, 0, 0, 0), 1e-9);
}

TEST_F(StoneCraftEvaluation, PerfectScoreWeighsQualitySizeAndIntegrity) {
    stone.layers.push_back(seed_at(SeedSubtype::BO, {0.5f, 0.5f}, {{0.5f, 0.5f, 0.3f}}));
    const lm::CraftShapeEvaluation bo = stone.evaluate_craft_shape(centre_box());
    EXPECT_TRUE(bo.valid);
    EXPECT_NEAR(bo.quality_score, 1.0, 1e-12);
    // Quality weighs 0.6, size 0.25 and integrity 0.15: with BO throughout, scale 0.83 and no
    // crack this is 0.6 + 0.2075 + 0.15 = 0.9575.
    EXPECT_NEAR(bo.perfect_score, 0.6 + 0.25 * 0.83 + 0.15, 1e-9);
    EXPECT_EQ(bo.seed_coverage, 1.0);
    EXPECT_EQ(bo.high_seed_coverage, 1.0);
    EXPECT_EQ(bo.bo_coverage, 1.0);
    EXPECT_EQ(bo.blank_coverage, 0.0);
    EXPECT_EQ(bo.perfect_multiplier, 1.0);

    stone.layers.clear();
    stone.layers.push_back(seed_at(SeedSubtype::NUO, {0.5f, 0.5f}, {{0.5f, 0.5f, 0.3f}}));
    stone.layers.push_back(craft_testing::layer_at(StoneLayerData::LayoutType::COLOR_BAND, {0.5f, 0.5f}, 1.0,
                                                   {{0.5f, 0.5f, 0.3f}}));
    const lm::CraftShapeEvaluation nuo = stone.evaluate_craft_shape(centre_box(1.0));
    EXPECT_NEAR(nuo.quality_score, 0.83, 1e-9);
    EXPECT_NEAR(nuo.perfect_score, 0.83 * 0.6 + 0.25 + 0.15, 1e-9);
    EXPECT_EQ(nuo.bo_coverage, 0.0);
    EXPECT_EQ(nuo.color_coverage, 1.0);

    // The fast form leaves the scores out.
    const lm::CraftShapeEvaluation fast = stone.evaluate_craft_shape(centre_box(1.0), true);
    EXPECT_TRUE(fast.valid);
    EXPECT_EQ(fast.quality_score, 0.0);
    EXPECT_EQ(fast.perfect_score, 0.0);
    EXPECT_GT(fast.region_value, 0.0);
}

TEST_F(StoneCraftEvaluation, BlueprintWithoutSamplesFitsWithNothingToValue) {
    CraftShapeData shape = centre_box();
    shape.blueprint_id = 2;
    stone.layers.push_back(seed_at(SeedSubtype::BO, {0.5f, 0.5f}, {{0.5f, 0.5f, 0.3f}}));
    const lm::CraftShapeEvaluation e = stone.evaluate_craft_shape(shape);
    EXPECT_TRUE(e.valid);
    EXPECT_EQ(e.region_value, 0.0);
    EXPECT_EQ(e.small_crack_points + e.big_crack_points, 0);
    EXPECT_EQ(e.crack_penalty, 1.0);
    EXPECT_EQ(e.quality_score, 0.0);
    // Coverages are not negative, so a zero sum means each is zero, the blank share included.
    // Dividing by a sample count of 0 would give NaN and fail the comparison.
    EXPECT_EQ(e.seed_coverage + e.high_seed_coverage + e.bo_coverage + e.color_coverage + e.blank_coverage, 0.0);
}

TEST(StoneCraftStride, CeilingStrideStaysWithinTheBudget) {
    std::vector<Vec2f> points(200);
    // The stride is 200 / 96 rounded up to 3, which keeps 67 points; rounding down to 2 would keep
    // 100 and break the limit. 1000 points need a stride of 11 and leave 91. A budget of 0 means
    // no limit.
    EXPECT_EQ(StoneData::_stride_sample_points(points, 96).size(), 67u);
    EXPECT_EQ(StoneData::_stride_sample_points(points, 0).size(), 200u);
    EXPECT_EQ(StoneData::_stride_sample_points(points, 200).size(), 200u);
    EXPECT_EQ(StoneData::_stride_sample_points(std::vector<Vec2f>(1000), 96).size(), 91u);
}

TEST(StoneCraftTiers, PerfectTierCoverageTestClampsTheTierAndDefaultsEmptyTables) {
    lm::StoneValueTuning tuning = lm::StoneValueTuning::default_tuning();
    EXPECT_TRUE(StoneData::_jewelry_perfect_tier_coverage_pass(tuning, 0, 0.55, 0.2, 0.0, 0.35));
    EXPECT_FALSE(StoneData::_jewelry_perfect_tier_coverage_pass(tuning, 0, 0.55, 0.2, 0.0, 0.36));
    // Tier 9 is clamped to the last one. These numbers would pass tier 0, so the failure shows
    // that a stricter row is used.
    EXPECT_FALSE(StoneData::_jewelry_perfect_tier_coverage_pass(tuning, 9, 0.8, 0.6, 0.2, 0.05));  // tier 2
    EXPECT_TRUE(StoneData::_jewelry_perfect_tier_coverage_pass(tuning, 9, 0.85, 0.62, 0.12, 0.1));
    tuning.jewelry_perfect_tier_blank_coverage_maxs.clear();
    EXPECT_TRUE(StoneData::_jewelry_perfect_tier_coverage_pass(tuning, 0, 0.55, 0.2, 0.0, 1.0));
    EXPECT_EQ(StoneData::_coverage_threshold({}, 3, 0.4), 0.4);
    EXPECT_EQ(StoneData::_coverage_threshold({0.1, 0.2}, -2, 0.4), 0.1);
}

TEST_F(StoneCraftEvaluation, SnapshotsKeepLayersUnderTheMouldInItsOwnFrame) {
    stone.layers.push_back(seed_at(SeedSubtype::NUO, {0.5f, 0.5f}, {{0.5f, 0.5f, 0.016f}}, 0.5));
    stone.layers.push_back(seed_at(SeedSubtype::BO, {0.85f, 0.5f}, {{0.85f, 0.5f, 0.01f}}, 0.5));  // away
    stone.layers.push_back(crack_at(CrackSize::BIG, {0.52f, 0.5f}, {{0.52f, 0.5f, 0.03f}}));
    stone.layers.push_back(crack_at(CrackSize::SMALL, {0.5f, 0.3f}, {{0.5f, 0.3f, 0.005f}}));  // away
    CraftShapeData shape = centre_box(1.0);
    shape.rotation = 0.25;
    stone.layers[0].rotation = 0.75;
    const std::vector<eng::Json> snapshots = stone.capture_layer_snapshots_for_shape(shape);
    // Layers 1 and 3 lie off the mould and are left out; the others keep their order, so the
    // stone's layer 2, the big crack, becomes snapshot 1.
    ASSERT_EQ(snapshots.size(), 2u);
    const eng::Json& nuo = snapshots[0];
    EXPECT_EQ(nuo["layout_type"], 0);
    EXPECT_EQ(nuo["subtype"], 1);
    // Stored relative to the mould: 0.75 - 0.25. The scale is a quotient, 0.5 / 1.0 here and 0.5 /
    // 0.83 = 0.6024 at the end of the test.
    EXPECT_NEAR(nuo["rotation"].get<double>(), 0.5, 1e-12);
    EXPECT_NEAR(nuo["scale"].get<double>(), 0.5, 1e-12);
    EXPECT_NEAR(nuo["shape_local_position"][0].get<double>(), 0.0, 1e-6);
    // Radii are turned into local units too: one unit is 0.16 UV at scale 1, so 0.016 becomes 0.1.
    EXPECT_NEAR(nuo["value_points"][0][2].get<double>(), 0.1, 1e-6);
    // Collected in iteration order, which is not alphabetical here, so the object must keep the
    // order in which its keys were inserted.
    std::vector<std::string> keys;
    for (auto it = nuo.begin(); it != nuo.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"layout_type", "subtype", "stamp_id", "sprite_index", "position_uv",
                                              "shape_local_position", "rotation", "scale", "crack_size",
                                              "value_points"}));
    EXPECT_EQ(snapshots[1]["layout_type"], 2);
    EXPECT_EQ(snapshots[1]["crack_size"], 1);
    // 0.02 UV right of the centre is 0.125 local units at scale 1.
    EXPECT_NEAR(snapshots[1]["shape_local_position"][0].get<double>(), 0.125 * std::cos(0.25), 1e-5);

    shape.scale = 0.83;
    EXPECT_NEAR(stone.capture_layer_snapshots_for_shape(shape)[0]["scale"].get<double>(), 0.6024, 1e-4);
}

TEST_F(StoneCraftEvaluation, CrackRevealAddsTheNearestPointOnce) {
    // The seed layer takes index 0 and shifts the cracks to layers 1 and 2. A ref is the layer
    // index times 1000 plus the point index, so 1001 is layer 1, point 1.
    stone.layers.push_back(seed_at(SeedSubtype::BO, {0.5f, 0.5f}, {{0.5f, 0.5f, 0.3f}}));
    stone.layers.push_back(crack_at(CrackSize::SMALL, {0.5f, 0.5f}, {{0.4f, 0.5f, 0.05f}, {0.45f, 0.5f, 0.05f}}));
    stone.layers.push_back(crack_at(CrackSize::BIG, {0.5f, 0.5f}, {{0.46f, 0.5f, 0.03f}}));
    const lm::StoneValueTuning& tuning = stone._value_tuning();
    // Both small points cover this spot, at distances 0.04 and 0.01 with radius 0.05, yet only the
    // nearer one, point 1, is added.
    EXPECT_TRUE(stone._reveal_cracks_at_uv({0.44f, 0.5f}, tuning));
    EXPECT_EQ(stone.revealed_small_crack_refs, (std::vector<int64_t>{1001}));
    EXPECT_EQ(stone.revealed_big_crack_refs, (std::vector<int64_t>{2000}));
    EXPECT_EQ(stone.revealed_small_cracks, 1);
    EXPECT_EQ(stone.revealed_big_cracks, 1);
    EXPECT_FALSE(stone._reveal_cracks_at_uv({0.44f, 0.5f}, tuning));
    EXPECT_FALSE(stone._reveal_cracks_at_uv({0.7f, 0.5f}, tuning));
    // The search has no distance limit, so a far point is still the nearest; a layer without value
    // points gives -1.
    EXPECT_EQ(StoneData::_nearest_layer_value_point_index(stone.layers[0], {0.1f, 0.1f}), 0);
    EXPECT_EQ(StoneData::_nearest_layer_value_point_index(crack_at(CrackSize::BIG, {0.5f, 0.5f}, {}), {0.1f, 0.1f}), -1);
}

}  // namespace
