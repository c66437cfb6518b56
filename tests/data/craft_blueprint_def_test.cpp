/*
 * Builds craft blueprint definitions from JSON and checks what reading corrects, then queries
 * transforms, containment, point lists, bounds and textures. The same placement arguments run
 * through these queries: a stone point, a scale, a rotation in radians and a factor of 0.16 that
 * turns one local unit into uv width. Log captures are opened before a definition is built,
 * because the warnings come while it is read. The image tests write PNG files into a temporary
 * resource root, and definitions find them there by path.
 */
#include "data/craft_blueprint_def.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/image.h"
#include "engine/core/png_codec.h"
#include "support/test_support.h"
#include "data/craft_test_support.h"

namespace {

using eng::Json;
using eng::Vec2f;
using lm::CraftBlueprintDef;

CraftBlueprintDef from_text(const std::string& text) { return CraftBlueprintDef::from_dictionary(Json::parse(text)); }

Json square_path(float half) { return Json::array({{-half, -half}, {half, -half}, {half, half}, {-half, half}}); }

// Local y points up and stone v points down, and v is stretched by 512 / 384 = 4/3. From (0.4,
// 0.6) the local point (1, 1) therefore lands at about (0.56, 0.3867).
TEST(CraftBlueprintTransform, LocalToUvFlipsTurnsAndStretchesAndInvertsExactly) {
    const Vec2f at(0.4f, 0.6f);
    const Vec2f unit = CraftBlueprintDef::local_to_uv({1.0f, 1.0f}, at, 1.0, 0.0, 0.16);
    EXPECT_NEAR(unit.x, 0.4 + 0.16, 1e-6);
    EXPECT_NEAR(unit.y, 0.6 - 0.16 * 512.0 / 384.0, 1e-6);

    // A quarter turn sends local +x (right) to stone +y (down).
    const Vec2f turned = CraftBlueprintDef::local_to_uv({1.0f, 0.0f}, at, 1.0, M_PI / 2, 0.16);
    // The stretch comes after the turn: the local x unit now lies on the vertical axis and covers
    // 0.16 * 4/3, about 0.2133, instead of 0.16.
    EXPECT_NEAR(turned.x, 0.4, 1e-6);
    EXPECT_NEAR(turned.y, 0.6 + 0.16 * 512.0 / 384.0, 1e-6);

    for (double rotation : {0.0, 0.3, M_PI / 2, 2.5, -4.0, 7.0}) {
        for (Vec2f p : {Vec2f(0.3f, -0.7f), Vec2f(-1.2f, 0.45f), Vec2f(0.0f, 0.0f)}) {
            const Vec2f uv = CraftBlueprintDef::local_to_uv(p, at, 0.83, rotation, 0.16);
            const Vec2f back = CraftBlueprintDef::uv_to_local(uv, at, 0.83, rotation, 0.16);
            EXPECT_NEAR(back.x, p.x, 1e-5) << rotation;
            EXPECT_NEAR(back.y, p.y, 1e-5) << rotation;
        }
    }
}

// A missing default_scale takes the min_scale that was read, here 0.7, and not the built-in 0.66.
// An explicit value wins over both.
TEST(CraftBlueprintEntry, DefaultScaleFollowsMinScaleAsRead) {
    EXPECT_DOUBLE_EQ(from_text("{}").default_scale, 0.66);
    EXPECT_DOUBLE_EQ(from_text(R"({"min_scale": 0.7})").default_scale, 0.7);
    EXPECT_DOUBLE_EQ(from_text(R"({"min_scale": 0.7, "default_scale": 0.9})").default_scale, 0.9);
    const CraftBlueprintDef plain = from_text(R"({"finished_texture": "a.png", "mask_texture": "m.png"})");
    EXPECT_EQ(plain.product_texture_path, "a.png");
    EXPECT_EQ(plain.product_mask_texture_path, "m.png");
    EXPECT_EQ(plain.local_bounds, eng::Rect2f(-0.5f, -0.5f, 1.0f, 1.0f));
}

// A bad element costs only itself, while a field of the wrong kind takes its default as a whole.
// Of the six sampled points, [0.1, 0.2] and [0.5, 0.6, 9] survive: two numbers are needed and a
// third is ignored.
TEST(CraftBlueprintEntry, MalformedElementsAreSkippedAndWrongKindsTakeDefaults) {
    const CraftBlueprintDef def = from_text(R"({
        "id": "seven", "name": 3, "min_scale": true,
        "sampled_points": [[0.1, 0.2], [0.3], "x", [0.4, "y"], [0.5, 0.6, 9], {"x": 1}],
        "collider": {"type": "polygon", "paths": [[[0, 0], [1], [1, 0], [1, 1]], [], "bad", [[2, 2]]]},
        "local_bounds": [-1, -1, 1]})");
    EXPECT_EQ(def.id, 0);
    EXPECT_EQ(def.display_name, "");
    EXPECT_DOUBLE_EQ(def.min_scale, 0.66);
    ASSERT_EQ(def.sampled_points.size(), 2u);
    EXPECT_EQ(def.sampled_points[1], Vec2f(0.5f, 0.6f));
    ASSERT_EQ(def.collider_paths.size(), 2u);  // a path left with one point still counts
    EXPECT_EQ(def.collider_paths[0].size(), 3u);
    EXPECT_EQ(def.local_bounds, eng::Rect2f(-0.5f, -0.5f, 1.0f, 1.0f));

