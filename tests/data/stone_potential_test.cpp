/*
 * Turns hand-made block records into a processing score and a craft value and checks both against
 * worked numbers. stone_revealing sets block states and the opened ratio directly, so no stamp
 * runs first; each test then fills block_stats by block index before asking for the breakdown or
 * the appraisal. Both results are computed from that same stone, so a changed record shows up in
 * the next call.
 */
#include <gtest/gtest.h>

#include "data/stone_data.h"
#include "data/stone_test_support.h"

namespace {

using lm::StoneData;

using ProcessingPotential = stone_testing::StoneTest;

// A stone with every block inside and the listed blocks revealed; other records are blank.
StoneData stone_revealing(const std::vector<int64_t>& revealed, double ratio) {
    StoneData s;
    s.block_stats.resize(stone_testing::BLOCKS);
    s.block_state.assign(stone_testing::BLOCKS, 0);
    // A whole block has 4 x 4 = 16 pixels: 256 x 192 pixels over 64 x 48 blocks.
    s.block_total_counts.assign(stone_testing::BLOCKS, 16);
    for (int64_t b : revealed) s.block_state[b] = 2;
    s.opened_ratio = ratio;
    return s;
}

TEST_F(ProcessingPotential, FourBoBlocksInASquare) {
    // Indices are row * 64 + column, so these are rows 10 and 11, columns 10 and 11.
    const std::vector<int64_t> square = {10 * 64 + 10, 10 * 64 + 11, 11 * 64 + 10, 11 * 64 + 11};
    StoneData s = stone_revealing(square, 0.25);
    for (int64_t b : square) {
        s.block_stats[b].bo_count = 1;
        s.block_stats[b].revealed_value = 3.0;
    }
    const auto p = s.processing_potential_breakdown();
    ASSERT_TRUE(p.has_details);
    EXPECT_NEAR(p.material, 0.6694, 1e-9);
    EXPECT_NEAR(p.spatial, 1.0, 1e-12);
    EXPECT_NEAR(p.integrity, 1.0, 1e-12);
    EXPECT_NEAR(p.confidence, 0.725, 1e-12);
    // The factors multiply: 0.6694 x 1.0 x 1.0 x 0.725 = 0.485315.
    EXPECT_NEAR(p.score, 0.485315, 1e-9);
    EXPECT_EQ(p.opened_blocks, 4);
    EXPECT_EQ(p.candidate_blocks, 4);
    EXPECT_NEAR(p.local_candidate_density, 1.0, 1e-12);
    EXPECT_NEAR(p.largest_candidate_cluster_ratio, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(s.processing_potential_score(), p.score);
    // Craft amplifier 19, piece factor 1.35.
    EXPECT_EQ(s.estimated_craft_appraisal_value(2), 140);
    EXPECT_EQ(s.estimated_craft_appraisal_value(), 140);
    // Five pieces count as three (factor 1.7); none gives nothing.
    EXPECT_EQ(s.estimated_craft_appraisal_value(5), s.estimated_craft_appraisal_value(3));
    EXPECT_EQ(s.estimated_craft_appraisal_value(0), 0);
    // 140.25 / 1.35 x 1.7 is about 176.61. The result is whole, so within 0.5 only 177 passes;
    // cutting the fraction to 176 would fail.
    EXPECT_NEAR(static_cast<double>(s.estimated_craft_appraisal_value(3)), 140.25 / 1.35 * 1.7, 0.5);
}

TEST_F(ProcessingPotential, NothingRevealedGivesOnlyZeroScores) {
    StoneData s = stone_revealing({}, 0.4);
    const auto p = s.processing_potential_breakdown();
    EXPECT_FALSE(p.has_details);
    EXPECT_EQ(p.score, 0.0);
    EXPECT_EQ(p.material, 0.0);
    EXPECT_EQ(p.confidence, 0.0);
    EXPECT_EQ(s.estimated_craft_appraisal_value(2), 0);

    // A revealed block without pixels or beyond the records does not count.
    StoneData odd = stone_revealing({5}, 0.4);
    odd.block_total_counts[5] = 0;
    EXPECT_FALSE(odd.processing_potential_breakdown().has_details);
}

TEST_F(ProcessingPotential, CornerTouchingCandidatesFormOneCluster) {
    const std::vector<int64_t> blocks = {20 * 64 + 20, 21 * 64 + 21, 30 * 64 + 40, 30 * 64 + 41};
    StoneData s = stone_revealing(blocks, 0.5);
    s.block_stats[blocks[0]].nuo_count = 1;
    s.block_stats[blocks[1]].color_band_count = 1;
    s.block_stats[blocks[2]].dou_count = 1;  // seed, but not a candidate
    const auto p = s.processing_potential_breakdown();
    EXPECT_EQ(p.candidate_blocks, 2);
    // The first two blocks touch only at a corner. Counting edge neighbours alone would leave
    // clusters of one and a ratio of 0.25.
    EXPECT_NEAR(p.largest_candidate_cluster_ratio, 2.0 / 4.0, 1e-12);
    EXPECT_NEAR(p.local_candidate_density, 1.0, 1e-12);
    EXPECT_NEAR(p.seed_coverage, 0.5, 1e-12);
    EXPECT_NEAR(p.blank_coverage, 0.25, 1e-12);
}

TEST_F(ProcessingPotential, AllBlankStoneHasNoSpatialScore) {
    std::vector<int64_t> blocks;
    for (int64_t i = 0; i < 50; ++i) blocks.push_back(100 + i);
    StoneData s = stone_revealing(blocks, 1.0);
    for (int64_t b : blocks) s.block_stats[b].revealed_value = 0.25;
    const auto p = s.processing_potential_breakdown();
    EXPECT_EQ(p.spatial, 0.0);
    // A zero score does not make the appraisal zero: without candidates it follows the separate
    // formula below, where 50 x 0.25 = 12.5 leads to 6.5, rounded to 7.
    EXPECT_EQ(p.score, 0.0);
    // Without candidates: 12.5 x 0.8 x (0.85 + 0.15) x 0.65.
    EXPECT_EQ(s.estimated_craft_appraisal_value(2), 7);
}

TEST_F(ProcessingPotential, CracksOnAndNextToCandidatesCostIntegrityDownToItsFloor) {
    const std::vector<int64_t> blocks = {10 * 64 + 10, 10 * 64 + 11, 10 * 64 + 12};
    StoneData s = stone_revealing(blocks, 0.3);
    s.block_stats[blocks[0]].bo_count = 1;
    s.block_stats[blocks[1]].bo_count = 1;
    s.block_stats[blocks[2]].big_crack_refs = {1000};  // blank neighbour of the second candidate
    s.block_stats[blocks[0]].small_crack_refs = {2000};
    auto p = s.processing_potential_breakdown();
    EXPECT_NEAR(p.small_on_ratio, 0.5, 1e-12);
    EXPECT_NEAR(p.big_on_ratio, 0.0, 1e-12);
    // Ratios are per candidate. Only the second of the two touches the blank cracked block, and a
    // candidate's own crack is not its neighbour's, so both neighbour ratios are 0.5. Integrity
    // becomes 0.625.
    EXPECT_NEAR(p.big_neighbor_ratio, 0.5, 1e-12);
    EXPECT_NEAR(p.small_neighbor_ratio, 0.5, 1e-12);
    EXPECT_NEAR(p.integrity, 1 - 0.5 * 0.35 - 0.5 * 0.25 - 0.5 * 0.15, 1e-12);

    // The count is read from this field, not from the block references, and is large enough to
    // reach the floor.
    s.revealed_big_cracks = 500;
    EXPECT_EQ(s.processing_potential_breakdown().integrity, 0.15);
}

}  // namespace
