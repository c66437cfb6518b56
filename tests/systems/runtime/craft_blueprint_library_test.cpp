/*
 * Checks how the blueprint catalogue is loaded, looked up and used for placing moulds. The library
 * is static: it reads its file when first asked after a reset and keeps the result, so a test must
 * set the resource root and reset the cache before its first query. The two scale factors live
 * longer than the catalogue and carry over from one load to the next. Some tests write their own
 * small catalogue, while others load the shipped file to check its data against the game's tables
 * and geometry.
 */
#include "systems/runtime/craft_blueprint_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/craft_test_support.h"
#include "data/stone_data.h"
#include "support/test_support.h"
#include "systems/runtime/game_config.h"

namespace {

using craft_testing::CatalogueScope;
using eng::Json;
using lm::CraftBlueprintLibrary;

// An entry needs no more than an id and a name to be accepted; the tests on order and lookup rely
// on that.
Json entry(int64_t id, const std::string& name) { return Json{{"id", id}, {"name", name}}; }

TEST(CraftBlueprintLibrary, MissingOrBrokenFileGivesAnEmptyCatalogueAndKeepsTheFactors) {
    testing_support::LogCapture log;
    {
        CatalogueScope scope("");
        EXPECT_EQ(CraftBlueprintLibrary::blueprint_count(), 0);
        EXPECT_EQ(CraftBlueprintLibrary::get_blueprint(0), nullptr);
        EXPECT_DOUBLE_EQ(CraftBlueprintLibrary::world_to_uv(), 0.16);
        // The cell size in UV is the world size times the world-to-UV factor: 0.1 * 0.16 = 0.016.
        EXPECT_NEAR(CraftBlueprintLibrary::shape_block_uv_size(), 0.016, 1e-12);
        EXPECT_TRUE(log.contains("[CraftBlueprintLibrary] Missing config: " +
                                 scope.dir().file("config/craft_blueprints.json")));
        // Several queries have run by now, yet there is one warning: a failed load is remembered
        // until the next reset.
        EXPECT_EQ(log.count(eng::LogLevel::WARNING), 1);  // not retried
    }
    // Without this, lines from the block above would still count in the checks below.
    log.clear();
    // Three ways to be invalid: cut-off JSON, valid JSON whose top level is an array, and blank
    // text. They share one message.
    for (const char* text : {"{\"blueprints\": [", "[1, 2]", " "}) {
        CatalogueScope scope(text);
        EXPECT_TRUE(CraftBlueprintLibrary::all_blueprints().empty()) << text;
        EXPECT_TRUE(log.contains("[CraftBlueprintLibrary] Invalid JSON config: ")) << text;
    }
}

TEST(CraftBlueprintLibrary, ShippedCatalogueHoldsTheSixJewelryTypesInIdOrder) {
    CatalogueScope unused("");
    // The root is moved to the source tree after the scope has been set up, since the scope brings
    // its own folder. The reset then makes the next query read the shipped file.
    eng::FileSystem::set_resource_root(testing_support::source_dir());
    CraftBlueprintLibrary::reset_cache();
    testing_support::LogCapture log;
    const auto& all = CraftBlueprintLibrary::all_blueprints();
    ASSERT_EQ(all.size(), 6u);
    for (size_t i = 0; i < all.size(); ++i) {
        // The id doubles as the index into the name and fee tables, so a new mould must be added
        // to the file and to both tables at the same position.
        EXPECT_EQ(all[i]->id, static_cast<int64_t>(i));
        EXPECT_EQ(all[i]->display_name, lm::GameConfig::JEWELRY_NAMES[i]);
        EXPECT_DOUBLE_EQ(all[i]->workmanship_coeff, lm::GameConfig::WORKMANSHIP_FEES[i]);
        // The count stored in the file must match the number of points read, which would reveal
        // dropped or malformed points.
        EXPECT_EQ(all[i]->unity_sampled_point_count, static_cast<int64_t>(all[i]->sampled_points.size()));
        // Strict on both sides: the default must leave room to shrink and to grow.
        EXPECT_LT(all[i]->min_scale, all[i]->default_scale);
        EXPECT_LT(all[i]->default_scale, all[i]->max_scale);
    }
    EXPECT_EQ(CraftBlueprintLibrary::get_blueprint(2)->display_name, "无事牌");
    // Ids outside the range go to the nearest end: -3 gives the first blueprint and 9 gives the
    // last, id 5.
    EXPECT_EQ(CraftBlueprintLibrary::get_blueprint(-3)->id, 0);
    EXPECT_EQ(CraftBlueprintLibrary::get_blueprint(9)->id, 5);
    EXPECT_DOUBLE_EQ(CraftBlueprintLibrary::world_to_uv(), 0.16);
    EXPECT_EQ(log.count(eng::LogLevel::WARNING), 0);
}

// The region value weighs every cell the same, so a cell the outline covers must hold samples at any
// placement; and every sample must lie inside the outline.
TEST(CraftBlueprintLibrary, ShippedSamplesCoverEveryValueCellInsideTheOutline) {
    CatalogueScope unused("");
    eng::FileSystem::set_resource_root(testing_support::source_dir());
    CraftBlueprintLibrary::reset_cache();
    const double cell = CraftBlueprintLibrary::shape_block_uv_size();
    const double w2uv = CraftBlueprintLibrary::world_to_uv();
    const eng::Vec2f at(0.5f, 0.5f);
    for (const auto& bp : CraftBlueprintLibrary::all_blueprints()) {
        for (const auto& sample : bp->sampled_points) EXPECT_TRUE(bp->contains_local_point(sample, true)) << bp->id;
        // The smallest scale packs samples most densely and the largest spreads them furthest, so
        // the largest is the harder case for coverage.
        for (double scale : {bp->min_scale, bp->max_scale}) {
            for (double rotation : {0.0, M_PI / 4, M_PI / 2}) {
                const eng::Rect2f r = bp->transformed_bounds(at, scale, rotation, w2uv);
                const auto samples = bp->transformed_sample_points(at, scale, rotation, w2uv);
                // Rounded up so that a partial column or row at the far edge still gets a cell:
                // bounds 0.05 wide with cells of 0.016 give 3.125, hence 4 columns.
                const int64_t nx = int64_t(std::ceil(r.size.x / cell)), ny = int64_t(std::ceil(r.size.y / cell));
                std::vector<int> counts(size_t(nx * ny), 0);
                for (const auto& s : samples) {
                    // Cells are counted from the corner of the transformed bounds, so the grid
                    // moves with the shape and is rebuilt for each rotation.
                    const int64_t gx = int64_t(std::floor((s.x - r.position.x) / cell));
                    const int64_t gy = int64_t(std::floor((s.y - r.position.y) / cell));
                    // A sample on the far edge can land one past the last cell when the width is
                    // an exact multiple of the cell size, and rounding can push one just below
                    // zero. Such samples are left out so they can't index outside the array.
                    if (gx >= 0 && gy >= 0 && gx < nx && gy < ny) ++counts[size_t(gy * nx + gx)];
                }
                int missing = 0;
                for (int64_t gy = 0; gy < ny; ++gy) {
                    for (int64_t gx = 0; gx < nx; ++gx) {
                        // Cells wholly inside the outline: all four corners inside the collider.
                        bool inside = true;
                        for (double fx : {0.0, 1.0})
                            for (double fy : {0.0, 1.0})
                                inside = inside && bp->contains_uv({float(r.position.x + (gx + fx) * cell),
                                                                    float(r.position.y + (gy + fy) * cell)},
                                                                   at, scale, rotation, w2uv, true);
                        // Cells the outline merely crosses are not judged, because they may
                        // rightly hold no sample.
                        if (inside && counts[size_t(gy * nx + gx)] == 0) ++missing;
                    }
                }
                EXPECT_EQ(missing, 0) << bp->display_name << " scale " << scale << " rotation " << rotation;
            }
        }
    }
}

TEST(CraftBlueprintLibrary, EntriesAreSortedAndARepeatedIdKeepsTheFirst) {
    testing_support::LogCapture log;
    // The number and the string are passed over without a warning: the single warning counted
    // below belongs to the second id 0, whose name "again" must not replace "a".
    CatalogueScope scope(craft_testing::catalogue_with(
        Json::array({entry(2, "c"), entry(0, "a"), 7, entry(1, "b"), entry(0, "again"), "x"})));
    const auto& all = CraftBlueprintLibrary::all_blueprints();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->display_name, "a");
    EXPECT_EQ(all[1]->display_name, "b");
    EXPECT_EQ(all[2]->display_name, "c");
    EXPECT_TRUE(log.contains("[CraftBlueprintLibrary] Duplicate blueprint id 0"));
    EXPECT_EQ(log.count(eng::LogLevel::WARNING), 1);
}