    const CraftBlueprintDef circle = from_text(R"({"collider": {"type": "circle", "offset": [1], "radius": 0.4}})");
    EXPECT_EQ(circle.circle_offset, Vec2f(0.0f, 0.0f));
    EXPECT_DOUBLE_EQ(circle.circle_radius, 0.4);
    EXPECT_EQ(circle.circle_boundary_segments, 16);
}

// uv_to_local has to undo the scale, so zero or negative scales are replaced by defaults. A
// reversed pair is swapped: 1.2 and 0.8 become the range 0.8 to 1.2.
TEST(CraftBlueprintEntry, ValuesThatWouldBreakTheGeometryAreCorrectedWithAWarning) {
    testing_support::LogCapture log;
    const CraftBlueprintDef reversed = from_text(R"({"min_scale": 1.2, "max_scale": 0.8, "default_scale": 1.0})");
    EXPECT_DOUBLE_EQ(reversed.min_scale, 0.8);
    EXPECT_DOUBLE_EQ(reversed.max_scale, 1.2);
    EXPECT_DOUBLE_EQ(reversed.clamped_scale(5.0), 1.2);

    const CraftBlueprintDef zero = from_text(R"({"min_scale": 0, "max_scale": -2, "default_scale": 0})");
    EXPECT_DOUBLE_EQ(zero.min_scale, 0.66);
    EXPECT_DOUBLE_EQ(zero.max_scale, 1.0);
    EXPECT_DOUBLE_EQ(zero.default_scale, 0.66);

    // The polygon gets three points per segment, so the cap keeps a config number from deciding
    // its size; 1536 points correspond to 512 segments.
    const CraftBlueprintDef huge =
        from_text(R"({"collider": {"type": "circle", "radius": 0.5, "boundary_segments": 900000000}})");
    EXPECT_EQ(huge.circle_boundary_segments, CraftBlueprintDef::MAX_CIRCLE_BOUNDARY_SEGMENTS);
    EXPECT_EQ(huge.transformed_collider_polygons({0.5f, 0.5f}, 1.0, 0.0, 0.16)[0].size(), 1536u);
    // A running total over the three definitions above: one swap, three replaced scales and one
    // capped segment count.
    EXPECT_EQ(log.count(eng::LogLevel::WARNING), 5);

    log.clear();
    const CraftBlueprintDef fine = from_text(R"({"min_scale": 0.5, "max_scale": 0.9, "default_scale": 0.7})");
    EXPECT_EQ(log.count(eng::LogLevel::WARNING), 0);
    EXPECT_DOUBLE_EQ(fine.clamped_scale(0.1), 0.5);
}

