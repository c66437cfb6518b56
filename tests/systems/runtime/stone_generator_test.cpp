/*
 * Checks stone generation from seed to finished stone: outline, name, layers, block contents,
 * value and price. The blocking and the budgeted asynchronous generator must agree on the whole
 * stone, so many tests need just the blocking one. Placement and block contents depend on which
 * baked files the resource root holds, so tests switch that root for a scope and compare results
 * with silhouettes, with coverage masks, or with neither. Some tests skip the generator: they fill
 * a bare stone by hand, build its block stats and then calculate its values, in that order,
 * because the values are summed from the blocks.
 */
#include "systems/runtime/stone_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "support/test_support.h"
#include "systems/runtime/baked_stone_fixture.h"
#include "systems/runtime/stone_generator_test_support.h"
#include "systems/runtime/stone_mask_library.h"
#include "systems/runtime/stone_variant_mask_library.h"
#include "systems/runtime/stone_variant_seeds.h"

namespace {

using lm::StoneData;
using lm::StoneGenerator;
using lm::StoneLayerData;
using lm::StoneValueTuning;
using lm::StoneVariantMaskLibrary;
using lm::testing_generator::drive_to_end;
using lm::testing_generator::expect_same_stone;
using lm::testing_generator::RunningLoop;
using testing_support::TempDir;
using Layer = StoneLayerData;

// Includes a negative seed and one at the top of the unsigned 32-bit range. 31, 63 and 4294967295
// agree modulo 32, so these three share variant 31 while the rest of the stone differs.
const std::vector<int64_t> SEEDS = {1, 230521, 4294967295LL, -17, 987654321, 31, 63};

// Presence chances of 1 make the three layer groups appear on a stone, so checks on bands and
// cracks do not pass merely because a seed drew none.
StoneValueTuning rich_tuning() {
    StoneValueTuning t = StoneValueTuning::default_tuning();
    t.seed_water_presence_chance = 1.0;
    t.color_band_presence_chance = 1.0;
    t.crack_presence_chance = 1.0;
    return t;
}

// A stone for the block pass tests: variant and outline of its seed, no layers yet.
StoneData bare_stone(int64_t seed) {
    StoneData stone;
    stone.seed = seed;
    stone.variant_index = lm::StoneVariantSeeds::variant_index_for_seed(seed);
    // Needs variant_index from the line above; the outline depends on the variant alone, not on
    // the full seed.
    stone.outline_radii = StoneGenerator::outline_radii_for_variant(stone.variant_index);
    return stone;
}

// A small crack as six points in a level row, from 0.06 left of the given spot to 0.06 right of
// it. The z of a value point is its reach: 0.03 against a step of 0.024, so neighbouring points
// overlap and leave no gap along the row.
Layer crack_layer(eng::Vec2f at, int64_t stamp) {
    Layer l;
    l.layout_type = Layer::LayoutType::CRACK;
    l.stamp_id = stamp;
    l.crack_size = Layer::CrackSize::SMALL;
    l.position_uv = at;
    for (int i = 0; i < 6; ++i) l.value_points.push_back(eng::Vec3f{at.x - 0.06f + 0.024f * i, at.y, 0.03f});
    return l;
}

// ---- Both twins ---------------------------------------------------------------------------------

// Which baked data a test runs on: the shipped set (silhouettes, coverage masks and crack polylines),
// nothing at all, or a small set of coverage masks and crack polylines (round jade sprites) without
// silhouettes.
enum class Baked { SHIPPED, NOTHING, MASKS };

// Holds the chosen baked set in place for as long as the object lives, so it has to be created
// before the first generator call of a test.
class BakedData {
public:
    explicit BakedData(Baked kind) {
        // No scope is made here, so the resource root stays as it was and the shipped files are
        // found.
        if (kind == Baked::SHIPPED) return;
        if (kind == Baked::MASKS) write_mask_set(_dir.path());
        _scope = std::make_unique<lm::testing_fixture::ResourceRootScope>(_dir.path());
    }

private:
    // Writes 4 families of 8 sprites and 6 crack polylines, but no silhouettes. Tests then reach
    // the mixed case where block contents come from masks while the stone's shape comes from its
    // outline.
    static void write_mask_set(const std::string& root) {
        using lm::testing_fixture::Pixel;
        for (const char* family : {"BoLi", "Nuo", "Dou", "Se"}) {
            for (int i = 0; i < 8; ++i) {
                const std::string name = std::string(lm::StoneMaskLibrary::MATRIX_DIR) + "/" + family + "_0" +
                                         std::to_string(i) + "_128.png";
                lm::testing_fixture::write_png(root, name, 128, 128, [i](int64_t x, int64_t y) {
                    const double dx = (x - 64.0) / 64.0;
                    const double dy = (y - 64.0) / 64.0;
                    // Distance from the sprite's centre, 1.0 at the middle of an edge. The opaque
                    // disc grows with the sprite index, from 0.3 for sprite 0 to 0.65 for sprite
                    // 7, so a wrong sprite choice changes the coverage. Outside it alpha fades to
                    // nothing at 0.9: at distance 0.5 sprite 0 has 255 * 0.4 = 102, sprite 5 still
                    // 255.
                    const double d = std::sqrt(dx * dx + dy * dy);
                    const uint8_t a = d < 0.3 + 0.05 * i ? 255 : (d < 0.9 ? static_cast<uint8_t>(255 * (0.9 - d)) : 0);
                    return Pixel{255, 255, 255, a};
                });
            }
        }
        // The same polyline is copied under six names, so a crack's sprite index does not change
        // its line in this set.
        for (int i = 0; i < 6; ++i) {
            lm::testing_fixture::copy_fixture(root, "Lie_00.json",
                                              std::string(lm::StoneMaskLibrary::CRACK_DIR) + "/Lie_0" +
                                                  std::to_string(i) + ".json");
        }
    }

