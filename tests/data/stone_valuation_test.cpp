/*
 * Checks how a stone turns its scratch state into money values and how it answers point queries.
 * Many cases write the counts, ratio and totals straight into a stone instead of scratching it, so
 * the expected numbers can be worked out by hand. The appraisal starts at price times risk and
 * moves toward a projection of the revealed blocks as more of them open. It is memoised, so a case
 * that edits a stone after reading it must also change something the memo watches. The suite names
 * are aliases of one fixture, which keeps baked outlines out of every test here.
 */
#include <gtest/gtest.h>

#include "data/stone_data.h"
#include "data/stone_test_support.h"

namespace {

using lm::StoneData;
using lm::StoneLayerData;
using stone_testing::make_round_stone;

using StoneValuation = stone_testing::StoneTest;
using RawAppraisal = stone_testing::StoneTest;
using StonePointQuery = stone_testing::StoneTest;

// A stone whose scratch state is set by hand: `revealed` blocks of `inside` in state 2, each record
// worth `block_value`, with the ratio and totals as given.
StoneData stone_with_state(int64_t price, double ratio, int64_t inside, int64_t revealed, double block_value) {
    // The masks and the opened count of each block stay at their defaults, so the result suits the
    // value formulas but not code that reads pixels or checks the scratch invariants.
    StoneData s;
    s.color_profile_id = "qing";
    s.purchase_price = price;
    s.block_stats.resize(stone_testing::BLOCKS);
    s.block_state.assign(stone_testing::BLOCKS, 0);
    s.block_total_counts.assign(stone_testing::BLOCKS, 0);
    // `revealed` must not exceed `inside`: the loop marks at most `inside` blocks as opened, while
    // the totals below take `revealed` as given.
    for (int64_t b = 0; b < inside; ++b) {
        s.block_total_counts[b] = 16;
        s.block_stats[b].revealed_value = block_value;
        if (b < revealed) s.block_state[b] = 2;
    }
    s.opened_ratio = ratio;
    s.fully_opened_block_count = revealed;
    s.total_revealed_value = s.revealed_value = block_value * static_cast<double>(revealed);
    // Follows the ratio alone (0.5 gives 500) and is not tied to the 16 pixels per block. It
    // matters because the appraisal memo watches this count.
    s.opened_pixel_count = static_cast<int64_t>(ratio * 1000);
    return s;
}

TEST_F(StoneValuation, MaterialValueAndAppraisalEdgeCases) {
    struct Case {
        const char* name;
        int64_t price;
        double ratio;
        int64_t revealed;
        double revealed_total;
        double want_material, want_appraisal;
        int64_t want_point;
    };
    // A want of -1 skips that check. With nothing revealed the risk is 1, so a ratio of 0.1 leaves
    // 0.9 x 1000 = 900. A zero or negative price gives a value of 0, yet the point value is still
    // raised to 1.
    const Case cases[] = {
        {"unopened", 1000, 0.0, 0, 0.0, 1000, 1000, 1000},
        {"no price", 0, 0.3, 0, 0.0, 0, 0, 1},
        {"negative price", -50, 0.0, 0, 0.0, 0, 0, 1},
        {"opened, nothing revealed", 1000, 0.1, 0, 0.0, 900, 900, 900},
        // Risk 300 / 100 / 3 x (2 - 0.5) = 1.5: 0.5 x 1000 x 1.5 + 0.5 x 300.
        {"rich reveals lift the rest", 1000, 0.5, 100, 300.0, 900, -1, -1},
    };
    for (const auto& c : cases) {
        // Spreads the total evenly, 300 / 100 = 3 per block, and avoids dividing by zero when no
        // block is revealed.
        StoneData s = stone_with_state(c.price, c.ratio, 200, c.revealed, c.revealed ? c.revealed_total / c.revealed : 0);
        EXPECT_NEAR(s.material_current_value(), c.want_material, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(s.current_value(), s.material_current_value()) << c.name;
        if (c.want_appraisal >= 0) {
            EXPECT_NEAR(s.raw_current_appraisal_value(), c.want_appraisal, 1e-9) << c.name;
        }
        if (c.want_point >= 0) {
            const lm::AppraisalRange range = s.raw_appraisal_range();
            EXPECT_EQ(s.raw_appraisal_point_value(), c.want_point) << c.name;
            EXPECT_EQ(range.min, c.want_point);
            EXPECT_EQ(range.max, c.want_point);
            EXPECT_EQ(range.point, c.want_point);
            EXPECT_FALSE(range.is_range);
        }
    }
    EXPECT_NEAR(stone_with_state(1000, 0.5, 200, 100, 3.0).risk_coefficient(), 1.5, 1e-12);
    // An unopened ratio gives exactly 1 even with 100 blocks marked as revealed; the formula alone
    // would give 3 / 3 x (2 - 0) = 2.
    EXPECT_EQ(stone_with_state(1000, 0.0, 200, 100, 3.0).risk_coefficient(), 1.0);
}

TEST_F(StoneValuation, RevealedCrackReferencesCutMaterialAndAppraisal) {
    StoneData s = stone_with_state(1000, 0.2, 500, 40, 2.0);
    const double clean_material = s.material_current_value();
    const double clean_appraisal = s.raw_current_appraisal_value();
    s.revealed_small_crack_refs = {7};
    s.revealed_small_cracks = 1;
    // The appraisal was already read above, so without a changed pixel count the memo would answer
    // with the value from before the crack.
    s.opened_pixel_count += 1;  // any stamp that reveals a crack opens pixels
    EXPECT_NEAR(s.crack_penalty(), 0.533, 1e-12);
    // One small crack costs the material value almost half, while the appraisal below loses only
    // 0.003 of itself: the two use separate crack factors.
    EXPECT_NEAR(s.material_current_value(), clean_material * 0.533, 1e-9);
    EXPECT_NEAR(s.raw_current_appraisal_value(), clean_appraisal * 0.997, 1e-9);

    // A repair drops the visible factor at once, without another stamp.
    s.repair_bonus = true;
    // The pixel count is the same as at the last read, so this passes only if the memo also
    // watches the repair flag.
    EXPECT_NEAR(s.raw_current_appraisal_value(), clean_appraisal, 1e-9);
}

TEST_F(RawAppraisal, BlendsPriceGuessTowardProjectionByOpenedBlocks) {
    // 300 revealed of 1,500 inside blocks, each appraised at 0.4 (A = 120); risk 720/300/3 x 1.5 = 1.2.
    StoneData s = stone_with_state(1000, 0.5, 1500, 300, 2.4);
    auto& t = s._value_tuning();
    // With a base of 0.4, a scale of 1 and a one-entry list to which every tier clamps, an empty
    // block is appraised at exactly 0.4.
    t.matrix_blank_base_value = 0.4;
    t.matrix_blank_tier_multipliers = {1.0};
    t.jewelry_matrix_value_scale = 1.0;
    ASSERT_NEAR(s.risk_coefficient(), 1.2, 1e-12);
    // P = 120 / 300 x 1500 = 600, q = 0.2: 1200 + (600 - 1200) x 0.2.
    EXPECT_NEAR(s.raw_current_appraisal_value(), 1080.0, 1e-9);
    EXPECT_EQ(s.raw_appraisal_point_value(), 1080);
    EXPECT_EQ(s.processing_appraisal_point_value(3), 1080);
}

TEST_F(RawAppraisal, BlendBelowRevealedAppraisalIsRaisedToIt) {
    StoneData s = stone_with_state(1000, 0.5, 1500, 300, 2.4);
    auto& t = s._value_tuning();
    t.risk_area_base = 0.0;  // a negative risk guess pulls the blend under the revealed appraisal
    t.matrix_blank_base_value = 0.4;
    t.matrix_blank_tier_multipliers = {1.0};
    t.jewelry_matrix_value_scale = 1.0;
    ASSERT_LT(s.risk_coefficient(), 0.0);
    // The projection is still 600 at q = 0.2, so the blend is 0.8 x guess + 120. Any negative
    // guess pulls that below 120, which is what the 300 revealed blocks are worth at 0.4 each, and
    // the result stops there.
    EXPECT_NEAR(s.raw_current_appraisal_value(), 120.0, 1e-9);
}

TEST_F(RawAppraisal, PremiumColourSeenEarlyLiftsTheAppraisal) {
    StoneData plain = stone_with_state(1000, 0.1, 1000, 10, 1.0);
    // One band counts as full colour coverage of the block, which is why the expected cells below
    // pass a colour stack and a colour area of 1.
    for (int64_t b = 0; b < 10; ++b) plain.block_stats[b].color_band_count = 1;
    StoneData premium = stone_with_state(1000, 0.1, 1000, 10, 1.0);
    for (int64_t b = 0; b < 10; ++b) premium.block_stats[b].color_band_count = 1;
    premium.color_profile_id = "imperial_green";  // value multiplier 1.5

    const auto& t = plain._value_tuning();
    const double cell_plain = t.jewelry_region_value_for_stack_coverage(0, 0, 0, 1, 0, 1, 2, 1.0);
    const double cell_premium = t.jewelry_region_value_for_stack_coverage(0, 0, 0, 1, 0, 1, 2, 1.5);
    const double q = 10.0 / 1000.0;
    // Both stones have the same price, ratio and revealed value, so they share one risk and one
    // price guess; only the cell value differs between them.
    const double guess = 1000.0 * plain.risk_coefficient();
    const double want_plain = guess + (cell_plain * 1000 - guess) * q;
    // The last term is the premium lift: the gap between the two cells over all 1000 inside
    // blocks, weighted by 0.55. It fades with 1 - q, so it would be gone once every block is
    // revealed and the projection carries the colour by itself.
    const double want_premium =
        guess + (cell_premium * 1000 - guess) * q + (cell_premium - cell_plain) * 1000 * 0.55 * (1 - q);
    EXPECT_NEAR(plain.raw_current_appraisal_value(), want_plain, 1e-6);
    EXPECT_NEAR(premium.raw_current_appraisal_value(), want_premium, 1e-6);
}

TEST_F(RawAppraisal, MemoAnswersUntilOpenedPixelsValueRepairOrPriceChange) {
    StoneData s = stone_with_state(1000, 0.3, 800, 100, 1.5);
    const double first = s.raw_current_appraisal_value();
    s.block_stats[0].bo_count = 3;  // changed in place without a stamp: the memo still answers
    EXPECT_EQ(s.raw_current_appraisal_value(), first);
    // Ratio, revealed blocks and price are unchanged, so the rise checked below can only come from
    // the three bo set above, which are read now for the first time.
    s.opened_pixel_count += 1;
    const double after_stamp = s.raw_current_appraisal_value();
    EXPECT_GT(after_stamp, first);
    s.purchase_price = 2000;
    EXPECT_NE(s.raw_current_appraisal_value(), after_stamp) << "a new price is not answered from the memo";

    StoneData copy = s.duplicate_runtime();
    // The duplicate keeps the new price but none of the opened state, so its appraisal is the
    // plain price of 2000.
    EXPECT_EQ(copy.raw_current_appraisal_value(), 2000.0) << "a copy starts unopened";
}

TEST_F(RawAppraisal, FullAppraisalCountsEveryBlockAndDistinctCracks) {
    StoneData s = stone_with_state(1000, 0.0, 100, 0, 1.0);
    // Two blocks share big crack 1000. Each takes its own block penalty, but the crack counts once
    // for the stone, so the visible factor is taken for 2 small and 1 big, not 2 big.
    s.block_stats[0].big_crack_refs = {1000};
    s.block_stats[1].big_crack_refs = {1000};
    s.block_stats[2].small_crack_refs = {2000, 2001};
    const auto& t = s._value_tuning();
    const double empty_cell = t.jewelry_region_value_for_stack_coverage(0, 0, 0, 0, 0, 0, 2, 1.0);
    // 97 clean blocks, 2 with a big crack and 1 with two small ones make up the 100 inside blocks.
    // None is revealed, so the full appraisal does not depend on opening.
    const double blocks = 97 * empty_cell + 2 * empty_cell * t.raw_appraisal_block_crack_penalty(0, 1) +
                          empty_cell * t.raw_appraisal_block_crack_penalty(2, 0);
    EXPECT_NEAR(s.raw_full_appraisal_value(), std::max(1.0, blocks * t.raw_appraisal_visible_crack_penalty(2, 1)), 1e-9);
    s.repair_bonus = true;
    // Repair removes only the visible factor of the whole stone; `blocks` still contains the
    // penalties of the single blocks.
    EXPECT_NEAR(s.raw_full_appraisal_value(), std::max(1.0, blocks), 1e-9);

    // Without block records the full appraisal falls back to the true value if one is set, then to
    // the price, and never goes below 1. The reference value below stays at the price of 500 even
    // with a true value of 777.
    StoneData layers_only;
    layers_only.purchase_price = 500;
    EXPECT_EQ(layers_only.raw_full_appraisal_value(), 500.0);
    layers_only.true_value = 777.0;
    EXPECT_EQ(layers_only.raw_full_appraisal_value(), 777.0);
    EXPECT_EQ(layers_only.appraisal_reference_value(2, false), 500.0);
    EXPECT_EQ(StoneData().raw_full_appraisal_value(), 1.0);
}

TEST_F(StoneValuation, TrueValueAfterRepairSumsBlocksWithoutCracks) {
    StoneData s = make_round_stone(0.9, 0.5);
    s.true_value = 1.0;
    s._refresh_true_value_without_cracks();
    double sum = 0.0;
    // Sums every record whether its block is opened or not; blocks outside the stone hold 0 and
    // add nothing.
    for (const auto& b : s.block_stats) sum += b.revealed_value;
    EXPECT_NEAR(s.true_value, sum, 1e-9);

    StoneData no_blocks;
    no_blocks.true_value = 42.0;
    no_blocks._refresh_true_value_without_cracks();
    // With no records there is nothing to sum, so the old value must survive instead of becoming
    // 0.
    EXPECT_EQ(no_blocks.true_value, 42.0);
}

TEST_F(StonePointQuery, MaskAndOutlineQueries) {
    StoneData s;
    s.initialize_scratch_runtime();
    // Only the last pixel, (255, 191), is made scratchable. The point (1, 1) scales to (256, 192)
    // and is clamped onto it, while 0.99 scales to pixel (253, 190), which lies outside.
    s.scratchable_mask[191 * 256 + 255] = 255;
    EXPECT_TRUE(s.is_inside_mask({1.0f, 1.0f}));
    EXPECT_TRUE(s.is_inside_mask({3.0f, 7.0f})) << "points beyond the grid read its edge";
    EXPECT_FALSE(s.is_inside_mask({0.99f, 0.99f}));
    EXPECT_FALSE(s.is_scratched({1.0f, 1.0f}));
    s.opened_mask[191 * 256 + 255] = 255;
    EXPECT_TRUE(s.is_scratched({1.0f, 1.0f}));
    EXPECT_EQ(s.boundary_margin({0.5f, 0.5f}), 0.0) << "no outline radii";

    StoneData generating;  // no masks yet: the outline decides
    generating.outline_radii.assign(192, 0.8);
    EXPECT_TRUE(generating.is_inside_mask({0.5f, 0.5f}));
    EXPECT_FALSE(generating.is_inside_mask({0.05f, 0.5f}));
    EXPECT_FALSE(generating.is_scratched({0.5f, 0.5f}));
    EXPECT_NEAR(generating.boundary_margin({0.5f, 0.5f}), 0.8, 1e-9);
    // Distance is measured in outline units, where a horizontal offset of 0.46 counts as 1, so the
    // margin is 0.8 - 1.0 = -0.2. The point at x = 0.05 above is 0.45 / 0.46, about 0.98, from the
    // centre and so outside 0.8.
    EXPECT_NEAR(generating.boundary_margin({0.5f + 0.46f, 0.5f}), -0.2, 1e-6);
}

TEST_F(StonePointQuery, LayerIntensityFallsLinearlyToTheRadius) {
    StoneData s;
    StoneLayerData jade;
    // A value point is x, y and radius. Halfway out, at 0.05 of 0.1, the intensity is 1 - 0.5 =
    // 0.5, and beyond the radius it is 0, not negative.
    jade.value_points = {{0.5f, 0.5f, 0.1f}};
    s.layers.push_back(jade);
    s.layers.push_back(stone_testing::crack_layer(StoneLayerData::CrackSize::BIG, {{0.2f, 0.2f, 0.02f}}));
    EXPECT_NEAR(s.jade_intensity_at({0.5f, 0.5f}), 1.0, 1e-6);
    EXPECT_NEAR(s.jade_intensity_at({0.55f, 0.5f}), 0.5, 1e-5);
    EXPECT_EQ(s.jade_intensity_at({0.7f, 0.5f}), 0.0);
    EXPECT_EQ(s.jade_intensity_at({0.2f, 0.2f}), 0.0) << "cracks are not jade";
    EXPECT_NEAR(s.crack_intensity_at({0.21f, 0.2f}), 0.5, 1e-5);
    EXPECT_EQ(s.crack_intensity_at({0.5f, 0.5f}), 0.0);
}

}  // namespace
