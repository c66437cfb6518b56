// Automatic mould placement and the overlap and crack tests it shares with the evaluations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/craft_test_support.h"
#include "data/stone_data.h"

namespace {

using craft_testing::CatalogueScope;
using craft_testing::crack_at;
using eng::Vec2f;
using lm::CraftShapeData;
using lm::StoneData;
using lm::StoneLayerData;
using CrackSize = StoneLayerData::CrackSize;

constexpr double PI = 3.14159265358979323846;

// Only the pixels of the UV rectangle stay scratchable.
void keep_only(StoneData& stone, double x0, double y0, double x1, double y1) {
    for (int64_t y = 0; y < 192; ++y) {
        for (int64_t x = 0; x < 256; ++x) {
            const double u = (x + 0.5) / 256.0, v = (y + 0.5) / 192.0;
            if (!(u >= x0 && u <= x1 && v >= y0 && v <= y1)) stone.scratchable_mask[size_t(y * 256 + x)] = 0;
        }
    }
}

class StoneCraftPlacement : public ::testing::Test {
protected:
    CatalogueScope catalogue{craft_testing::test_catalogue()};
    StoneData stone = craft_testing::opened_stone();
};

TEST(StoneCraftCandidates, SeventySevenCentresNearestFirst) {
    const std::vector<Vec2f> c = StoneData::_auto_craft_position_candidates();
    ASSERT_EQ(c.size(), 77u);
    auto d = [](Vec2f p) { return std::hypot(p.x - 0.5, p.y - 0.5); };
    for (size_t i = 1; i < c.size(); ++i) EXPECT_LE(d(c[i - 1]), d(c[i]) + 1e-6) << i;
    EXPECT_EQ(c[0], Vec2f(0.5f, 0.5f));
    EXPECT_NEAR(c[1].x, 0.44, 1e-6);
    EXPECT_NEAR(c[1].y, 0.52, 1e-6);
    EXPECT_NEAR(c[2].x, 0.56, 1e-6);
    EXPECT_NEAR(c[3].y, 0.42, 1e-6);
    EXPECT_NEAR(d(c[5]), 0.13, 1e-6);
    EXPECT_NEAR(d(c[76]), 0.37, 1e-6);
    for (const Vec2f& p : c) {
        EXPECT_FALSE(std::fabs(p.y - 0.62) < 1e-6 && (std::fabs(p.x - 0.44) < 1e-6 || std::fabs(p.x - 0.56) < 1e-6));
    }
}

TEST_F(StoneCraftPlacement, NewMouldsFillTheCentresInOrder) {
    const auto first = stone.auto_craft_position(0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->position, Vec2f(0.5f, 0.5f));
    EXPECT_EQ(first->scale, 0.83);
    EXPECT_EQ(first->rotation, 0.0);

    const std::vector<Vec2f> expected = {{0.5f, 0.5f}, {0.44f, 0.52f}, {0.56f, 0.52f}, {0.44f, 0.42f}, {0.56f, 0.42f}};
    for (const Vec2f& want : expected) {
        const CraftShapeData* disc = stone.add_craft_shape(1);
        ASSERT_NE(disc, nullptr);
        EXPECT_NEAR(disc->position_uv.x, want.x, 1e-6);
        EXPECT_NEAR(disc->position_uv.y, want.y, 1e-6);
        EXPECT_TRUE(disc->is_valid);
        EXPECT_TRUE(disc->value_pending);
    }
    // Then the first ring.
    const CraftShapeData* ring = stone.add_craft_shape(1);
    EXPECT_NEAR(std::hypot(ring->position_uv.x - 0.5, ring->position_uv.y - 0.5), 0.13, 1e-6);
}

TEST_F(StoneCraftPlacement, FullSearchTurnsBeforeItResizes) {
    struct Case {
        const char* name;
        double x0, y0, x1, y1;
        int64_t blueprint;
        double scale, rotation;
    };
    const Case cases[] = {
        // The bar (default = largest scale) fits the tall strip only upright.
        {"upright in a tall strip", 0.45, 0.2, 0.55, 0.8, 3, 1.0, PI / 2},
        // Flat it would fit at its smallest scale, but the turn comes first.
        {"turned rather than shrunk", 0.39, 0.2, 0.61, 0.8, 3, 1.0, PI / 2},
        // The box fits nowhere at its default or largest size, turned or not.
        {"shrunk when no turn helps", 0.448, 0.44, 0.552, 0.56, 0, 0.5, 0.0},
    };
    for (const Case& c : cases) {
        StoneData s = craft_testing::opened_stone();
        keep_only(s, c.x0, c.y0, c.x1, c.y1);
        const auto placement = s.auto_craft_position(c.blueprint);
        ASSERT_TRUE(placement.has_value()) << c.name;
        EXPECT_EQ(placement->position, Vec2f(0.5f, 0.5f)) << c.name;
        EXPECT_EQ(placement->scale, c.scale) << c.name;
        EXPECT_NEAR(placement->rotation, c.rotation, 1e-12) << c.name;
        const CraftShapeData* added = s.add_craft_shape(c.blueprint, *placement);
        EXPECT_TRUE(added->is_valid) << c.name;
    }
}

TEST_F(StoneCraftPlacement, SmallCracksAreAcceptedAndBigOnesAvoided) {
    stone.layers.push_back(crack_at(CrackSize::SMALL, {0.5f, 0.5f}, {{0.5f, 0.5f, 0.05f}}));
    EXPECT_EQ(stone.auto_craft_position(0)->position, Vec2f(0.5f, 0.5f));
    stone.layers.push_back(crack_at(CrackSize::BIG, {0.5f, 0.5f}, {{0.5f, 0.5f, 0.02f}}));
    const auto moved = stone.auto_craft_position(0);
    ASSERT_TRUE(moved.has_value());
    EXPECT_NE(moved->position, Vec2f(0.5f, 0.5f));
    EXPECT_TRUE(stone.add_craft_shape(0, *moved)->is_valid);
}

TEST_F(StoneCraftPlacement, NoFreeSpotGivesNothingAndAnAddLandsAtTheCentre) {
    keep_only(stone, 0.48, 0.48, 0.52, 0.52);
    EXPECT_FALSE(stone.auto_craft_position(0).has_value());
    EXPECT_FALSE(stone.has_available_auto_craft_position(0));
    const CraftShapeData* shape = stone.add_craft_shape(0);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->position_uv, Vec2f(0.5f, 0.5f));
    EXPECT_EQ(shape->invalid_reason, CraftShapeData::FIT_REASON_OUTSIDE_SHELL);
}

