/*
 * Checks the progress kept in the meta file: tutorial steps, one-time rewards, field scores, the
 * endless mode and the daily sign-in. Tests drive one service, compare the write counter before
 * and after to see whether a call reached the disk, and reread through a fresh service or as raw
 * JSON. Endless mode and sign-in answer as off until a test sets the feature switches, and that
 * setting belongs to the one instance. Sign-in tests also replace the process-wide clock, which
 * has to be put back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "engine/core/clock.h"
#include "save_test_support.h"
#include "systems/runtime/permanent_mode_config.h"

namespace lm::save_testing {
namespace {

using eng::Json;

class MetaProgress : public SaveTest {
protected:
    // The clock source outlives the fixture, so it is reset here, where it also happens after a
    // failed ASSERT; otherwise later tests would run at a frozen time.
    void TearDown() override {
        eng::Clock::set_unix_source_for_tests(nullptr);
        SaveTest::TearDown();
    }
    void set_now(int64_t unix_seconds) {
        // The lambda holds its own copy of the seconds, so time stands still until the next
        // set_now.
        eng::Clock::set_unix_source_for_tests([unix_seconds] { return unix_seconds; });
    }
    SaveService saves;
};

TEST_F(MetaProgress, TutorialFlagsAndStepsAreKeptUntilReset) {
    // An empty step name is ignored and costs no write.
    saves.mark_tutorial_step_seen("");
    EXPECT_EQ(writes, 0);
    saves.mark_tutorial_step_seen("tutorial_quick_open_done");
    saves.mark_tutorial_step_seen("tutorial_quick_open_done");
    EXPECT_EQ(writes, 1);  // a step seen before writes nothing
    saves.mark_tutorial_completed();
    saves.mark_tutorial_help_popup_seen();
    const auto restarted = fresh();
    EXPECT_TRUE(restarted->tutorial_step_seen("tutorial_quick_open_done"));
    EXPECT_FALSE(restarted->tutorial_step_seen("tutorial_forced_collector"));
    EXPECT_FALSE(restarted->tutorial_step_seen(""));
    EXPECT_TRUE(restarted->is_tutorial_completed());
    EXPECT_TRUE(restarted->has_seen_tutorial_help_popup());
    restarted->reset_tutorial_progress();
    EXPECT_FALSE(restarted->is_tutorial_completed());
    EXPECT_FALSE(restarted->has_seen_tutorial_help_popup());
    // Read through a new instance: the reset cleared the seen steps on disk too, not just the two
    // flags.
    EXPECT_FALSE(fresh()->tutorial_step_seen("tutorial_quick_open_done"));
}

TEST_F(MetaProgress, OneTimeRewardsTrimIdsAndSources) {
    // An id of blanks is empty after trimming and is ignored.
    saves.mark_one_time_reward_claimed("   ");
    EXPECT_EQ(writes, 0);
    saves.mark_one_time_reward_claimed_with_source(" douyin_sidebar_reward ", "  armed_sidebar_return ");
    EXPECT_TRUE(saves.has_claimed_one_time_reward("douyin_sidebar_reward"));
    EXPECT_EQ(saves.one_time_reward_claim_source("douyin_sidebar_reward "), "armed_sidebar_return");
    saves.mark_one_time_reward_claimed("douyin_sidebar_reward");  // keeps the source
    EXPECT_EQ(saves.one_time_reward_claim_source("douyin_sidebar_reward"), "armed_sidebar_return");
    // A blank source still counts as a claim but erases the source stored earlier, unlike the
    // plain mark above, which leaves it alone.
    saves.mark_one_time_reward_claimed_with_source("douyin_sidebar_reward", "   ");
    EXPECT_TRUE(saves.has_claimed_one_time_reward("douyin_sidebar_reward"));
    EXPECT_EQ(saves.one_time_reward_claim_source("douyin_sidebar_reward"), "");
    saves.set_one_time_reward_claimed_for_tests("tutorial_completion_reward", true);
    saves.set_one_time_reward_claim_source_for_tests("tutorial_completion_reward", "gm");
    // Taking back the claim drops its source as well, so "gm" must not show up in a later read.
    saves.set_one_time_reward_claimed_for_tests("tutorial_completion_reward", false);
    EXPECT_FALSE(fresh()->has_claimed_one_time_reward("tutorial_completion_reward"));
    EXPECT_EQ(fresh()->one_time_reward_claim_source("tutorial_completion_reward"), "");
}

TEST_F(MetaProgress, ClearScoreRaisesClearAndBestSeparately) {
    put(SaveService::META_PATH, R"({"field_clear_scores": {"old_street": 800}, "field_best_scores": {"old_street": 400}})");
    struct Case {
        int64_t score;
        bool rose;
        int64_t clear;
        int64_t best;
    };
    // The rows build on each other, starting from clear 800 and best 400. 500 lifts only the best
    // score, which is enough for true; 300 and 0 lift neither; 900 lifts both. A rise costs one
    // write even when both scores change.
    const Case cases[] = {{500, true, 800, 500}, {300, false, 800, 500}, {0, false, 800, 500}, {900, true, 900, 900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        const int before = writes;
        EXPECT_EQ(saves.record_field_clear_score("old_street", c.score), c.rose);
        EXPECT_EQ(writes - before, c.rose ? 1 : 0);
        EXPECT_EQ(saves.field_clear_score("old_street"), c.clear);
        EXPECT_EQ(saves.field_best_score("old_street"), c.best);
    }
    EXPECT_FALSE(saves.record_field_clear_score("", 100));
    // Equal to the best score of 900, so it is no rise.
    EXPECT_FALSE(saves.record_field_best_score("old_street", 900));
    // The submitted score is tracked apart from the other two: 10 is accepted although clear and
    // best stand at 900.
    EXPECT_TRUE(saves.record_field_rank_submitted_score("old_street", 10));
    EXPECT_FALSE(saves.record_field_rank_submitted_score("old_street", 10));
    EXPECT_EQ(fresh()->field_rank_submitted_score("old_street"), 10);
}

TEST_F(MetaProgress, LastPlayedFieldKeepsOnlyConfiguredFields) {
    saves.record_last_played_field_id("old_street");
    EXPECT_EQ(fresh()->last_played_field_id(), "old_street");
    for (const std::string& id : {PermanentModeConfig::FIELD_ID, std::string("moon_market"), std::string()}) {
        // Recorded again each round so that there is an entry to remove; without it the single
        // write expected below would prove little.
        saves.record_last_played_field_id("old_street");
        const int before = writes;
        saves.record_last_played_field_id(id);
        // An id that is not kept erases the stored one, and that takes a write.
        EXPECT_EQ(writes - before, 1);
        EXPECT_FALSE(read_json(SaveService::META_PATH).contains("last_played_field_id")) << id;
    }
}

TEST_F(MetaProgress, EndlessModeAndSignInAnswerOffWhileSwitchedOff) {
    put(SaveService::META_PATH, R"({"permanent_mode_unlocked": true, "permanent_onboarding_pending": true,
        "permanent_gold": 5000, "daily_login_date": "2024-01-01", "daily_login_streak_count": 4,
        "field_clear_scores": {"old_street": 100}})");
    EXPECT_EQ(saves.permanent_gold_balance(), 0);
    EXPECT_FALSE(saves.permanent_mode_unlocked());
    EXPECT_FALSE(saves.permanent_onboarding_pending());
    EXPECT_EQ(saves.claim_permanent_milestone(1), 0);
    EXPECT_TRUE(saves.permanent_claimable_milestones().empty());
    EXPECT_EQ(saves.daily_login_streak_count(), 0);
    EXPECT_EQ(saves.daily_login_date(), "");
    EXPECT_FALSE(saves.has_claimed_daily_login_today());
    EXPECT_EQ(saves.mark_daily_login_claimed(), 0);
    // Even spending nothing fails while the mode is off.
    EXPECT_FALSE(saves.spend_permanent_gold(0));
    saves.record_permanent_progress(9, 100, 9);
    saves.write_permanent_gold(1);
    // Must come before the sync below, which does write: it stores both flags as false but leaves
    // the gold of 5000 in the file.
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(saves.sync_permanent_mode_unlock_from_normal_progress());
    const Json meta = read_json(SaveService::META_PATH);
    EXPECT_EQ(meta["permanent_mode_unlocked"], false);
    EXPECT_EQ(meta["permanent_onboarding_pending"], false);
    EXPECT_EQ(meta["permanent_gold"], 5000);
}

TEST_F(MetaProgress, EndlessModeUnlocksFromTheClearOfItsField) {
    // The first switch turns on the endless mode, the second the daily sign-in.
    saves.set_feature_switches_for_tests(true, false, true);
    EXPECT_FALSE(saves.permanent_mode_unlocked());
    // Asking whether the mode is unlocked stores nothing as long as the answer is no.
    EXPECT_EQ(writes, 0);
    saves.record_field_clear_score("old_street", 1200);
    EXPECT_TRUE(saves.sync_permanent_mode_unlock_from_normal_progress());
    EXPECT_TRUE(saves.permanent_onboarding_pending());
    EXPECT_EQ(saves.permanent_gold_balance(), PermanentModeConfig::INITIAL_PERMANENT_GOLD);
    saves.mark_permanent_onboarding_completed();
    EXPECT_FALSE(saves.permanent_onboarding_pending());
    EXPECT_TRUE(saves.spend_permanent_gold(666));
    // A refused spend, too large or negative, leaves the balance as it was.
    EXPECT_FALSE(saves.spend_permanent_gold(99999));
    EXPECT_FALSE(saves.spend_permanent_gold(-1));
    saves.earn_permanent_gold(10);
    EXPECT_EQ(fresh()->permanent_gold_balance(), 0);  // a new instance has the build's switch
    // The starting gold less 666 plus 10. This fixes INITIAL_PERMANENT_GOLD at 6666, so changing
    // that constant means changing this number.
    EXPECT_EQ(saves.permanent_gold_balance(), 6010);
    // Out-of-range values are pulled in: day 0 becomes 1 and gold -3 becomes 0.
    saves.record_permanent_progress(0, -3, 12);
    EXPECT_EQ(saves.permanent_current_day(), 1);
    EXPECT_EQ(saves.permanent_highest_day(), 12);
    EXPECT_EQ(saves.permanent_gold_balance(), 0);
    // Without a third argument, reaching day 4 does not lower the highest day of 12.
    saves.record_permanent_progress(4, 10);
    EXPECT_EQ(saves.permanent_highest_day(), 12);
    saves.set_permanent_mode_unlocked_for_tests(false);
    EXPECT_FALSE(saves.permanent_mode_unlocked());
    // Locking the mode also removes the clear that unlocked it; left in place, the next sync could
    // unlock the mode again.
    EXPECT_EQ(saves.field_clear_score("old_street"), 0);
}

TEST_F(MetaProgress, OlderStartingGoldIsRaisedOnAnUntouchedEndlessMode) {
    saves.set_feature_switches_for_tests(true, false, false);
    // Current day 1 with highest day 0 counts as untouched, so the stored 1000 is raised to the
    // present starting gold.
    put(SaveService::META_PATH, R"({"permanent_mode_unlocked": true, "permanent_onboarding_completed": true,
        "permanent_gold": 1000, "permanent_current_day": 1, "permanent_highest_day": 0,
        "field_clear_scores": {"old_street": 5}})");
    EXPECT_TRUE(saves.permanent_mode_unlocked());
    EXPECT_FALSE(saves.permanent_onboarding_pending());
    EXPECT_EQ(saves.permanent_gold_balance(), PermanentModeConfig::INITIAL_PERMANENT_GOLD);
}

TEST_F(MetaProgress, MilestonesUpToTheHighestDayAreClaimedOnce) {
    saves.set_feature_switches_for_tests(true, false, true);
    saves.set_permanent_progress_for_tests(15, 14, 100);
    // This progress reaches milestones 1 and 2 but not 3, which is why claiming 3 pays 0.
    EXPECT_EQ(saves.permanent_claimable_milestones(), (std::vector<int64_t>{1, 2}));
    EXPECT_TRUE(saves.has_claimable_permanent_reward());
    EXPECT_EQ(saves.claim_permanent_milestone(3), 0);
    // Milestones may be claimed out of order, and a repeated claim pays 0.
    EXPECT_EQ(saves.claim_permanent_milestone(2), 35);
    EXPECT_EQ(saves.claim_permanent_milestone(2), 0);
    EXPECT_EQ(saves.permanent_claimable_milestones(), (std::vector<int64_t>{1}));
    // Claims are stored under the milestone number as text, since JSON keys are strings.
    EXPECT_EQ(saves.permanent_claimed_milestones(), (Json{{"2", true}}));
    EXPECT_TRUE(saves.permanent_milestone_claimed(2));
    EXPECT_FALSE(saves.permanent_milestone_claimed(0));
}

TEST_F(MetaProgress, SignInStreakContinuesOnlyFromYesterday) {
    saves.set_feature_switches_for_tests(false, true, false);
    set_now(1718000000);  // mid-June 2024
    const std::string today = SaveService::today_key();
    const std::string yesterday = SaveService::yesterday_key();
    // Moves the clock back two days to take that day's key from the service itself, so the key has
    // the same format and time zone as the ones it is compared with.
    set_now(1718000000 - 2 * 86400);
    const std::string two_days_ago = SaveService::today_key();
    set_now(1718000000);

    // The arguments are the last claim date, the streak and the day index. Claimed yesterday with
    // streak 3, the next streak is 4.
    saves.set_daily_login_state_for_tests(yesterday, 3, 6);
    EXPECT_EQ(saves.next_daily_login_streak(), 4);
    EXPECT_FALSE(saves.has_broken_daily_login_streak());
    saves.mark_daily_login_claimed_with_streak(saves.next_daily_login_streak(), 7);
    // The index handed in was 7, which wraps to 0: the indices run from 0 to 6.
    EXPECT_EQ(saves.daily_login_day_index(), 0);
    EXPECT_EQ(saves.daily_login_streak_count(), 4);
    EXPECT_TRUE(saves.has_claimed_daily_login_today());
    // Once today is claimed, the next streak stays at today's value instead of counting on to 5.
    EXPECT_EQ(saves.next_daily_login_streak(), 4);
    EXPECT_EQ(read_json(SaveService::META_PATH)["daily_login_streak"], 4);

    saves.set_daily_login_state_for_tests(two_days_ago, 3, 2);
    EXPECT_EQ(saves.next_daily_login_streak(), 1);
    EXPECT_TRUE(saves.has_broken_daily_login_streak());
    EXPECT_EQ(saves.mark_daily_login_claimed(), 1);
    EXPECT_EQ(saves.daily_login_date(), today);
    // A gap resets the streak to 1 but not the day index, which moves on from 2 to 3.
    EXPECT_EQ(saves.daily_login_day_index(), 3);

    // This file has only the "daily_login_streak" key and no day index. The streak is taken from
    // it, and the index follows as 5 - 1 = 4.
    put(SaveService::META_PATH, R"({"daily_login_date": "2020-01-01", "daily_login_streak": 5})");
    const auto older = fresh();
    older->set_feature_switches_for_tests(false, true, false);
    EXPECT_EQ(older->daily_login_streak_count(), 5);
    EXPECT_EQ(older->daily_login_day_index(), 4);
}

// Today's and yesterday's keys are one calendar day apart at every hour, in zones far from UTC, around
// local midnight and across daylight-saving changes.
TEST_F(MetaProgress, YesterdayIsTheCalendarDayBeforeTodayInEveryZone) {
    const char* previous_tz = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer getenv returned. Later only whether that
    // pointer was null is used.
    const std::string saved_tz = previous_tz ? previous_tz : "";
    for (const char* zone : {"UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago", "America/New_York", "Asia/Shanghai",
                             "Australia/Lord_Howe"}) {
        setenv("TZ", zone, 1);
        // Makes the C library take up the new TZ value before any local date is worked out.
        tzset();
        // From 2024-03-09 to 2024-03-12 UTC (a US daylight-saving change), and over a year end, hour by hour.
        for (int64_t start : {int64_t{1709942400}, int64_t{1735560000}}) {
            for (int64_t hour = 0; hour < 72; ++hour) {
                const int64_t now = start + hour * 3600 + 59;
                set_now(now);
                const std::string today = SaveService::today_key();
                const std::string yesterday = SaveService::yesterday_key();
                // The day before: step back in whole hours until the local date changes.
                int64_t back = now;
                std::string previous = today;
                // Going back a flat 86400 seconds would be wrong around a clock change. In New
                // York, 2024-03-10 has only 23 hours, so 24 hours before 00:00:59 on the 11th is
                // 23:00:59 on the 9th, and the 10th is skipped. Hourly steps stop at the first
                // earlier date.
                while (previous == today) {
                    back -= 3600;
                    const eng::WallDate d = eng::Clock::date_from_unix(back, true);
                    previous = eng::Log::format("%04lld-%02lld-%02lld", static_cast<long long>(d.year),
                                                static_cast<long long>(d.month), static_cast<long long>(d.day));
                }
                ASSERT_EQ(yesterday, previous) << zone << " at " << now;
                ASSERT_EQ(today.size(), 10u);
            }
        }
    }
    // An unset TZ and an empty one differ: unset means the system's default zone, empty means UTC.
    // So a variable that was not there is removed, not set to "".
    if (previous_tz) {
        setenv("TZ", saved_tz.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(MetaProgress, GmUnlockGivesEveryFieldAScoreWithoutTheEndlessMode) {
    saves.unlock_all_fields_for_gm();
    EXPECT_EQ(saves.field_clear_score("old_street"), 1);
    EXPECT_EQ(saves.field_best_score("old_street"), 1);
    const Json meta = read_json(SaveService::META_PATH);
    // The clear on old_street given by the unlock does not open the endless mode here; both flags
    // are written as false.
    EXPECT_EQ(meta["permanent_mode_unlocked"], false);
    EXPECT_EQ(meta["permanent_onboarding_pending"], false);
    saves.record_field_clear_score("old_street", 40);
    saves.unlock_all_fields_for_gm();
    // A second unlock only fills in missing scores: the 40 earned in between is not put back to 1.
    EXPECT_EQ(saves.field_clear_score("old_street"), 40);
}

}  // namespace
}  // namespace lm::save_testing