TEST(CraftBlueprintLibrary, GappedIdsWarnAndStillAnswerEachBlueprintByItsOwnId) {
    testing_support::LogCapture log;
    // Ids 0, 2, 3 sit at positions 0, 1, 2, so from id 2 on, id and position disagree.
    CatalogueScope scope(craft_testing::catalogue_with(Json::array({entry(0, "a"), entry(2, "c"), entry(3, "d")})));
    EXPECT_EQ(CraftBlueprintLibrary::blueprint_count(), 3);
    EXPECT_TRUE(log.contains("are not 0..2 without gaps"));
    struct Case {
        int64_t asked;
        std::string name;
    };
    // An exact id wins over a position: 2 gives "c" although position 2 holds "d". An id nobody
    // has falls back to the position, so 1 gives "c", and numbers beyond either end are clamped.
    for (const Case& c : {Case{0, "a"}, Case{1, "c"}, Case{2, "c"}, Case{3, "d"}, Case{-1, "a"}, Case{40, "d"}}) {
        const auto bp = CraftBlueprintLibrary::get_blueprint(c.asked);
        ASSERT_NE(bp, nullptr);
        // Compares pointers and not just names, so a stored id must lead back to the very same
        // object.
        EXPECT_EQ(bp->display_name, c.name) << c.asked;
        // Asking again with the id a mould records gives the same blueprint.
        EXPECT_EQ(CraftBlueprintLibrary::get_blueprint(bp->id), bp) << c.asked;
    }
}