// The edges (-1, -1) to (1, 1) and (1, -1) to (-1, 1) cross at the origin. The path is kept out of
// polygon intersection, and the hull of the samples takes its place there.
TEST(CraftBlueprintEntry, SelfCrossingPathStaysOutOfIntersectionAndTheHullStandsIn) {
    testing_support::LogCapture log;
    const CraftBlueprintDef bow_tie = from_text(R"({
        "sampled_points": [[-0.4, -0.4], [0.4, -0.4], [0.0, 0.4]],
        "collider": {"paths": [[[-1, -1], [1, 1], [1, -1], [-1, 1]]]}})");
    EXPECT_TRUE(log.contains("[CraftBlueprintDef] Blueprint 0: 1 collider path(s) are not simple polygons"));
    EXPECT_TRUE(bow_tie.intersectable_collider_paths().empty());
    const auto polygons = bow_tie.transformed_collider_polygons({0.5f, 0.5f}, 1.0, 0.0, 0.16);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].size(), 3u);  // the hull of the three samples
    // Containment and the boundary still use the path as given.
    EXPECT_EQ(bow_tie.transformed_boundary_points({0.5f, 0.5f}, 1.0, 0.0, 0.16).size(), 4u);
}

// The point (0.75, 0) lies in the outer square only and is inside; (0.2, 0.1) lies in both and
// falls in the hole. Both squares run in the same direction, so nesting makes the hole, not
// winding.
TEST(CraftBlueprintContainment, NestedPathsCutAHole) {
    Json entry = Json::object();
    entry["collider"] = {{"paths", Json::array({square_path(1.0f), square_path(0.5f)})}};
    entry["local_bounds"] = {-1, -1, 1, 1};
    const CraftBlueprintDef ring = CraftBlueprintDef::from_dictionary(entry);
    for (bool strict : {false, true}) {
        EXPECT_TRUE(ring.contains_local_point({0.75f, 0.0f}, strict));
        EXPECT_FALSE(ring.contains_local_point({0.2f, 0.1f}, strict));
        EXPECT_FALSE(ring.contains_local_point({1.5f, 0.0f}, strict));
        EXPECT_TRUE(ring.contains_local_point({1.0f, 0.3f}, strict));  // on the outer edge
    }
}

// Loose containment needs a sample within 0.035: (0.3, 0.03) is 0.03 from one, but (0.15, 0) is
// 0.15 from both. Strict containment asks the polygon, which holds (0.15, 0).
TEST(CraftBlueprintContainment, SamplesDecideLooseContainmentAndCollidersDecideStrict) {
    Json entry = Json::object();
    entry["sampled_points"] = Json::array({{0.0, 0.0}, {0.3, 0.0}});
    entry["collider"] = {{"paths", Json::array({square_path(0.5f)})}};
    const CraftBlueprintDef def = CraftBlueprintDef::from_dictionary(entry);  // unit bounds: loose 0.035
    EXPECT_TRUE(def.contains_local_point({0.3f, 0.03f}));
    EXPECT_FALSE(def.contains_local_point({0.15f, 0.0f}));  // in the polygon, far from every sample
    EXPECT_TRUE(def.contains_local_point({0.15f, 0.0f}, true));
    // The sample-strict variant never looks at the collider and uses the tight radius.
    EXPECT_TRUE(def.contains_uv_sample_strict(CraftBlueprintDef::local_to_uv({0.3f, 0.01f}, {0.5f, 0.5f}, 1.0, 0.0, 0.16),
                                              {0.5f, 0.5f}, 1.0, 0.0, 0.16));
    EXPECT_FALSE(def.contains_uv_sample_strict(CraftBlueprintDef::local_to_uv({0.3f, 0.02f}, {0.5f, 0.5f}, 1.0, 0.0, 0.16),
                                               {0.5f, 0.5f}, 1.0, 0.0, 0.16));
    // contains_uv maps back through the placement.
    const Vec2f uv = CraftBlueprintDef::local_to_uv({0.3f, 0.0f}, {0.2f, 0.7f}, 0.8, 1.1, 0.16);
    // The caller must pass the placement that produced the uv. Undone with rotation 0 instead of
    // 1.1, the point lands about 0.31 from the sample at (0.3, 0), far beyond the loose radius.
    EXPECT_TRUE(def.contains_uv(uv, {0.2f, 0.7f}, 0.8, 1.1, 0.16));
    EXPECT_FALSE(def.contains_uv(uv, {0.2f, 0.7f}, 0.8, 0.0, 0.16));
}