    // Declared before _scope and therefore destroyed after it: the folder object outlives the
    // scope that points at it.
    TempDir _dir;
    std::unique_ptr<lm::testing_fixture::ResourceRootScope> _scope;
};

class StoneTwins : public ::testing::TestWithParam<Baked> {};

// The budget may move the points where the task pauses, but not the order or number of random
// draws. A stage that drew differently after a pause would show up as a different stone.
TEST_P(StoneTwins, SameInputsGiveTheSameStoneFromEitherTwinWithAnyBudget) {
    const BakedData baked(GetParam());
    // These two make sure the wanted set is really in force; otherwise the three runs could
    // silently test the same data. The masks set has coverage files but no silhouettes, so the two
    // answers differ there.
    EXPECT_EQ(StoneVariantMaskLibrary::has_baked_assets(), GetParam() == Baked::SHIPPED);
    EXPECT_EQ(lm::StoneMaskLibrary::has_baked_assets(), GetParam() != Baked::NOTHING);
    const StoneValueTuning tuning = rich_tuning();
    RunningLoop loop;
    for (int64_t seed : {SEEDS[0], SEEDS[1], SEEDS[3]}) {
        const StoneData sync = StoneGenerator::generate_stone(seed, 2, &tuning);
        for (int64_t budget : {0, 1, 8}) {
            eng::Task<StoneData> task = StoneGenerator::generate_stone_async(seed, 2, &tuning, budget);
            drive_to_end(task);
            ASSERT_TRUE(task.done());
            expect_same_stone(sync, task.result());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachBakedSet, StoneTwins, ::testing::Values(Baked::SHIPPED, Baked::NOTHING, Baked::MASKS),
                         [](const ::testing::TestParamInfo<Baked>& info) {
                             switch (info.param) {
                                 case Baked::SHIPPED: return std::string("Shipped");
                                 case Baked::NOTHING: return std::string("Nothing");
                                 case Baked::MASKS: return std::string("Masks");
                             }
                             // Reached only for a value outside the enum, as the cases above all
                             // return; without it the lambda could end without a result.
                             return std::string("Unknown");
                         });

TEST(StoneGeneration, SpentBudgetYieldsInsideOneStone) {
    RunningLoop loop;
    lm::testing_generator::SteppingClock clock(50);  // a 1 ms budget lasts 20 budget tests
    const StoneValueTuning tuning = rich_tuning();
    eng::Task<StoneData> task = StoneGenerator::generate_stone_async(5, 0, &tuning, 1);
    // The budget must already run out within the first stretch of work, before any frame has run.
    EXPECT_FALSE(task.done());
    int64_t frames = 0;
    int64_t longest = 0;
    // The frame limit keeps a task that never finishes from hanging the run; the assertion after
    // the loop then reports it.
    while (!task.done() && frames < 100000) {
        const int64_t start = clock.now();
        eng::Scheduler::main().run_frame(1.0 / 60.0);
        longest = std::max(longest, clock.now() - start);
        ++frames;
    }
    ASSERT_TRUE(task.done());
    EXPECT_GT(frames, 50);
    // A frame stops at the first budget test past 1 ms; a stage that starts its own clock within the
    // frame (the block pass and its stages do) may add up to one more budget.
    EXPECT_LE(longest, 2 * 1000 + 10 * 50);
    expect_same_stone(StoneGenerator::generate_stone(5, 0, &tuning), task.result());
}

// ---- Outline, name and variant ------------------------------------------------------------------

TEST(StoneGeneration, SeedsAgreeingModulo32ShareVariantAndOutline) {
    const StoneData a = StoneGenerator::generate_stone(7);
    // Seed 32039, which is 1001 full turns of 32 away from 7.
    const StoneData b = StoneGenerator::generate_stone(7 + 32 * 1001);
    const StoneData negative = StoneGenerator::generate_stone(-25);  // -25 mod 32 = 7
    EXPECT_EQ(a.variant_index, 7);
    EXPECT_EQ(b.variant_index, 7);
    EXPECT_EQ(negative.variant_index, 7);
    EXPECT_EQ(a.outline_radii, b.outline_radii);
    EXPECT_EQ(a.outline_radii, negative.outline_radii);
    // Seed 8 falls on variant 8. Without this check an outline that was the same for all variants
    // would pass the comparisons above.
    EXPECT_NE(a.outline_radii, StoneGenerator::generate_stone(8).outline_radii);
    for (int64_t v = 0; v < 32; ++v) {
        const std::vector<double> radii = StoneGenerator::outline_radii_for_variant(v);
        ASSERT_EQ(radii.size(), 192u);
        for (double r : radii) {
            EXPECT_GE(r, 0.6);
            EXPECT_LE(r, 0.985);
        }
        // Two full turns below zero: index -64 must wrap to variant 0 and -33 to 31, not run out
        // of range.
        EXPECT_EQ(radii, StoneGenerator::outline_radii_for_variant(v - 64));
    }
}

TEST(StoneGeneration, SlotIndexChangesOnlyTheName) {
    const StoneData a = StoneGenerator::generate_stone(4242, 0);
    StoneData b = StoneGenerator::generate_stone(4242, 3);
    EXPECT_EQ(a.display_name, StoneGenerator::generate_display_name(4242, 0));
    EXPECT_EQ(b.display_name, StoneGenerator::generate_display_name(4242, 3));
    // With the name evened out, the full comparison covers everything else, so a slot that leaked
    // into another draw would be caught.
    b.display_name = a.display_name;
    expect_same_stone(a, b);
    // Slots may share a name by chance, so more than four different ones out of eight are enough.
    std::set<std::string> names;
    for (int64_t slot = 0; slot < 8; ++slot) names.insert(StoneGenerator::generate_display_name(4242, slot));
    EXPECT_GT(names.size(), 4u);
}

// The parts are joined without a separator and may differ in length, so the name is not split; it
// is compared with every combination of the three lists.
TEST(StoneGeneration, MarketNameIsOriginSkinShapeInOneWord) {
    for (int64_t seed : SEEDS) {
        const std::string name = StoneGenerator::generate_display_name(seed, 1);
        bool found = false;
        for (const auto& o : StoneGenerator::NAME_ORIGINS) {
            for (const auto& s : StoneGenerator::NAME_SKINS) {
                for (const auto& sh : StoneGenerator::NAME_SHAPES) found = found || name == o + s + sh;
            }
        }
        EXPECT_TRUE(found) << name;
    }
}

// ---- Layers ---------------------------------------------------------------------------------------

TEST(StoneGeneration, LayerShapesFollowTheirStamps) {
    // The multiplier in the loop below spreads the 120 seeds, and all groups are forced, so that
    // the rarer stamps have a chance to come up.
    const StoneValueTuning tuning = rich_tuning();
    std::set<int64_t> band_stamps;
    std::set<int64_t> crack_stamps;
    for (int64_t seed = 0; seed < 120; ++seed) {
        const StoneData stone = StoneGenerator::generate_stone(seed * 7919 + 3, 0, &tuning);
        int64_t bo = 0, nuo = 0, dou = 0, bands = 0, small = 0, big = 0;
        for (const Layer& layer : stone.layers) {
            EXPECT_EQ(layer.scale, 1.0);
            EXPECT_GE(layer.rotation, 0.0);
            EXPECT_LE(layer.rotation, 2.0 * 3.14159266);
            for (size_t i = 0; i < layer.value_points.size(); ++i) {
                const eng::Vec3f& p = layer.value_points[i];
                // Point 0 of a seed water layer is the blob's centre and must equal the layer
                // position exactly. The points after it, like all points of bands and cracks, are
                // held within 0.02 to 0.98.
                if (layer.layout_type == Layer::LayoutType::SEED_WATER && i == 0) {
                    EXPECT_EQ(p.x, layer.position_uv.x);  // the blob centre is not clamped
                    EXPECT_EQ(p.y, layer.position_uv.y);
                    continue;
                }
                EXPECT_TRUE(p.x >= 0.02f && p.x <= 0.98f && p.y >= 0.02f && p.y <= 0.98f);
            }
            switch (layer.layout_type) {
                case Layer::LayoutType::SEED_WATER:
                    EXPECT_EQ(layer.value_points.size(), 6u);
                    EXPECT_TRUE(layer.stamp_id >= 0 && layer.stamp_id <= 3);
                    EXPECT_TRUE(layer.sprite_index >= 0 && layer.sprite_index < 8);
                    bo += layer.subtype == Layer::SeedSubtype::BO;
                    nuo += layer.subtype == Layer::SeedSubtype::NUO;
                    dou += layer.subtype == Layer::SeedSubtype::DOU;
                    break;
                case Layer::LayoutType::COLOR_BAND:
                    // The stamp alone fixes the number of band points, from 7 to 11: stamp 5 gives
                    // 7 + 0, stamp 14 gives 7 + 4.
                    EXPECT_EQ(static_cast<int64_t>(layer.value_points.size()), 7 + layer.stamp_id % 5);
                    EXPECT_TRUE(layer.stamp_id >= 0 && layer.stamp_id <= 14);
                    band_stamps.insert(layer.stamp_id);
                    ++bands;
                    break;
                case Layer::LayoutType::CRACK: {
                    const bool is_small = layer.crack_size == Layer::CrackSize::SMALL;
                    const auto& s = StoneGenerator::SMALL_CRACK_STAMPS;
                    // The size and the stamp must agree in both directions: a small crack has a
                    // listed stamp, and a big crack never has one. The point count of 6 or 9
                    // follows from the same choice.
                    EXPECT_EQ(is_small, std::find(s.begin(), s.end(), layer.stamp_id) != s.end());
                    EXPECT_EQ(layer.value_points.size(), is_small ? 6u : 9u);
                    EXPECT_TRUE(layer.sprite_index >= 0 && layer.sprite_index < 6);
                    crack_stamps.insert(layer.stamp_id);
                    small += is_small;
                    big += !is_small;
                    break;
                }
            }
        }
        // The counters are stored beside the layers and the price is worked out from them, so they
        // must match a fresh tally of the layers.
        EXPECT_EQ(stone.bo_count, bo);
        EXPECT_EQ(stone.nuo_count, nuo);
        EXPECT_EQ(stone.dou_count, dou);
        EXPECT_EQ(stone.color_band_count, bands);
        EXPECT_EQ(stone.small_crack_count, small);
        EXPECT_EQ(stone.big_crack_count, big);
        // Layers come in group order: seed water, colour bands, cracks.
        EXPECT_TRUE(std::is_sorted(stone.layers.begin(), stone.layers.end(), [](const Layer& a, const Layer& b) {
            // Relies on the numeric values of LayoutType rising in that order; layers of equal
            // type may follow each other freely.
            return static_cast<int64_t>(a.layout_type) < static_cast<int64_t>(b.layout_type);
        }));
        // Colour bands share the jade centre list with the three seed water subtypes, while cracks
        // have a list of their own.
        EXPECT_EQ(stone.jade_centers.size(), static_cast<size_t>(bo + nuo + dou + bands));
        EXPECT_EQ(stone.crack_sizes.size(), static_cast<size_t>(small + big));
    }
    // Stamps 4 and 5 (11 and 7 band points), 9 (small) and 13 (big) all came up.
    for (int64_t s : {4, 5}) EXPECT_TRUE(band_stamps.count(s)) << s;
    // Proof that the checks on both crack sizes were really exercised over the seeds.
    for (int64_t s : {9, 13}) EXPECT_TRUE(crack_stamps.count(s)) << s;
}

// Chances of exactly 1 and 0 leave nothing to luck. With the lowest and highest count both 2, seed
// water gives two layers and the other groups none, even if their own counts would allow some.
TEST(StoneGeneration, PresenceChanceDecidesWhetherAGroupIsMade) {
    StoneValueTuning tuning = StoneValueTuning::default_tuning();
    tuning.seed_water_presence_chance = 1.0;
    tuning.seed_water_min_count = 2;
    tuning.seed_water_max_count = 2;
    tuning.color_band_presence_chance = 0.0;
    tuning.crack_presence_chance = 0.0;
    for (int64_t seed = 0; seed < 20; ++seed) {
        const StoneData stone = StoneGenerator::generate_stone(seed, 0, &tuning);
        EXPECT_EQ(stone.bo_count + stone.nuo_count + stone.dou_count, 2);
        EXPECT_EQ(stone.color_band_count + stone.small_crack_count + stone.big_crack_count, 0);
        EXPECT_EQ(stone.layers.size(), 2u);
    }
}

TEST(StoneGeneration, LayersSitInsideTheVariantSilhouette) {
    // Without silhouettes layers are placed by the outline instead, and the test would not be
    // about the baked masks.
    ASSERT_TRUE(StoneVariantMaskLibrary::has_baked_assets());
    const StoneValueTuning tuning = rich_tuning();
    for (int64_t seed = 0; seed < 40; ++seed) {
        const StoneData stone = StoneGenerator::generate_stone(seed, 0, &tuning);
        for (const Layer& layer : stone.layers) {
            // Holds for the layer's position. The value points around it are not tested here, so
            // no claim is made that they stay inside the silhouette.
            EXPECT_TRUE(StoneVariantMaskLibrary::is_inside_variant_mask(stone.variant_index, layer.position_uv));
        }
    }
}

TEST(StoneGeneration, VariantWhoseSilhouetteWillNotLoadPlacesLayersByItsOutline) {
    TempDir root;
    const std::string shipped = testing_support::source_dir() + "/";
    // Copies the silhouettes while the root still points elsewhere; they are read by full path
    // from the source tree. Only variant 5 gets text in place of a picture.
    for (int64_t v = 0; v < 32; ++v) {
        const std::string path = StoneVariantMaskLibrary::mask_path(v);
        if (v == 5) {
            lm::testing_fixture::write_text(root.path(), path, "not a picture");
        } else {
            const auto bytes = eng::FileSystem::read_bytes(shipped + path);
            ASSERT_TRUE(bytes.has_value());
            lm::testing_fixture::write_text(root.path(), path, std::string(bytes->begin(), bytes->end()));
        }
    }
    lm::testing_fixture::ResourceRootScope scope(root.path());
    // The set as a whole still counts as present, so the failure appears only when variant 5
    // itself is loaded. Seed 5 is the one that needs it.
    ASSERT_TRUE(StoneVariantMaskLibrary::has_baked_assets());
    const StoneValueTuning tuning = rich_tuning();
    const StoneData stone = StoneGenerator::generate_stone(5, 0, &tuning);
    const StoneData outline = bare_stone(5);
    int64_t centred = 0;
    for (const Layer& layer : stone.layers) {
        EXPECT_TRUE(outline.is_inside_mask(layer.position_uv));
        // A placement that gave up and put every layer at the middle would pass the outline check,
        // so at least one layer must lie elsewhere. 0.5 is exact in a float, which makes the
        // equality reliable.
        centred += layer.position_uv.x == 0.5f && layer.position_uv.y == 0.5f;
    }
    EXPECT_LT(centred, static_cast<int64_t>(stone.layers.size()));
    EXPECT_GT(stone.total_scratchable_pixels, 0);  // the scratch state comes from the outline too
}

TEST(StoneGeneration, CallerTuningAndMissingTuning) {
    StoneValueTuning tuning = StoneValueTuning::default_tuning();
    tuning.base_area_price = 2000.0;
    // A snapshot as text, to show that generating a stone leaves the caller's tuning untouched.
    // The stone keeps the values it was made with, seen in the 2000.0 below.
    const std::string before = tuning.to_json().dump();
    const StoneData stone = StoneGenerator::generate_stone(99, 0, &tuning);
    EXPECT_EQ(tuning.to_json().dump(), before);
    ASSERT_TRUE(stone.value_tuning.has_value());
    EXPECT_EQ(stone.value_tuning->base_area_price, 2000.0);
    // No tuning passed: the stone must still carry one, equal to the default.
    const StoneData fallback = StoneGenerator::generate_stone(99);
    EXPECT_EQ(fallback.value_tuning->to_json(), StoneValueTuning::default_tuning().to_json());
}

TEST(StoneGeneration, SupplierAdjustmentShiftsTierWeightsAndChances) {
    const StoneValueTuning base = StoneValueTuning::default_tuning();
    // Level 0 must change nothing at all, so the comparison is exact; the computed weights of
    // level 1 are compared with a small tolerance.
    const StoneValueTuning level0 = StoneGenerator::_supplier_adjusted_tuning(base, 0);
    EXPECT_EQ(level0.to_json(), base.to_json());
    const StoneValueTuning level1 = StoneGenerator::_supplier_adjusted_tuning(base, 1);
    const std::vector<double> expected = {19.5, 26.0, 25.0, 12.75, 21.25};
    ASSERT_EQ(level1.base_tier_weights.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(level1.base_tier_weights[i], expected[i], 1e-9);
    EXPECT_GT(level1.seed_water_presence_chance, base.seed_water_presence_chance);
    EXPECT_LT(level1.crack_presence_chance, base.crack_presence_chance);
    // Starts with both chances already at their limits, where ten levels of raising and lowering
    // would push them out of 0 to 1 unless they are held there.
    StoneValueTuning full = base;
    full.seed_water_presence_chance = 1.0;
    full.crack_presence_chance = 0.0;
    const StoneValueTuning high = StoneGenerator::_supplier_adjusted_tuning(full, 10);
    EXPECT_EQ(high.seed_water_presence_chance, 1.0);
    EXPECT_EQ(high.crack_presence_chance, 0.0);
}

// ---- Block contents -----------------------------------------------------------------------------

TEST(StoneBlocks, OutsideBlocksAreEmptyAndInsideBlocksCarryValue) {
    // Runs with silhouettes and then with an empty root, since the two decide differently which
    // blocks belong to the stone.
    for (bool baked : {true, false}) {
        TempDir empty;
        std::unique_ptr<lm::testing_fixture::ResourceRootScope> scope;
        if (!baked) scope = std::make_unique<lm::testing_fixture::ResourceRootScope>(empty.path());
        const StoneValueTuning tuning = rich_tuning();
        const StoneData stone = StoneGenerator::generate_stone(1234, 0, &tuning);
        const StoneData outline = bare_stone(1234);
        // 64 columns by 48 rows, stored row by row, so the block at a column and row has index row
        // * 64 + column.
        ASSERT_EQ(stone.block_stats.size(), 3072u);
        int64_t inside = 0;
        for (size_t i = 0; i < stone.block_stats.size(); ++i) {
            const lm::StoneBlockStats& b = stone.block_stats[i];
            // With silhouettes a block is inside when it has a scratchable pixel, else by its centre.
            const bool in = baked ? stone.block_total_counts[i] > 0
                                  : outline.is_inside_mask(StoneVariantMaskLibrary::block_centers()[i]);
            if (!in) {
                EXPECT_FALSE(b.has_jade_or_crack()) << i;
                EXPECT_EQ(b.revealed_value, 0.0) << i;
            } else {
                // Plain stone has a value as well: an inside block without jade must still be
                // above zero, while an outside block is exactly zero.
                EXPECT_GT(b.revealed_value, 0.0) << i;
                ++inside;
            }
        }
        // Keeps the loop from passing on a stone with hardly any inside blocks.
        EXPECT_GT(inside, 1000);
        EXPECT_GT(stone.true_value, 0.0);
    }
}

TEST(StoneBlocks, WithoutMasksEveryValuePointInReachCounts) {
    TempDir empty;
    lm::testing_fixture::ResourceRootScope scope(empty.path());
    StoneData stone = bare_stone(0);
    Layer blob;
    blob.layout_type = Layer::LayoutType::SEED_WATER;
    blob.subtype = Layer::SeedSubtype::NUO;
    // Row 24, column 32, a block next to the middle of the stone and thus inside the outline.
    const eng::Vec2f centre = StoneVariantMaskLibrary::block_centers()[24 * 64 + 32];
    // The three points lie 0, 0.001 and 0.002 from the block centre with a reach of 0.05, so this
    // one layer counts three times. Block 0 in the corner is far out of reach.
    for (int i = 0; i < 3; ++i) blob.value_points.push_back(eng::Vec3f{centre.x + 0.001f * i, centre.y, 0.05f});
    stone.layers.push_back(blob);
    const StoneValueTuning tuning = StoneValueTuning::default_tuning();
    StoneGenerator::_build_block_stats(stone, tuning);
    EXPECT_EQ(stone.block_stats[24 * 64 + 32].nuo_count, 3);
    EXPECT_EQ(stone.block_stats[0].nuo_count, 0);
}

TEST(StoneBlocks, WithMasksALayerCountsOncePerBlock) {
    TempDir root;
    lm::testing_fixture::write_probe_set(root.path());
    lm::testing_fixture::ResourceRootScope scope(root.path());
    ASSERT_TRUE(lm::StoneMaskLibrary::has_baked_assets());
    StoneData stone = bare_stone(0);
    Layer blob;
    blob.layout_type = Layer::LayoutType::SEED_WATER;
    blob.subtype = Layer::SeedSubtype::NUO;
    blob.position_uv = eng::Vec2f(0.5f, 0.5f);
    // Six points on one spot would count six times by reach. With masks the sprite's coverage
    // decides, so the block gets 1 however many points the layer has.
    for (int i = 0; i < 6; ++i) blob.value_points.push_back(eng::Vec3f{0.5f, 0.5f, 0.1f});
    stone.layers.push_back(blob);
    const StoneValueTuning tuning = StoneValueTuning::default_tuning();
    StoneGenerator::_build_block_stats(stone, tuning);
    int64_t covered = 0;
    for (const auto& b : stone.block_stats) {
        EXPECT_LE(b.nuo_count, 1);
        covered += b.nuo_count;
    }
    // The uniform NUO sprite spans UV x 0.125..0.875 and the whole height around the centre.
    EXPECT_GT(covered, 1000);
    EXPECT_EQ(stone.block_stats[24 * 64 + 32].nuo_count, 1);
    // Column 2 has its centre near x = 2.5 / 64 = 0.04, left of the sprite's edge at 0.125, so the
    // layer must not count there.
    EXPECT_EQ(stone.block_stats[24 * 64 + 2].nuo_count, 0);
}

TEST(StoneBlocks, ShippedMasksAndCrackLinesDecideEveryBlock) {
    lm::testing_fixture::ResourceRootScope scope(testing_support::source_dir());
    ASSERT_TRUE(lm::StoneMaskLibrary::has_baked_assets());
    ASSERT_TRUE(StoneVariantMaskLibrary::has_baked_assets());
    const StoneValueTuning tuning = rich_tuning();
    // Half a block in stone UV: a block is 4 by 4 pixels of the 256 by 192 mask, so 2 pixels on
    // either side of its centre.
    const eng::Vec2f half(2.0f / 256.0f, 2.0f / 192.0f);
    int64_t jade = 0, bands = 0, cracks = 0, unlike_value_points = 0;
    for (int64_t seed : {SEEDS[0], SEEDS[1], SEEDS[4], SEEDS[5]}) {
        SCOPED_TRACE(seed);
        const StoneData stone = StoneGenerator::generate_stone(seed, 0, &tuning);
        const auto record = StoneVariantMaskLibrary::data_for_variant(stone.variant_index);
        ASSERT_TRUE(record != nullptr);
        for (size_t i = 0; i < stone.block_stats.size(); ++i) {
            // Blocks outside the silhouette stay empty whatever the sprites cover, so comparing
            // them with the mask test would give false mismatches.
            if (record->inside_blocks[i] == 0) continue;
            const eng::Vec2f centre = StoneVariantMaskLibrary::block_centers()[i];
            // What the coverage and crack-line tests of every layer say about this block...
            lm::StoneBlockStats expected;
            lm::StoneMaskLibrary::classify_block_center(stone, centre, half, expected, tuning);
            const lm::StoneBlockStats& b = stone.block_stats[i];
            EXPECT_EQ(b.bo_count, expected.bo_count) << i;
            EXPECT_EQ(b.nuo_count, expected.nuo_count) << i;
            EXPECT_EQ(b.dou_count, expected.dou_count) << i;
            EXPECT_EQ(b.color_band_count, expected.color_band_count) << i;
            // Crack references follow the crack-line test: every block it hits holds the layer's
            // references, and the stroke walk adds at most blocks right beside those (it measures the
            // stroke's width in stone UV, the block test in the sprite's own UV).
            for (size_t li = 0; li < stone.layers.size(); ++li) {
                const Layer& layer = stone.layers[li];
                if (!layer.is_crack()) continue;
                const auto& refs = layer.crack_size == Layer::CrackSize::SMALL ? b.small_crack_refs : b.big_crack_refs;
                // A crack reference packs the layer index and the point as layer * 1000 + point,
                // so 2003 is point 3 of layer 2, and dividing by 1000 gives the layer back.
                const bool has = std::any_of(refs.begin(), refs.end(),
                                             [&](int64_t id) { return id / 1000 == static_cast<int64_t>(li); });
                const bool hit = lm::StoneMaskLibrary::crack_layer_hits_block(layer, centre, half, tuning);
                if (hit) {
                    EXPECT_TRUE(has) << "block " << i << " layer " << li;
                }
                if (has) {
                    // Three times the half size covers the block and its direct neighbours, which
                    // is how far the stroke walk may go beyond the exact test.
                    EXPECT_TRUE(lm::StoneMaskLibrary::crack_layer_hits_block(layer, centre, half * 3.0f, tuning))
                        << "block " << i << " layer " << li;
                }
                cracks += hit;
            }
            jade += b.bo_count + b.nuo_count + b.dou_count;
            bands += b.color_band_count;
            // ...and not what the value points within reach would have counted.
            int64_t in_reach = 0;
            for (const Layer& layer : stone.layers) {
                // Cracks are kept as references, not in the four counters compared below, so their
                // points are left out of the sum.
                if (layer.is_crack()) continue;
                for (const auto& p : layer.value_points) {
                    in_reach += std::hypot(p.x - centre.x, p.y - centre.y) <= p.z;
                }
            }
            // Counts the blocks where the two ways disagree. If generation fell back to value
            // points, this would stay at zero and the limit below would fail.
            unlike_value_points += in_reach != b.bo_count + b.nuo_count + b.dou_count + b.color_band_count;
        }
    }
    // Lower limits on what was seen, so that the block comparisons are known to have covered jade,
    // bands and cracks and not just plain stone.
    EXPECT_GT(jade, 500);
    EXPECT_GT(bands, 100);
    EXPECT_GT(cracks, 50);
    EXPECT_GT(unlike_value_points, 500);
}

TEST(StoneBlocks, CrackPointReachedFromManyBlocksCountsOnceInTheTrueValue) {
    TempDir empty;
    lm::testing_fixture::ResourceRootScope scope(empty.path());
    StoneData stone = bare_stone(0);
    stone.layers.push_back(crack_layer(eng::Vec2f(0.5f, 0.5f), 0));
    // Set by hand because the layer was added directly; the price reads this counter and not the
    // layer list.
    stone.small_crack_count = 1;
    const StoneValueTuning tuning = StoneValueTuning::default_tuning();
    StoneGenerator::_build_block_stats(stone, tuning);
    int64_t refs = 0;
    double sum = 0.0;
    for (const auto& b : stone.block_stats) {
        refs += static_cast<int64_t>(b.small_crack_refs.size());
        sum += b.revealed_value;
    }
    // More than 24 references for six points means over four blocks per point on average, enough
    // to tell counting points from counting references.
    ASSERT_GT(refs, 6 * 4);  // every point reaches several blocks
    eng::RandomStream rng(int64_t{1});
    StoneGenerator::_calculate_values(stone, rng, tuning);
    // The penalty is taken for 6 small and 0 big crack points, each point once, though many blocks
    // refer to it. Using the reference count instead would give a penalty for more than 24.
    EXPECT_DOUBLE_EQ(stone.true_value, sum * tuning.raw_crack_penalty_for_counts(6, 0));
}

TEST(StoneBlocks, RebuildingWithReplacedLayersMatchesGeneratingThem) {
    ASSERT_TRUE(StoneVariantMaskLibrary::has_baked_assets());
    const StoneValueTuning tuning = rich_tuning();
    const StoneData original = StoneGenerator::generate_stone(77, 0, &tuning);
    // Seeds 77 and 109 both fall on variant 13, so the silhouette and the inside blocks are the
    // same and differences can come only from the layers and the tier.
    StoneData other = StoneGenerator::generate_stone(77 + 32, 0, &tuning);
    ASSERT_EQ(other.variant_index, original.variant_index);
    other.layers.clear();
    for (const Layer& layer : original.layers) other.layers.push_back(layer.duplicate_runtime());
    // The tier was drawn from the other seed, so it is carried over before the rebuild; blocks
    // would otherwise be compared across two different tiers.
    other.base_tier = original.base_tier;
    // Refreshes the arrays derived from the layers, which still describe the replaced ones;
    // jade_radii at the end checks this step.
    StoneGenerator::_build_compatibility_arrays(other);
    StoneGenerator::_build_block_stats(other, tuning);
    ASSERT_EQ(other.block_stats.size(), original.block_stats.size());
    for (size_t i = 0; i < other.block_stats.size(); ++i) {
        lm::testing_generator::expect_same_blocks(other.block_stats[i], original.block_stats[i], i);
    }
    EXPECT_EQ(other.jade_radii, original.jade_radii);
}

// ---- Values -------------------------------------------------------------------------------------

TEST(StoneValues, PriceFollowsLayerCountsAndOneDraw) {
    const StoneValueTuning tuning = StoneValueTuning::default_tuning();
    struct Case {
        int64_t bo, cracks;
        int64_t lo, hi;
    };
    // No material and three cracks collapses the draw to 0.9; one BO layer draws from 0.55..2.0; nine
    // cracks fall to the coefficient floor 0.1.
    const Case cases[] = {{0, 3, 900, 900}, {1, 0, 550, 2000}, {0, 0, 800, 1500}, {0, 9, 100, 100}};
    // With the default tuning the price is the coefficient times 1000, so 0.9 gives 900 and the
    // floor of 0.1 gives 100. A stone with neither material nor cracks draws from 0.8 to 1.5.
    for (const Case& c : cases) {
        for (int64_t seed = 0; seed < 30; ++seed) {
            StoneData stone;
            stone.bo_count = c.bo;
            stone.small_crack_count = c.cracks;
            eng::RandomStream rng(seed);
            eng::RandomStream reference(seed);
            StoneGenerator::_calculate_values(stone, rng, tuning);
            // The reference stream is moved on by one step. Equal states show that one number is
            // used up even where the range has shrunk to a single price, so whatever is drawn
            // later does not depend on the layer counts.
            reference.next_r32();
            EXPECT_EQ(rng.state(), reference.state());  // exactly one draw
            EXPECT_GE(stone.purchase_price, c.lo);
            EXPECT_LE(stone.purchase_price, c.hi);
            EXPECT_GE(stone.purchase_price, 80);
        }
    }
}

// ---- Baked silhouettes --------------------------------------------------------------------------

TEST(BakedSilhouettes, MatchTheOutlinesTheyWereCutFrom) {
    // The silhouettes are files cut from the outlines in advance, so a change to the outline code
    // without new files must be noticed here.
    ASSERT_TRUE(StoneVariantMaskLibrary::has_baked_assets());
    for (int64_t v = 0; v < 32; ++v) {
        const StoneVariantMaskLibrary::Record rec = StoneVariantMaskLibrary::data_for_variant(v);
        ASSERT_NE(rec, nullptr) << v;
        // For 0 to 31 the seed is its own variant, so this is the outline that belongs to the
        // record.
        StoneData outline = bare_stone(v);
        int64_t mismatches = 0;
        for (int64_t y = 0; y < 192; ++y) {
            for (int64_t x = 0; x < 256; ++x) {
                // Samples at pixel centres: pixel 0 is tested at 0.5 / 256, not at 0. Sampling at
                // the corners would shift the shape by half a pixel and give mismatches along the
                // edge.
                const eng::Vec2f uv(static_cast<float>((x + 0.5) / 256.0), static_cast<float>((y + 0.5) / 192.0));
                const bool inside = outline.is_inside_mask(uv);
                // Only 255 counts as scratchable, and not one of the 49152 pixels may differ.
                mismatches += inside != (rec->scratchable_mask[static_cast<size_t>(y * 256 + x)] == 255);
            }
        }
        EXPECT_EQ(mismatches, 0) << "variant " << v;
        // At least a third of the picture, 16384 pixels, must be exceeded, so two equally empty
        // shapes cannot pass as a match.
        EXPECT_GT(rec->total_scratchable_pixels, 256 * 192 / 3) << "variant " << v;
    }
}

}  // namespace