TEST(CraftBlueprintLibrary, FactorsAreReadAndSurviveAReset) {
    testing_support::LogCapture log;
    {
        CatalogueScope scope(R"({"unity_world_to_uv": 0.2, "shape_block_world_size": 0.05, "blueprints": []})");
        EXPECT_DOUBLE_EQ(CraftBlueprintLibrary::world_to_uv(), 0.2);
        // 0.2 * 0.05 = 0.01.
        EXPECT_NEAR(CraftBlueprintLibrary::shape_block_uv_size(), 0.01, 1e-12);
        // The reset drops the catalogue but not the factors. The file written next holds a
        // negative number and a string; both are refused with a warning each, so the earlier 0.2
        // and 0.01 remain.
        CraftBlueprintLibrary::reset_cache();
        scope.dir().write("config/craft_blueprints.json", R"({"unity_world_to_uv": -1, "shape_block_world_size": "big"})");
        EXPECT_DOUBLE_EQ(CraftBlueprintLibrary::world_to_uv(), 0.2);
        EXPECT_NEAR(CraftBlueprintLibrary::shape_block_uv_size(), 0.01, 1e-12);
        EXPECT_EQ(log.count(eng::LogLevel::WARNING), 2);
    }
    // The factors outlive the scope above, so the usual values are loaded again here; otherwise
    // later tests in this process would start from 0.2 and 0.05.
    CatalogueScope restore(R"({"unity_world_to_uv": 0.16, "shape_block_world_size": 0.1})");
    EXPECT_DOUBLE_EQ(CraftBlueprintLibrary::world_to_uv(), 0.16);
}

}  // namespace

namespace {

// Mould sizes set how many pieces a stone yields: a generated-size stone (outline radius 0.92) takes two
// or three of each kind through the automatic placement, and the full evaluation agrees with it.
TEST(CraftBlueprintLibrary, ATypicalOpenedStoneTakesTwoOrThreeOfEachShippedMould) {
    const auto shipped = eng::FileSystem::read_file(testing_support::source_dir() + "/config/craft_blueprints.json");
    ASSERT_TRUE(shipped.has_value());
    // The shipped text is copied into a scope of its own instead of pointing the root at the
    // source tree, which keeps the shipped silhouettes out of reach.
    CatalogueScope catalogue(*shipped);  // and no silhouettes: the stone keeps its elliptic outline
    for (const auto& bp : CraftBlueprintLibrary::all_blueprints()) {
        lm::StoneData stone = craft_testing::opened_stone(0.92);
        stone.add_craft_shape(bp->id);
        // The limit of 6 merely ends the loop if placement keeps succeeding. It sits above the
        // permitted 3 so that too many pieces show up as a failure instead of being cut off.
        while (stone.craft_shapes.size() < 6) {
            // An empty answer means no free spot was found for this mould, which is the normal way
            // out.
            const auto placement = stone.auto_craft_position(bp->id);
            if (!placement) break;
            stone.add_craft_shape(bp->id, *placement);
        }
        EXPECT_GE(stone.craft_shapes.size(), 2u) << bp->display_name;
        EXPECT_LE(stone.craft_shapes.size(), 3u) << bp->display_name;
        // Placement and validation are separate calculations; this asks the full check to accept
        // every spot the automatic search chose.
        EXPECT_TRUE(stone.all_craft_shapes_valid()) << bp->display_name;
    }
}

}  // namespace