TEST(CraftBlueprintContainment, ThresholdsFollowTheSmallerSideOfTheBounds) {
    struct Case {
        std::vector<double> bounds;
        double loose, strict;
    };
    // Bounds are min x, min y, max x, max y. The side of 0.0005 is too thin to scale by: its
    // strict value is 0.012, not the lower limit of 0.01.
    const Case cases[] = {{{-0.5, -0.5, 0.5, 0.5}, 0.035, 0.012},
                          {{0, 0, 2, 3}, 0.045, 0.02},
                          {{0, 0, 0.5, 4}, 0.026, 0.01},
                          {{0, 0, 0.0005, 4}, 0.026, 0.012},
                          {{0, 0, 1.2, 1.4}, 0.042, 0.0144}};
    for (const Case& c : cases) {
        Json entry = Json::object();
        entry["local_bounds"] = c.bounds;
        const CraftBlueprintDef def = CraftBlueprintDef::from_dictionary(entry);
        EXPECT_NEAR(def.loose_sample_threshold(), c.loose, 1e-6) << c.bounds[2];
        EXPECT_NEAR(def.strict_sample_threshold(), c.strict, 1e-6) << c.bounds[2];
    }
}

// The stride is the sample count over the wanted count, rounded down and at least 1, so more
// points than wanted can come back: 1000 / 300 gives stride 3 and 334 points. A wanted count of 0
// returns every sample.
TEST(CraftBlueprintPoints, StridedSamplesTakeEveryFloorNthPoint) {
    Json points = Json::array();
    for (int i = 0; i < 1000; ++i) points.push_back({i * 0.001, 0.0});
    Json entry = Json::object();
    entry["sampled_points"] = points;
    const CraftBlueprintDef def = CraftBlueprintDef::from_dictionary(entry);
    const Vec2f at(0.5f, 0.5f);
    EXPECT_EQ(def.transformed_strided_sample_points(at, 1.0, 0.0, 0.16, 300).size(), 334u);
    EXPECT_EQ(def.transformed_strided_sample_points(at, 1.0, 0.0, 0.16, 0).size(), 1000u);
    EXPECT_EQ(def.transformed_strided_sample_points(at, 1.0, 0.0, 0.16, 96).size(), 100u);
    EXPECT_EQ(def.transformed_strided_sample_points(at, 1.0, 0.0, 0.16, 2000).size(), 1000u);
    // Without a collider the boundary is the four corners and every 62nd sample.
    EXPECT_EQ(def.transformed_boundary_points(at, 1.0, 0.0, 0.16).size(), 4u + 17u);
}

// The boundary has one point per segment but at least 8, the polygon three per segment but at
// least 16. With 4 segments, 3 * 4 = 12 is raised to 16.
TEST(CraftBlueprintPoints, CircleBoundaryAndColliderCountsHaveFloors) {
    struct Case {
        int segments;
        size_t boundary, polygon;
    };
    for (const Case& c : {Case{4, 8, 16}, Case{16, 16, 48}, Case{-3, 8, 16}, Case{24, 24, 72}}) {
        Json entry = Json::object();
        entry["collider"] = {{"type", "circle"}, {"radius", 0.5}, {"boundary_segments", c.segments}};
        const CraftBlueprintDef def = CraftBlueprintDef::from_dictionary(entry);
        EXPECT_EQ(def.transformed_boundary_points({0.5f, 0.5f}, 1.0, 0.0, 0.16).size(), c.boundary) << c.segments;
        const auto polygons = def.transformed_collider_polygons({0.5f, 0.5f}, 1.0, 0.0, 0.16);
        ASSERT_EQ(polygons.size(), 1u);
        EXPECT_EQ(polygons[0].size(), c.polygon) << c.segments;
    }
}

// Without paths, circle or samples the bounds rectangle is used. Bounds of no height give an empty
// list, so callers cannot count on a first polygon.
TEST(CraftBlueprintPoints, ColliderFallsBackToTheHullOrTheBounds) {
    const CraftBlueprintDef bare = from_text("{}");
    const auto box = bare.transformed_collider_polygons({0.5f, 0.5f}, 1.0, 0.0, 0.16);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].size(), 4u);
    const CraftBlueprintDef flat = from_text(R"({"local_bounds": [0, 0, 1, 0]})");
    EXPECT_TRUE(flat.transformed_collider_polygons({0.5f, 0.5f}, 1.0, 0.0, 0.16).empty());
    const CraftBlueprintDef configured =
        from_text(R"({"collider": {"convex_hull": [[0, 0], [1, 0], [1, 1], [0, 1], [0.5, 0.5]]}})");
    // The point (0.5, 0.5) lies inside the square and still stays, because a configured hull is
    // not recomputed.
    EXPECT_EQ(configured.convex_hull().size(), 5u);  // used as given
    const CraftBlueprintDef short_hull = from_text(R"({"collider": {"convex_hull": [[0, 0], [1, 0], [1]]}})");
    EXPECT_EQ(short_hull.convex_hull().size(), 4u);  // too few points: the bounds corners
}