TEST_F(StoneCraftPlacement, AcceptanceWithoutPreparedListsUsesThePolygonTest) {
    stone.add_craft_shape(0, Vec2f(0.5f, 0.5f));
    const auto blueprint = lm::CraftBlueprintLibrary::get_blueprint(0);
    CraftShapeData probe;
    probe.instance_id = StoneData::PROBE_INSTANCE_ID;
    probe.scale = 0.83;
    probe.position_uv = {0.52f, 0.5f};
    EXPECT_FALSE(stone._craft_shape_placement_available(*blueprint, probe, 0.16));
    probe.position_uv = {0.7f, 0.5f};
    EXPECT_TRUE(stone._craft_shape_placement_available(*blueprint, probe, 0.16));
    probe.position_uv = {0.1f, 0.5f};
    EXPECT_FALSE(stone._craft_shape_placement_available(*blueprint, probe, 0.16));
}

// ---- Overlap and crack tests ----

TEST_F(StoneCraftPlacement, SliverWithoutSamplesIsNoOverlapButADeeperOneIs) {
    // Box samples keep 0.025 local units (0.0033 UV at scale 0.83) from the edge.
    CraftShapeData* a = stone.add_craft_shape(0, Vec2f(0.4f, 0.5f));
    CraftShapeData* b = stone.add_craft_shape(0, Vec2f(0.5308f, 0.5f));  // polygons overlap by 0.002 UV
    stone.refresh_craft_shape_evaluations();
    EXPECT_TRUE(a->is_valid);
    EXPECT_TRUE(b->is_valid);
    EXPECT_TRUE(stone.evaluate_craft_shape_fit_only(*b).valid);
    stone.update_craft_shape(b->instance_id, {0.52f, 0.5f}, b->scale, 0.0);
    EXPECT_EQ(b->invalid_reason, CraftShapeData::FIT_REASON_OVERLAP);
    EXPECT_EQ(a->invalid_reason, CraftShapeData::FIT_REASON_OVERLAP);
}

