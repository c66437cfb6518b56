/*
 * Checks the stored collection progress: affinity points and tiers, characters met, endings and
 * pictures. Changes go through one save service, and a fresh one then reads them back to prove
 * that they reached the disk. The write counter shows which calls save, since refused or repeated
 * unlocks must not write.
 */
#include <gtest/gtest.h>

#include "save_test_support.h"

namespace lm::save_testing {
namespace {

using eng::Json;

class Affinity : public SaveTest {
protected:
    SaveService saves;
};

TEST_F(Affinity, FourDealsClimbEveryTierAndTheFifthChangesNothing) {
    struct Step {
        int64_t old_points, new_points, old_tier, new_tier;
        bool tier_up;
    };
    const Step steps[] = {{0, 3, 0, 1, true}, {3, 6, 1, 2, true}, {6, 9, 2, 3, true}, {9, 12, 3, 4, true},
                          {12, 12, 4, 4, false}};
    for (const Step& s : steps) {
        // The counter runs through the whole test, so each step compares it with its own starting
        // value.
        const int before = writes;
        // The spaces around the id are trimmed, so the points go to the plain id. Three points
        // make one tier, and the last step is held: 12 + 3 stays at 12.
        const SaveService::AffinityChange c = saves.pc_add_character_affinity(" collector_su_ling ", 3);
        ASSERT_TRUE(c.valid);
        EXPECT_EQ(c.character_id, "collector_su_ling");
        EXPECT_EQ(c.old_points, s.old_points);
        EXPECT_EQ(c.new_points, s.new_points);
        EXPECT_EQ(c.old_tier, s.old_tier);
        EXPECT_EQ(c.new_tier, s.new_tier);
        EXPECT_EQ(c.tier_up, s.tier_up);
        EXPECT_EQ(writes - before, 1);  // also when the points stand at the top
    }
    const auto restarted = fresh();
    EXPECT_EQ(restarted->pc_affinity_points("collector_su_ling"), 12);
    EXPECT_EQ(restarted->pc_affinity_tier("collector_su_ling"), 4);
    // Gaining affinity also marks the character as met, without a separate call.
    EXPECT_TRUE(restarted->pc_character_met("collector_su_ling"));
    EXPECT_EQ(restarted->pc_character_met_count(), 1);
}

TEST_F(Affinity, RefusedChangesWriteNothing) {
    EXPECT_FALSE(saves.pc_add_character_affinity("collector_mo_lan", 0).valid);
    EXPECT_FALSE(saves.pc_add_character_affinity("collector_mo_lan", -3).valid);
    EXPECT_FALSE(saves.pc_add_character_affinity("  ", 3).valid);
    EXPECT_FALSE(saves.pc_mark_character_met(""));
    EXPECT_FALSE(saves.pc_unlock_ending(" "));
    EXPECT_FALSE(saves.pc_unlock_cg(""));
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(saves.pc_mark_character_met("customer_ye_cheng"));
    // Trimmed, this is the same id as before, so it is no new meeting and writes nothing.
    EXPECT_FALSE(saves.pc_mark_character_met("customer_ye_cheng "));
    EXPECT_EQ(writes, 1);
}

TEST_F(Affinity, StoredPointsAreHeldInRangeAndHugeAmountsStopAtTheTop) {
    // The file is put in place before the service is first asked for anything, so its first read
    // finds these values.
    put(SaveService::META_PATH, R"({"pc_character_affinity": {"customer_bai_zhi": 40, "customer_ji_sha": -7}})");
    // Values outside 0 to 12 are held when read: 40 counts as 12 and -7 as 0.
    EXPECT_EQ(saves.pc_affinity_points("customer_bai_zhi"), 12);
    EXPECT_EQ(saves.pc_affinity_points("customer_ji_sha"), 0);
    // Counting starts from the held 0, not from -7, and the largest int64 amount has to stop at 12
    // without overflowing.
    const auto c = saves.pc_add_character_affinity("customer_ji_sha", std::numeric_limits<int64_t>::max());
    EXPECT_EQ(c.new_points, 12);
    EXPECT_EQ(saves.pc_affinity_snapshot()["customer_ji_sha"], 12);
}

TEST_F(Affinity, EndingsAndPicturesUnlockOnceAndAreCounted) {
    EXPECT_TRUE(saves.pc_unlock_ending("ending_king"));
    EXPECT_FALSE(saves.pc_unlock_ending("ending_king"));
    EXPECT_TRUE(saves.pc_unlock_cg("cg_milestone_king"));
    EXPECT_TRUE(saves.pc_unlock_cg("cg_story_market_night"));
    // Four calls but three writes, because the repeated ending is refused.
    EXPECT_EQ(writes, 3);
    const auto restarted = fresh();
    EXPECT_TRUE(restarted->pc_ending_unlocked(" ending_king"));
    EXPECT_FALSE(restarted->pc_ending_unlocked("ending_bust"));
    EXPECT_EQ(restarted->pc_unlocked_ending_count(), 1);
    EXPECT_EQ(restarted->pc_unlocked_cg_count(), 2);
    restarted->pc_reset_collection_for_tests();
    // The reset was made through another instance, so a fresh one finding no pictures shows that
    // it was saved.
    EXPECT_EQ(fresh()->pc_unlocked_cg_count(), 0);
}

TEST_F(Affinity, SnapshotsAreCopiesOfTheSave) {
    saves.pc_mark_character_met("collector_tang_fei");
    Json met = saves.pc_met_snapshot();
    // Changing one entry and adding another in the copy must not reach the service.
    met["collector_tang_fei"] = false;
    met["intruder"] = true;
    EXPECT_TRUE(saves.pc_character_met("collector_tang_fei"));
    EXPECT_FALSE(saves.pc_character_met("intruder"));
}

}  // namespace
}  // namespace lm::save_testing