// The smaller side is 1, so the margin is 0.035 * 0.5 * 0.16 * 4/3, about 0.0037. The vertical
// stretch is part of it on both axes, which makes the width 0.16 plus two margins, about 0.1675.
TEST(CraftBlueprintBounds, LocalBoundsGrowByTheLooseThresholdAndPreciseBoundsDoNot) {
    const CraftBlueprintDef def = from_text(R"({"sampled_points": [[0, 0], [0.2, 0.1]], "local_bounds": [-1, -0.5, 1, 0.5]})");
    const eng::Rect2f r = def.transformed_local_bounds({0.5f, 0.5f}, 0.5, 0.0, 0.16);
    const double grow = 0.035 * 0.5 * 0.16 * 512.0 / 384.0;
    EXPECT_NEAR(r.position.x, 0.5 - 0.08 - grow, 1e-6);
    EXPECT_NEAR(r.size.x, 0.16 + 2 * grow, 1e-6);
    EXPECT_NEAR(r.size.y, 0.08 * 512.0 / 384.0 + 2 * grow, 1e-6);
    EXPECT_EQ(def.transformed_bounds({0.5f, 0.5f}, 0.5, 0.0, 0.16), r);
    const eng::Rect2f precise = def.transformed_precise_bounds({0.5f, 0.5f}, 0.5, 0.0, 0.16);
    EXPECT_NEAR(precise.size.x, 0.16, 1e-6);  // corners of the bounds are the boundary points
    // Thin bounds use the boundary points instead of the corners.
    const CraftBlueprintDef thin = from_text(R"({"collider": {"type": "circle", "radius": 1.0}, "local_bounds": [0, 0, 0, 0]})");
    // The circle spans 2 * 0.16 = 0.32, and bounds of zero size put the loose threshold at its
    // lower limit of 0.026.
    EXPECT_NEAR(thin.transformed_local_bounds({0.5f, 0.5f}, 1.0, 0.0, 0.16).size.x, 0.32 + 2 * 0.026 * 0.16 * 4 / 3, 1e-5);
}

// Points are held as floats, and 0.045 widened from float to double is no longer equal to 0.045.
// to_dictionary has to give back the short decimal, or the comparisons with the literals below
// would fail.
TEST(CraftBlueprintEntry, DictionaryFormReadsBackUnchanged) {
    const CraftBlueprintDef def = from_text(R"({
        "id": 3, "name": "水滴", "overlay_texture": "o.png", "product_texture": "p.png", "min_scale": 0.6,
        "max_scale": 1.1, "default_scale": 0.8, "workmanship_coeff": 2.0, "unity_sampled_point_count": 2,
        "sampled_points": [[0.045, -0.09], [0.1, 0.2]],
        "collider": {"type": "polygon", "paths": [[[0, 0], [1, 0], [0, 1]]]}, "local_bounds": [-0.55, -0.8, 0.55, 0.95]})");
    const Json once = def.to_dictionary();
    EXPECT_EQ(CraftBlueprintDef::from_dictionary(once).to_dictionary(), once);
    EXPECT_EQ(once["sampled_points"][0], Json::array({0.045, -0.09}));
    EXPECT_EQ(once["local_bounds"], Json::array({-0.55, -0.8, 0.55, 0.95}));
}