TEST_F(StoneCraftPlacement, MouldsWithoutPolygonsOrSamplesBlockOnlyWhereTheTestsSayTheyDo) {
    // A mould without any collider takes part in no sample test, whatever lies on it.
    const CraftShapeData* dot = stone.add_craft_shape(4, Vec2f(0.5f, 0.5f));
    const CraftShapeData* box = stone.add_craft_shape(0, Vec2f(0.5f, 0.5f));
    EXPECT_TRUE(dot->is_valid);
    EXPECT_TRUE(box->is_valid);
    // A square without samples: its polygon holds the box's samples in the quick test, but the polygon
    // test needs samples of both moulds in the shared region.
    const CraftShapeData* bare = stone.add_craft_shape(2, Vec2f(0.5f, 0.5f));
    EXPECT_EQ(bare->invalid_reason, CraftShapeData::FIT_REASON_OVERLAP);
    EXPECT_EQ(stone.evaluate_craft_shape_fit_only(*box).reason, CraftShapeData::FIT_REASON_OVERLAP);
    stone.refresh_craft_shape_evaluations();
    EXPECT_TRUE(dot->is_valid);
    EXPECT_TRUE(bare->is_valid);
    EXPECT_TRUE(box->is_valid);
}

TEST_F(StoneCraftPlacement, GeometryEntriesFollowTheMouldObjectAndItsPlacementNotItsId) {
    CraftShapeData* a = stone.add_craft_shape(0, Vec2f(0.3f, 0.5f));
    CraftShapeData* b = stone.add_craft_shape(0, Vec2f(0.7f, 0.5f));
    ASSERT_TRUE(stone.evaluate_craft_shape_fit_only(*b).valid);
    // A placement written straight into the mould (the stone view drags that way between evaluations) is
    // seen at once, and so is the way back.
    a->position_uv = {0.7f, 0.5f};
    EXPECT_EQ(stone.evaluate_craft_shape_fit_only(*b).reason, CraftShapeData::FIT_REASON_OVERLAP);
    a->position_uv = {0.3f, 0.5f};
    EXPECT_TRUE(stone.evaluate_craft_shape_fit_only(*b).valid);
    a->rotation = PI / 2;
    a->scale = 0.9;
    a->position_uv = {0.62f, 0.5f};
    EXPECT_EQ(stone.evaluate_craft_shape_fit_only(*b).reason, CraftShapeData::FIT_REASON_OVERLAP);
    // A new object under the same id is a new entry too.
    a->position_uv = {0.3f, 0.5f};
    ASSERT_TRUE(stone.evaluate_craft_shape_fit_only(*b).valid);
    auto replacement = std::make_unique<CraftShapeData>(a->duplicate_runtime());
    replacement->position_uv = {0.7f, 0.5f};
    stone.craft_shapes[0] = std::move(replacement);
    EXPECT_EQ(stone.evaluate_craft_shape_fit_only(*b).reason, CraftShapeData::FIT_REASON_OVERLAP);
}

TEST_F(StoneCraftPlacement, BlockingCracksAreBigOnesAndStayInsideTheSpriteWindow) {
    stone.layers.push_back(crack_at(CrackSize::SMALL, {0.5f, 0.5f}, {{0.5f, 0.5f, 0.05f}}));
    EXPECT_TRUE(stone._ensure_blocking_crack_info().empty());
    EXPECT_FALSE(stone._shape_hits_blocking_crack({{0.5f, 0.5f}}));

    // At sprite scale 1 the crack sprite is 0.375 UV wide and its circle 0.25 in radius, so lx = 1.06 lies
    // 0.21 right of the centre, still inside the circle.
    stone.layers.push_back(
        crack_at(CrackSize::BIG, {0.5f, 0.5f}, {{0.71f, 0.5f, 0.01f}, {0.7025f, 0.4f, 0.01f}}, 1.0));
    ASSERT_EQ(stone._ensure_blocking_crack_info().size(), 1u);
    const auto& info = stone._ensure_blocking_crack_info()[0];
    EXPECT_EQ(info.layer_index, 1);
    EXPECT_FALSE(info.has_poly_bbox);
    EXPECT_FALSE(stone._shape_hits_blocking_crack({{0.71f, 0.5f}}));
    EXPECT_TRUE(stone._shape_hits_blocking_crack({{0.7025f, 0.4f}}));
    // Its value point reaches the full evaluation all the same.
    EXPECT_TRUE(StoneData::_crack_layer_hits_uv(stone.layers[1], {0.71f, 0.5f}, stone._value_tuning()));
}

}  // namespace
