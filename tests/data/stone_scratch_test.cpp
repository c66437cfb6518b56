/*
 * Drives the scratching of a stone from single stamps up to full opening and checks the
 * bookkeeping after each kind of step. A stamp opens pixels under a round brush; those pixels
 * raise block counts, move blocks from state 0 through 1 to 2, reveal cracks and raise
 * opened_ratio, and reaching the automatic ratio opens the rest as force_open does.
 * scratch_invariants_hold compares the state as a whole, while the tests look at the stamp result
 * and single fields. The three suites are aliases of one fixture and cover stamping, outline and
 * grid setup, and bad input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

#include "data/stone_data.h"
#include "data/stone_test_support.h"

namespace {

using lm::StoneData;
using lm::StoneLayerData;
using stone_testing::block_centre;
using stone_testing::crack_layer;
using stone_testing::make_round_stone;
using stone_testing::pixel_centre;
using stone_testing::restrict_scratchable;
using stone_testing::scratch_invariants_hold;

using ScratchStamp = stone_testing::StoneTest;
using ScratchSetup = stone_testing::StoneTest;
using ScratchBadInput = stone_testing::StoneTest;

// The radius is in UV units, about 9 pixel columns to each side: 0.035 x 256 = 8.96.
constexpr double BRUSH = 0.035;

// A stone with seed water in a patch, a big crack whose points are shared by neighbouring blocks and a
// small crack, scratched row by row with the default brush until it opens by itself.
TEST_F(ScratchStamp, RowByRowToAutomaticOpenKeepsEveryInvariant) {
    StoneData stone = make_round_stone(0.9, 0.5);
    stone.layers.push_back(StoneLayerData{});  // seed water, layer 0
    // Crack references are layer index * 1000 + point index. This is layer 1, so its two points
    // are 1000 and 1001, and the small crack in layer 2 is 2000. Inserting a layer before these
    // would shift the references used below.
    stone.layers.push_back(crack_layer(StoneLayerData::CrackSize::BIG, {{0.3f, 0.5f, 0.01f}, {0.35f, 0.5f, 0.01f}}));
    stone.layers.push_back(crack_layer(StoneLayerData::CrackSize::SMALL, {{0.7f, 0.4f, 0.01f}}));
    for (int64_t by = 20; by < 28; ++by) {
        for (int64_t bx = 28; bx < 36; ++bx) {
            auto& b = stone.block_stats[by * 64 + bx];
            b.bo_count = 1;
            b.revealed_value = 3.0;
        }
    }
    // Six neighbouring blocks hold the same two references, so each crack point must be counted
    // once however many of its blocks are touched.
    for (int64_t bx = 18; bx < 24; ++bx) stone.block_stats[24 * 64 + bx].big_crack_refs = {1000, 1001};
    stone.block_stats[19 * 64 + 45].small_crack_refs = {2000};
    stone.block_stats[19 * 64 + 46].small_crack_refs = {2000};

    std::vector<uint8_t> previous_state = stone.block_state;
    double previous_ratio = 0.0;
    std::vector<int64_t> previous_small, previous_big;
    int stamps = 0;
    bool saw_partial_crack_reveal = false;
    // Both steps are smaller than the brush radius, so neighbouring stamps overlap and leave no
    // gaps. The sweep stops as soon as the stone has opened by itself.
    for (double v = 0.0; v <= 1.0 && stone.opened_ratio < 1.0; v += 0.03) {
        for (double u = 0.0; u <= 1.0 && stone.opened_ratio < 1.0; u += 0.02) {
            const auto result = stone.stamp_scratch_detailed({static_cast<float>(u), static_cast<float>(v)}, BRUSH, 16);
            ++stamps;
            ASSERT_TRUE(scratch_invariants_hold(stone)) << "after stamp " << stamps;
            ASSERT_GE(stone.opened_ratio, previous_ratio);
            // A fully open block must not fall back to an earlier state.
            for (int64_t b = 0; b < stone_testing::BLOCKS; ++b)
                if (previous_state[b] == 2) {
                    ASSERT_EQ(stone.block_state[b], 2) << "block " << b;
                }
            // Discovery order is kept: earlier references stay in front.
            ASSERT_GE(stone.revealed_small_crack_refs.size(), previous_small.size());
            ASSERT_GE(stone.revealed_big_crack_refs.size(), previous_big.size());
            // std::equal reads as many entries from the new list as the old one has, so the size
            // checks above must pass first.
            ASSERT_TRUE(std::equal(previous_small.begin(), previous_small.end(), stone.revealed_small_crack_refs.begin()));
            ASSERT_TRUE(std::equal(previous_big.begin(), previous_big.end(), stone.revealed_big_crack_refs.begin()));
            ASSERT_EQ(result.opened_pixels > 0, result.changed);
            ASSERT_LE(result.sample_uvs.size(), 16u);
            ASSERT_LE(result.positive_uvs.size(), 16u);
            // Once the ratio is 1.0 the forced opening has already raised the blocks to state 2,
            // so a partly open block can only be seen before that.
            if (!result.crack_uvs.empty() && stone.opened_ratio < 1.0) {
                for (int64_t bx = 18; bx < 24; ++bx)
                    saw_partial_crack_reveal = saw_partial_crack_reveal || stone.block_state[24 * 64 + bx] == 1;
            }
            // The snapshots are renewed after the checks, so each stamp is compared with the one
            // just before it.
            previous_state = stone.block_state;
            previous_ratio = stone.opened_ratio;
            previous_small = stone.revealed_small_crack_refs;
            previous_big = stone.revealed_big_crack_refs;
        }
    }
    EXPECT_EQ(stone.opened_ratio, 1.0);
    EXPECT_TRUE(saw_partial_crack_reveal) << "cracks are found before their blocks are fully open";
    // Blocks without a scratchable pixel do not become open, not even when the whole stone opens.
    for (int64_t b = 0; b < stone_testing::BLOCKS; ++b) EXPECT_EQ(stone.block_state[b] == 2, stone.block_total_counts[b] > 0);
    EXPECT_EQ((std::set<int64_t>(stone.revealed_big_crack_refs.begin(), stone.revealed_big_crack_refs.end())),
              (std::set<int64_t>{1000, 1001}));
    EXPECT_EQ(stone.revealed_small_crack_refs, (std::vector<int64_t>{2000}));
    EXPECT_LT(static_cast<int64_t>(stone.scratch_points.size()), stamps) << "stamps that open nothing are not recorded";
}

TEST_F(ScratchStamp, StampOnClosedOrOutsidePixelsChangesNothing) {
    StoneData stone = make_round_stone();
    const eng::Vec2f corner{0.01f, 0.01f};  // outside the ellipse
    auto outside = stone.stamp_scratch_detailed(corner, BRUSH);
    EXPECT_FALSE(outside.changed);
    EXPECT_EQ(outside.opened_pixels, 0);
    // With no pixel opened there is nothing to average, so the centroid falls back to the stamp
    // point.
    EXPECT_EQ(outside.centroid_uv, corner);
    EXPECT_TRUE(stone.scratch_points.empty());

    ASSERT_TRUE(stone.stamp_scratch_detailed({0.5f, 0.5f}, BRUSH).changed);
    const int64_t opened = stone.opened_pixel_count;
    // The same pixels are already open, so the second stamp counts nothing and adds no scratch
    // point.
    auto again = stone.stamp_scratch_detailed({0.5f, 0.5f}, BRUSH);
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(again.centroid_uv, (eng::Vec2f{0.5f, 0.5f}));
    EXPECT_EQ(stone.opened_pixel_count, opened);
    EXPECT_EQ(stone.scratch_points.size(), 1u);
    EXPECT_EQ(stone.scratch_points[0], (eng::Vec3f{0.5f, 0.5f, static_cast<float>(BRUSH)}));
}

TEST_F(ScratchStamp, SampleLimitIsClampedAndKeptAsRing) {
    struct Case {
        int64_t limit;
        size_t want;
    };
    // Negative limits act like 0 and large ones are cut to 32. The brush covers several hundred
    // pixels, so the limit alone decides how many samples are kept.
    for (const Case c : {Case{0, 0}, Case{-3, 0}, Case{5, 5}, Case{100, 32}}) {
        StoneData stone = make_round_stone();
        for (int64_t by = 20; by < 29; ++by)
            for (int64_t bx = 26; bx < 38; ++bx) stone.block_stats[by * 64 + bx].bo_count = 1;  // under the brush
        auto r = stone.stamp_scratch_detailed({0.5f, 0.5f}, 0.05, c.limit);
        EXPECT_EQ(r.sample_uvs.size(), c.want) << c.limit;
        EXPECT_EQ(r.positive_uvs.size(), c.want) << c.limit;
    }

    // Five pixels p0..p4 in visiting order with room for two: the ring holds [p4, p3].
    StoneData stone = make_round_stone();
    // Sample i goes to slot i mod 2: p0 and p1 fill the ring, p2 and p3 overwrite them, and p4
    // replaces p2 in slot 0.
    restrict_scratchable(stone, {{128, 96}, {129, 96}, {130, 96}, {131, 96}, {132, 96}});
    auto r = stone.stamp_scratch_detailed(pixel_centre(130, 96), 0.02, 2);
    ASSERT_EQ(r.opened_pixels, 5);
    EXPECT_EQ(r.sample_uvs, (std::vector<eng::Vec2f>{pixel_centre(132, 96), pixel_centre(131, 96)}));
    // The centroid averages all five opened pixels, giving column 130; the two kept samples alone
    // would give 131.5.
    EXPECT_NEAR(r.centroid_uv.x, pixel_centre(130, 96).x, 1e-6);
    EXPECT_NEAR(r.centroid_uv.y, pixel_centre(130, 96).y, 1e-6);
}

TEST_F(ScratchStamp, FirstPixelOfACrackBlockRevealsItsCrackWhileTheBlockStaysPartlyOpen) {
    StoneData stone = make_round_stone();
    stone.layers.push_back(crack_layer(StoneLayerData::CrackSize::BIG, {{0.4f, 0.6f, 0.01f}, {0.45f, 0.6f, 0.01f}}));
    // Pixel (128, 96) lies in block column 128 / 4 = 32 and row 96 / 4 = 24, so the index is 24 *
    // 64 + 32 = 1568.
    const int64_t block = StoneData::block_index_for_pixel(128, 96);
    stone.block_stats[block].big_crack_refs = {1};
    stone.block_stats[block + 1].big_crack_refs = {1};  // shared by the neighbour

    // A radius of 0.001 is about a quarter of a pixel, so only the pixel whose centre is hit
    // opens. One of 16 leaves the block in state 1, yet its crack is already revealed. Reference 1
    // means layer 0, point 1, hence the UV (0.45, 0.6).
    auto one = stone.stamp_scratch_detailed(pixel_centre(128, 96), 0.001);
    EXPECT_EQ(one.opened_pixels, 1);
    EXPECT_EQ(stone.block_state[block], 1);
    EXPECT_TRUE(one.revealed_blocks.empty());
    EXPECT_EQ(one.crack_uvs, (std::vector<eng::Vec2f>{{0.45f, 0.6f}}));
    EXPECT_EQ(stone.revealed_big_crack_refs, (std::vector<int64_t>{1}));
    EXPECT_EQ(stone.revealed_big_cracks, 1);

    // The neighbour holds the same reference: touching it finds nothing new.
    auto both = stone.stamp_scratch_detailed(pixel_centre(130, 97), 0.02);
    EXPECT_TRUE(both.crack_uvs.empty());
    EXPECT_EQ(stone.revealed_big_cracks, 1);
    EXPECT_TRUE(scratch_invariants_hold(stone));
}

TEST_F(ScratchStamp, SharedReferenceOfTwoTouchedBlocksGivesOneCrackPoint) {
    StoneData stone = make_round_stone();
    stone.layers.push_back(crack_layer(StoneLayerData::CrackSize::SMALL, {{0.5f, 0.5f, 0.01f}}));
    const int64_t left = StoneData::block_index_for_pixel(127, 96);
    stone.block_stats[left].small_crack_refs = {0};
    stone.block_stats[left + 1].small_crack_refs = {0};
    // The point lies on the border between pixel columns 127 and 128, so one stamp touches both
    // blocks. The shared reference has to be filtered within the stamp as well as against earlier
    // ones.
    auto r = stone.stamp_scratch_detailed({0.5f, 0.5f}, 0.02);
    EXPECT_EQ(r.crack_uvs.size(), 1u);
    EXPECT_EQ(stone.revealed_small_crack_refs, (std::vector<int64_t>{0}));
}

TEST_F(ScratchStamp, StampReachingAutoOpenRatioOpensAllButListsOnlyItsOwnReveals) {
    StoneData stone = make_round_stone(0.9, 1.0);
    stone.layers.push_back(crack_layer(StoneLayerData::CrackSize::BIG, {{0.87f, 0.5f, 0.01f}}));
    // Block column 55 starts at pixel 220, which is where the 220 / 256 bound below comes from.
    stone.block_stats[24 * 64 + 55].big_crack_refs = {0};  // right side, never under the brush
    stone._value_tuning().auto_open_ratio = 0.3;
    const double radius = 0.15;
    lm::ScratchStampResult last;
    eng::Vec2f last_point;
    // The brush moves right until the opened share reaches 0.3 and the rest of the stone opens in
    // the same call. The last result is therefore that of the triggering stamp.
    for (double u = 0.1; stone.opened_ratio < 1.0; u += 0.01) {
        last_point = {static_cast<float>(u), 0.5f};
        last = stone.stamp_scratch_detailed(last_point, radius);
    }
    // Precondition of the crack checks: the brush ended left of the cracked block, so only the
    // forced opening can have revealed its crack.
    ASSERT_LT(last_point.x + radius, 220.0 / 256.0);
    EXPECT_EQ(stone.opened_ratio, 1.0);
    EXPECT_TRUE(scratch_invariants_hold(stone));
    EXPECT_EQ(stone.revealed_big_crack_refs, (std::vector<int64_t>{0}));
    EXPECT_TRUE(last.crack_uvs.empty()) << "the forced opening's cracks are not the stamp's";
    EXPECT_GT(stone.fully_opened_block_count, static_cast<int64_t>(last.revealed_blocks.size()));
    for (int64_t b : last.revealed_blocks) {
        const eng::Vec2f c = block_centre(b);
        // A touched block can have its centre outside the brush by at most half its diagonal,
        // about 0.013 in UV, so 0.02 leaves a little room.
        EXPECT_LT(std::hypot(c.x - last_point.x, c.y - last_point.y), radius + 0.02) << b;
    }
    EXPECT_FALSE(stone.stamp_scratch_detailed({0.5f, 0.5f}, BRUSH).changed) << "an open stone takes no more stamps";
}

TEST_F(ScratchStamp, AutoOpenRatioAtItsBounds) {
    StoneData at_zero = make_round_stone();
    at_zero._value_tuning().auto_open_ratio = 0.0;
    // With a ratio of 0 the first stamp that opens anything opens the whole stone.
    at_zero.stamp_scratch_detailed({0.5f, 0.5f}, 0.02);
    EXPECT_EQ(at_zero.opened_ratio, 1.0);
    EXPECT_TRUE(scratch_invariants_hold(at_zero));

    StoneData at_one = make_round_stone();
    at_one._value_tuning().auto_open_ratio = 1.0;
    // Columns 10 and 11 share one block and column 200 lies in another. The first stamp opens two
    // of three pixels, the second the last one.
    restrict_scratchable(at_one, {{10, 96}, {11, 96}, {200, 96}});
    at_one.stamp_scratch_detailed(pixel_centre(10, 96), 0.01);
    EXPECT_NEAR(at_one.opened_ratio, 2.0 / 3.0, 1e-12);
    at_one.stamp_scratch_detailed(pixel_centre(200, 96), 0.001);
    EXPECT_EQ(at_one.opened_ratio, 1.0);
    // A block is full when its own scratchable pixels are open, here two and one, not when 16 are.
    EXPECT_EQ(at_one.fully_opened_block_count, 2);
    EXPECT_TRUE(scratch_invariants_hold(at_one));
}

TEST_F(ScratchStamp, StoneWithoutOutlineHasNothingToScratchButForcesOpen) {
    StoneData stone;
    EXPECT_FALSE(stone.stamp_scratch_detailed({0.5f, 0.5f}, 0.1).changed);
    // Zero scratchable pixels must give a ratio of 0.0 and not the result of 0 / 0. Forcing open
    // still sets 1.0, so the stone counts as open with no block opened.
    EXPECT_EQ(stone.opened_ratio, 0.0);
    EXPECT_EQ(stone.total_scratchable_pixels, 0);
    stone.force_open();
    EXPECT_EQ(stone.opened_ratio, 1.0);
    EXPECT_EQ(stone.fully_opened_block_count, 0);
}

TEST_F(ScratchStamp, ForcedOpeningAddsEveryValueOnce) {
    StoneData stone = make_round_stone(0.9, 0.25);
    stone.layers.push_back(crack_layer(StoneLayerData::CrackSize::SMALL, {{0.5f, 0.5f, 0.01f}}));
    // Block row 32 lies below the brush, so this crack is found by the forced opening and not by
    // the stamp.
    stone.block_stats[32 * 64 + 32].small_crack_refs = {0};
    stone.stamp_scratch_detailed({0.5f, 0.5f}, 0.05);
    stone.force_open();
    const double value = stone.total_revealed_value;
    // Each block is worth 0.25, whether the stamp or force_open opened it. Adding the stamped
    // blocks again would make the sum too high.
    EXPECT_NEAR(value, 0.25 * stone.fully_opened_block_count, 1e-9);
    EXPECT_TRUE(scratch_invariants_hold(stone));
    // A second call finds no block left to open, so value and crack count must stay as they are.
    stone.force_open();
    EXPECT_EQ(stone.total_revealed_value, value);
    EXPECT_EQ(stone.revealed_small_cracks, 1);
    EXPECT_EQ(stone.scratch_points.size(), 1u) << "forcing open adds no scratch point";
}

TEST_F(ScratchStamp, GenerationCounterWrapKeepsBlockFlagsFresh) {
    StoneData stone = make_round_stone();
    stone.layers.push_back(crack_layer(StoneLayerData::CrackSize::BIG, {{0.5f, 0.5f, 0.01f}}));
    const int64_t block = StoneData::block_index_for_pixel(128, 96);
    stone.stamp_scratch_detailed(pixel_centre(128, 96), 0.001);  // generation 1: block judged crack-free
    // The record changes after the first stamp has stored its verdict for this block under
    // generation 1. If that old entry were believed after the counter restarts at 1, the new crack
    // would be missed and crack_uvs would be empty.
    stone.block_stats[block].big_crack_refs = {0};
    // This is 2^30 - 2, one step before the limit, so the next stamp triggers the restart.
    stone.set_stamp_generation_for_tests(1073741822u);
    // The counter reaches 2^30 - 1 and starts again at 1: entries of the first stamp must not count.
    auto after_wrap = stone.stamp_scratch_detailed(pixel_centre(129, 96), 0.001);
    EXPECT_EQ(after_wrap.crack_uvs.size(), 1u);
    EXPECT_EQ(stone.block_state[block], 1);
    EXPECT_TRUE(scratch_invariants_hold(stone));
}

TEST_F(ScratchSetup, OutlineFollowsInterpolatedRadii) {
    StoneData stone;
    stone.outline_radii = {1.0, 2.0, 3.0, 4.0};
    const double pi = std::numbers::pi;
    struct Case {
        double angle, want;
    };
    // Four radii stand a quarter turn apart, and angles between them are interpolated: pi / 4
    // gives (1 + 2) / 2 = 1.5. At 7 pi / 4 the last radius blends with the first, (4 + 1) / 2 =
    // 2.5, and -pi / 4 is the same direction. A full turn returns to the first radius.
    for (const Case c : {Case{0.0, 1.0}, Case{pi / 4, 1.5}, Case{pi / 2, 2.0}, Case{7 * pi / 4, 2.5},
                         Case{-pi / 4, 2.5}, Case{2 * pi, 1.0}})
        EXPECT_NEAR(stone._outline_radius_at_angle(c.angle), c.want, 1e-12) << c.angle;
    EXPECT_EQ(StoneData()._outline_radius_at_angle(1.0), 0.0);

    StoneData round = make_round_stone(1.0);
    // At scale 1.0 the outline is an ellipse with half axes 0.46 and 0.34 in UV; the probes lie
    // 0.001 to either side of it.
    EXPECT_TRUE(round._is_inside_outline({0.5f + 0.459f, 0.5f}));
    EXPECT_FALSE(round._is_inside_outline({0.5f + 0.461f, 0.5f}));
    EXPECT_TRUE(round._is_inside_outline({0.5f, 0.5f - 0.339f}));
    EXPECT_FALSE(round._is_inside_outline({0.5f, 0.5f - 0.341f}));
    EXPECT_TRUE(scratch_invariants_hold(round));
    EXPECT_EQ(round.opened_ratio, 0.0);
}

TEST_F(ScratchSetup, BlockIndexOfPixelClampsToTheGrid) {
    struct Case {
        int64_t x, y, want;
    };
    // Pixels are clamped before the division by 4. (300, -7) becomes (255, 0), block 63; (-5, 4)
    // becomes (0, 4), the first block of row 1, which is 64; and (7, 1000) lands in the last row,
    // 47.
    for (const Case c : {Case{300, -7, 63}, Case{0, 0, 0}, Case{255, 191, 3071}, Case{-5, 4, 64}, Case{7, 1000, 47 * 64 + 1}})
        EXPECT_EQ(StoneData::block_index_for_pixel(c.x, c.y), c.want) << c.x << "," << c.y;
    EXPECT_EQ(StoneData::block_count_x(), 64);
    EXPECT_EQ(StoneData::block_count_y(), 48);
}

TEST_F(ScratchBadInput, NonFiniteStampIsIgnored) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        float u, v;
        double radius;
    };
    // Converting NaN or infinity to an integer is undefined in C++, so these values must be turned
    // away before they become pixel indices. Each case gets a new stone, and the short call must
    // refuse them too.
    for (const Case c : {Case{static_cast<float>(nan), 0.5f, BRUSH}, Case{0.5f, static_cast<float>(inf), BRUSH},
                         Case{0.5f, 0.5f, nan}, Case{0.5f, 0.5f, inf}, Case{0.5f, 0.5f, -inf}}) {
        StoneData stone = make_round_stone();
        auto r = stone.stamp_scratch_detailed({c.u, c.v}, c.radius, 16);
        EXPECT_FALSE(r.changed);
        EXPECT_EQ(stone.opened_pixel_count, 0);
        EXPECT_TRUE(stone.scratch_points.empty());
        EXPECT_FALSE(stone.stamp_scratch_at({c.u, c.v}, c.radius));
    }
}

TEST_F(ScratchBadInput, ExtremeFiniteStampStaysOnTheGrid) {
    StoneData far = make_round_stone();
    // 1e30 is finite but far beyond int64_t, so checking for finite input is not enough; the range
    // has to be limited before any conversion.
    EXPECT_FALSE(far.stamp_scratch_detailed({1e30f, -1e30f}, BRUSH).changed);
    EXPECT_FALSE(far.stamp_scratch_detailed({0.5f, 0.5f}, 0.0).changed) << "a zero brush reaches no pixel centre";

    StoneData huge = make_round_stone();
    // The square of 1e300 overflows a double to infinity, and the brush must still cover the whole
    // stone.
    EXPECT_TRUE(huge.stamp_scratch_detailed({0.5f, 0.5f}, 1e300).changed);
    EXPECT_EQ(huge.opened_ratio, 1.0);
    EXPECT_TRUE(scratch_invariants_hold(huge));
}

// A stone restored with arrays of the wrong size rebuilds its scratch state before any stamp writes.
TEST_F(ScratchBadInput, ShortArraysRebuildTheScratchState) {
    using Shrink = void (*)(StoneData&);
    // Each entry gives one array the wrong length. The last one makes the mask longer than the 256
    // x 192 = 49152 pixels, so looking only for short arrays would miss it.
    const Shrink shrinks[] = {
        [](StoneData& s) { s.opened_mask.resize(100); },
        [](StoneData& s) { s.scratchable_mask.clear(); },
        [](StoneData& s) { s.block_state.resize(10); },
        [](StoneData& s) { s.block_total_counts.resize(3000); },
        [](StoneData& s) { s.block_opened_counts.clear(); },
        [](StoneData& s) { s.opened_mask.resize(60000, 255); },
    };
    for (size_t i = 0; i < std::size(shrinks); ++i) {
        StoneData stamped = make_round_stone();
        stamped.stamp_scratch_detailed({0.5f, 0.5f}, BRUSH);
        shrinks[i](stamped);
        EXPECT_FALSE(stamped.scratch_state_matches_grid());
        // The stamps at 0.5 and 0.4 are further apart than two brush radii, 0.07, so this one
        // finds closed pixels whether or not the first stamp's opening survives the rebuild.
        EXPECT_TRUE(stamped.stamp_scratch_detailed({0.4f, 0.5f}, BRUSH).changed) << i;
        EXPECT_TRUE(scratch_invariants_hold(stamped)) << i;

        StoneData forced = make_round_stone();
        // force_open has to repair the arrays by itself, since no stamp runs before it here.
        shrinks[i](forced);
        forced.force_open();
        EXPECT_EQ(forced.opened_ratio, 1.0);
        EXPECT_TRUE(scratch_invariants_hold(forced)) << i;
    }
}

TEST_F(ScratchBadInput, ShortBlockRecordsAndDanglingCrackIdsAreSafe) {
    StoneData stone = make_round_stone();
    stone.layers.push_back(crack_layer(StoneLayerData::CrackSize::BIG, {{0.5f, 0.5f, 0.01f}}));
    // The brush also touches blocks to the right and below, which have no record any more.
    stone.block_stats.resize(24 * 64 + 33);  // records stop right after the centre block
    // -5 is negative, 999999 points to a missing layer, and 1 asks for a second point in a layer
    // that has one.
    stone.block_stats[24 * 64 + 32].big_crack_refs = {-5, 999999, 1, 0};
    auto r = stone.stamp_scratch_detailed({0.5f, 0.5f}, 0.05);
    EXPECT_EQ(r.crack_uvs, (std::vector<eng::Vec2f>{{0.5f, 0.5f}})) << "only id 0 names a value point";
    EXPECT_EQ(stone.revealed_big_cracks, 4) << "ids that name nothing still count as revealed";
    // Indices below zero, past the records or past the 3072 blocks of the grid answer false
    // instead of reading an array.
    EXPECT_FALSE(stone._block_has_unrevealed_crack_refs(-1));
    EXPECT_FALSE(stone._block_has_positive_material(5000));
    EXPECT_FALSE(stone._try_reveal_block(-1));
    EXPECT_FALSE(stone._try_reveal_block(3072));
    // The full opening passes over the blocks without records as well, and the counts must still
    // agree afterwards.
    stone.force_open();
    EXPECT_TRUE(scratch_invariants_hold(stone));
}

}  // namespace