// Texture paths such as art/dot.png resolve inside the temporary folder of scope, which holds no
// catalogue.
class CraftBlueprintImages : public ::testing::Test {
protected:
    // A negative ox means no extra pixel; otherwise (ox, oy) becomes opaque white. A failed assert
    // here leaves only this helper, and the calling test goes on.
    void write_overlay(const std::string& name, int64_t w, int64_t h, eng::Rgba8 fill, int64_t ox = -1, int64_t oy = -1) {
        eng::Image image(w, h, eng::PixelFormat::RGBA8);
        image.fill(fill);
        if (ox >= 0) image.set_pixel(ox, oy, {255, 255, 255, 255});
        ASSERT_TRUE(eng::FileSystem::make_dirs(scope.dir().file("art")));
        ASSERT_TRUE(eng::PngCodec::write_file(scope.dir().file("art/" + name), image));
    }
    craft_testing::CatalogueScope scope{""};
};

TEST_F(CraftBlueprintImages, AlphaRegionHoldsTheVisiblePixelsOrTheWholeImage) {
    write_overlay("clear.png", 20, 10, {0, 0, 0, 7});
    write_overlay("dot.png", 20, 10, {0, 0, 0, 0}, 6, 3);
    EXPECT_EQ(from_text(R"({"overlay_texture": "art/clear.png"})").overlay_alpha_region(), eng::Rect2f(0, 0, 20, 10));
    EXPECT_EQ(from_text(R"({"overlay_texture": "art/dot.png"})").overlay_alpha_region(), eng::Rect2f(6, 3, 1, 1));
    EXPECT_EQ(from_text(R"({"overlay_texture": "art/none.png"})").overlay_alpha_region(), eng::Rect2f());
}

// Without samples, loose containment reads the overlay before the collider, and strict containment
// the collider first. The point (-0.4, 0.3) is 0.5 from the centre of the 0.1 circle, so the two
// modes disagree on it.
TEST_F(CraftBlueprintImages, OverlayDecidesContainmentOfABlueprintWithoutSamples) {
    // Opaque but for the top right quarter, stretched over the unit bounds (image rows run downward).
    eng::Image image(20, 20, eng::PixelFormat::RGBA8);
    image.fill({9, 9, 9, 200});
    for (int64_t y = 0; y < 10; ++y)
        for (int64_t x = 10; x < 20; ++x) image.set_pixel(x, y, {0, 0, 0, 0});
    ASSERT_TRUE(eng::FileSystem::make_dirs(scope.dir().file("art")));
    ASSERT_TRUE(eng::PngCodec::write_file(scope.dir().file("art/half.png"), image));
    const CraftBlueprintDef def =
        from_text(R"({"overlay_texture": "art/half.png", "collider": {"type": "circle", "radius": 0.1}})");
    // Local y 0.3 falls in image row (0.5 - 0.3) * 20 = 4. There x -0.4 gives column 2, which is
    // opaque, and x 0.4 gives column 18, which is transparent.
    EXPECT_TRUE(def.contains_local_point({-0.4f, 0.3f}));
    EXPECT_TRUE(def.contains_local_point({0.4f, -0.3f}));
    EXPECT_FALSE(def.contains_local_point({0.4f, 0.3f}));  // transparent there; the small circle answers
    EXPECT_FALSE(def.contains_local_point({0.6f, -0.3f}));  // outside the bounds
    EXPECT_FALSE(def.contains_local_point({-0.4f, 0.3f}, true));  // strict: the circle comes first
}

// No file art/product.png is written, so the product texture and its mask both fall back to the
// finished texture.
TEST_F(CraftBlueprintImages, TexturesFallBackAndAFailedLoadIsTriedAgain) {
    write_overlay("finished.png", 4, 4, {1, 2, 3, 255});
    const CraftBlueprintDef def = from_text(
        R"({"finished_texture": "art/finished.png", "product_texture": "art/product.png",
            "product_mask_texture": "art/product.png", "overlay_texture": "art/later.png"})");
    EXPECT_EQ(def.product_texture(), def.finished_texture());
    EXPECT_EQ(def.product_mask_texture(), def.finished_texture());
    EXPECT_EQ(def.product_light_texture(), nullptr);
    EXPECT_EQ(def.overlay_texture(), nullptr);
    // The same definition has already failed to load this file. A remembered failure would keep
    // the overlay null after the file appears.
    write_overlay("later.png", 3, 3, {0, 0, 0, 255});
    ASSERT_NE(def.overlay_texture(), nullptr);
    EXPECT_EQ(def.overlay_texture()->width(), 3);
}

}  // namespace
