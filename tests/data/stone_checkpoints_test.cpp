/*
 * Checks which bid checkpoint is due for a given opened_ratio. next_bid_checkpoint_index returns
 * the first index in list order whose ratio is reached and which is not yet in
 * evaluated_bid_indices, or -1; the caller must pass it to mark_bid_checkpoint before asking
 * again. The first test sets the ratio by hand, the second gets it from scratching and a forced
 * opening.
 */
#include <gtest/gtest.h>

#include "data/stone_data.h"
#include "data/stone_test_support.h"
#include "systems/runtime/game_config.h"

namespace {

using lm::StoneData;

using BidCheckpoints = stone_testing::StoneTest;

const std::vector<double> DEFAULT_CHECKPOINTS = {0.2, 0.25, 0.35, 0.45, 0.6, 0.7, 0.8, 0.9};

TEST_F(BidCheckpoints, MarksAreDueInStoredOrderOnce) {
    StoneData s;
    // 0.3 reaches 0.2 and 0.25, so indices 0 and 1 come due and index 2 waits for 0.35, which
    // counts as reached when equal.
    s.opened_ratio = 0.3;
    EXPECT_EQ(s.next_bid_checkpoint_index(DEFAULT_CHECKPOINTS), 0);
    s.mark_bid_checkpoint(0);
    EXPECT_EQ(s.next_bid_checkpoint_index(DEFAULT_CHECKPOINTS), 1);
    s.mark_bid_checkpoint(1);
    EXPECT_EQ(s.next_bid_checkpoint_index(DEFAULT_CHECKPOINTS), -1);
    s.opened_ratio = 0.35;
    EXPECT_EQ(s.next_bid_checkpoint_index(DEFAULT_CHECKPOINTS), 2);

    StoneData unsorted;
    unsorted.opened_ratio = 0.3;
    EXPECT_EQ(unsorted.next_bid_checkpoint_index({0.5, 0.2}), 1);
    unsorted.opened_ratio = 0.6;
    EXPECT_EQ(unsorted.next_bid_checkpoint_index({0.5, 0.2}), 0) << "an earlier higher mark comes first";

    // A negative index and a repeated one are both ignored.
    s.mark_bid_checkpoint(-1);
    s.mark_bid_checkpoint(1);
    EXPECT_EQ(s.evaluated_bid_indices, (std::vector<int64_t>{0, 1}));

    StoneData done;
    done.opened_ratio = 1.0;
    for (int64_t i = 0; i < 8; ++i) done.mark_bid_checkpoint(i);
    EXPECT_EQ(done.next_bid_checkpoint_index(DEFAULT_CHECKPOINTS), -1);
    done.opened_ratio = 0.5;
    // With all eight still marked, both calls could return -1 and agree by accident.
    done.evaluated_bid_indices.clear();
    EXPECT_EQ(done.next_bid_checkpoint_index(), done.next_bid_checkpoint_index(lm::GameConfig::bid_checkpoints()));
}

// One wide stamp carries the ratio over several marks: the workspace then evaluates each due mark in
// turn (marking before it draws) until none is left, and nothing is due twice.
TEST_F(BidCheckpoints, StampPassingSeveralMarksMakesEachDueOnce) {
    StoneData s = stone_testing::make_round_stone();
    s.stamp_scratch_detailed({0.5f, 0.5f}, 0.02);
    ASSERT_LT(s.opened_ratio, 0.2);
    EXPECT_EQ(s.next_bid_checkpoint_index(DEFAULT_CHECKPOINTS), -1);

    s.stamp_scratch_detailed({0.45f, 0.5f}, 0.24);
    ASSERT_GE(s.opened_ratio, 0.35);
    ASSERT_LT(s.opened_ratio, 0.6);
    std::vector<int64_t> evaluated;
    for (int64_t i = s.next_bid_checkpoint_index(DEFAULT_CHECKPOINTS); i >= 0;
         i = s.next_bid_checkpoint_index(DEFAULT_CHECKPOINTS)) {
        // Without the mark the next query would return the same index and the loop would not end.
        s.mark_bid_checkpoint(i);
        evaluated.push_back(i);
    }
    // The exact ratio depends on the stamp's pixels, so the expected indices are derived from it.
    std::vector<int64_t> want;
    for (int64_t i = 0; i < 8; ++i)
        if (s.opened_ratio >= DEFAULT_CHECKPOINTS[i]) want.push_back(i);
    EXPECT_EQ(evaluated, want);
    EXPECT_GE(evaluated.size(), 3u);

    // The forced opening makes every remaining mark due at once; a copy starts with none evaluated.
    s.force_open();
    int64_t remaining = 0;
    for (int64_t i = s.next_bid_checkpoint_index(DEFAULT_CHECKPOINTS); i >= 0;
         i = s.next_bid_checkpoint_index(DEFAULT_CHECKPOINTS)) {
        s.mark_bid_checkpoint(i);
        ++remaining;
    }
    EXPECT_EQ(remaining, 8 - static_cast<int64_t>(evaluated.size()));
    EXPECT_TRUE(s.duplicate_runtime().evaluated_bid_indices.empty());
}

}  // namespace
