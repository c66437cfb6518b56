/*
 * Plays the tutorial, a one-day run with two fixed stones, a forced collector bid and a customer
 * with a fixed price. The run is started first and the guardrails then adjust its state; after
 * that it moves through the ordinary phases from buying to rent. Paying the rent, leaving for the
 * lobby and forfeiting all complete it, and the reward is granted once. Further tests check the
 * stones themselves, the geometry of their value points, and how a start from the first step
 * treats stored progress and an old save.
 */
#include <gtest/gtest.h>

#include "services/trade_fixture.h"
#include "systems/runtime/tutorial_stones.h"

namespace {

using lm::Phase;
using lm::TutorialStones;
using lm::testing_services::Journal;
using lm::testing_services::TradeTest;

class TutorialRun : public TradeTest {
protected:
    // The tutorial as the main screen starts it: the run, then its first-day guardrails.
    void start_tutorial() {
        game->set_pack_market_source(nullptr);
        game->start_tutorial_run(TutorialStones::TUTORIAL_RUN_SEED, eng::Json{{"id", "old_street"}});
        // The guardrails change the state that the start leaves behind, so they have to come
        // second.
        TutorialStones::apply_first_day_guardrails(game->state);
        journal.clear();
    }
};

TEST_F(TutorialRun, TheScriptedDayEndsOnDayOneWithItsResult) {
    // The cutting step below works with a real blueprint shape, so the shipped shapes are loaded
    // before the run starts.
    use_shipped_config("craft_blueprints.json");
    start_tutorial();
    ASSERT_EQ(game->state.generated_stones.size(), 2u);
    EXPECT_TRUE(only("save:").empty());  // a tutorial run is written only when asked for

    // Buy both stones (each is market index 0 when bought).
    ASSERT_TRUE(game->buy_stone(0));
    ASSERT_TRUE(game->buy_stone(0));
    game->continue_phase();
    ASSERT_EQ(game->phase, Phase::SCRATCH);
    EXPECT_EQ(game->last_bid_price, 0);  // no entry offers in the tutorial

    // The collector stone, partly opened, takes the forced bid.
    auto collector = game->state.owned_stones[0];
    ASSERT_EQ(collector->seed, TutorialStones::COLLECTOR_STONE_SEED);
    game->select_owned_stone(0);
    collector->stamp_scratch_detailed({0.5f, 0.5f}, 0.1, 16);
    // The ordinary evaluation brings no bid even for an opened stone, so in this run the collector
    // comes through the forced call.
    EXPECT_EQ(game->evaluate_collector_bid(), 0);
    ASSERT_TRUE(game->force_tutorial_collector_bid(lm::GameService::TUTORIAL_COLLECTOR_BID));
    EXPECT_FALSE(game->force_tutorial_collector_bid(1));  // one bid at a time
    // The refused second call leaves the first bid untouched.
    EXPECT_EQ(game->last_bid_price, 18888);
    EXPECT_DOUBLE_EQ(game->last_bid_multiplier, 1.38);
    ASSERT_TRUE(game->accept_collector_bid());

    // The craft stone, opened whole, is cut with the plain tablet at its automatic position.
    auto craft = game->selected_stone;
    ASSERT_NE(craft, nullptr);
    EXPECT_EQ(craft->seed, TutorialStones::CRAFT_STONE_SEED);
    craft->force_open();
    game->continue_phase();
    ASSERT_EQ(game->phase, Phase::CRAFT);
    const auto placement = craft->auto_craft_position(2);
    // The position is optional, so it has to be checked before it is used.
    ASSERT_TRUE(placement.has_value());
    craft->add_craft_shape(2, *placement);
    const auto pieces = game->produce_selected_stone_shapes();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_GE(pieces[0]->sell_price, 16666);
    EXPECT_EQ(pieces[0]->jewelry_name, "顶级满绿无事牌");

    // One customer buys it at the tutorial price; the rent of 200 ends the tutorial.
    game->continue_phase();
    ASSERT_EQ(game->phase, Phase::SELL);
    // The customer comes on entering SELL and offers the tutorial price, even if the cut piece is
    // priced higher.
    EXPECT_EQ(game->state.current_customer_offer, 16666);
    ASSERT_TRUE(game->accept_customer_offer());
    game->continue_phase();
    ASSERT_EQ(game->phase, Phase::RENT);
    // Read after the sale, so that the difference below is the rent of 200 alone.
    const int64_t cash = game->state.cash;
    journal.clear();
    ASSERT_TRUE(game->pay_rent());

    EXPECT_EQ(game->phase, Phase::RESULT);
    // No second day begins, because day one is also the last day of a tutorial.
    EXPECT_EQ(game->state.day, 1);
    EXPECT_TRUE(game->state.is_finished);
    EXPECT_EQ(game->state.cash, cash - 200);
    EXPECT_EQ(game->state.final_score, game->state.cash);
    // The flags change over on payment: the run is no longer active and its result is, so the
    // result screen can still be told from that of an ordinary run.
    EXPECT_TRUE(game->tutorial_result_active);
    EXPECT_FALSE(game->tutorial_run_active);
    EXPECT_FALSE(game->state.tutorial_run);
    EXPECT_TRUE(saves.tutorial_completed);
    // No run_finished, no leaderboard or field score: the tutorial has its own result.
    EXPECT_EQ(journal, (Journal{"sfx:pay", "cash_changed:" + std::to_string(cash - 200), "toast:缴租 200",
                                "reward_claimed:tutorial_completion_reward", "tutorial_completed", "delete",
                                "phase_changed:6", "run_changed"}));
    EXPECT_FALSE(game->pay_rent());
    // Going to the lobby from the result must not write the finished run back to disk.
    game->enter_lobby();
    EXPECT_TRUE(only("save:").empty());
}

TEST_F(TutorialRun, TheForcedBidAsksForTheMaximumWithoutAPrice) {
    own_selected(5, 1000);
    ASSERT_TRUE(game->force_tutorial_collector_bid(0));
    // A price of 0 stands for the highest multiplier, so a stone at 1000 gets 1000 × 1.2 = 1200.
    EXPECT_EQ(game->last_bid_price, 1200);
    EXPECT_DOUBLE_EQ(game->last_bid_multiplier, 1.2);
    // The open bid is declined first, because it would block the next call by itself; the refusal
    // below then comes from the sold flag.
    game->decline_collector_bid();
    game->selected_stone->sold = true;
    EXPECT_FALSE(game->force_tutorial_collector_bid(18888));
    EXPECT_EQ(game->last_bid_price, 0);
}

TEST_F(TutorialRun, LeavingForTheLobbyCompletesItAndDeletesTheSave) {
    start_tutorial();
    // Leaving early counts as completing the tutorial, so the stored run is deleted instead of
    // saved for later.
    game->enter_lobby();
    EXPECT_TRUE(game->in_lobby);
    EXPECT_TRUE(saves.tutorial_completed);
    EXPECT_FALSE(game->tutorial_run_active);
    EXPECT_EQ(only("save:"), Journal{});
    EXPECT_EQ(only("delete"), (Journal{"delete"}));
}

TEST_F(TutorialRun, ForfeitReturnsToTheLobbyWithoutAPayout) {
    start_tutorial();
    game->state.cash = 1000;
    game->forfeit_run();
    EXPECT_TRUE(game->in_lobby);
    EXPECT_EQ(game->phase, Phase::BUY);  // left as it was
    // An ordinary forfeit would have left 500, half the cash.
    EXPECT_EQ(game->state.cash, 1000);
    EXPECT_TRUE(saves.tutorial_completed);
    EXPECT_TRUE(only("run_finished").empty());
    EXPECT_TRUE(only("phase_changed").empty());
}

TEST_F(TutorialRun, TheRewardIsGrantedOnlyOnce) {
    start_tutorial();
    EXPECT_TRUE(game->_complete_tutorial_once());
    EXPECT_FALSE(game->_complete_tutorial_once());
    EXPECT_EQ(only("reward_claimed"), (Journal{"reward_claimed:tutorial_completion_reward"}));
    // The run is marked as claimed although its own diamond amount stays 0; the tutorial reward is
    // reported through its own event.
    EXPECT_TRUE(game->state.reward_diamonds_claimed);
    EXPECT_EQ(game->state.reward_diamonds, 0);
}

TEST_F(TutorialRun, GuardrailsFixTheFirstDay) {
    start_tutorial();
    // A reference to the live state, so the checks after the second call see the changed values.
    const lm::RunState& s = game->state;
    ASSERT_EQ(s.generated_stones.size(), 2u);
    EXPECT_EQ(s.generated_stones[0]->seed, TutorialStones::COLLECTOR_STONE_SEED);
    EXPECT_EQ(s.generated_stones[1]->seed, TutorialStones::CRAFT_STONE_SEED);
    EXPECT_EQ(s.cash, 3666);  // a larger starting cash stays
    EXPECT_EQ(s.rent_due, 200);
    EXPECT_GE(s.customer_visits_remaining, 1);
    EXPECT_GE(s.customer_visits_today, s.customer_visits_remaining);
    EXPECT_TRUE(s.shop_items.empty());

    // These values lie below the guardrails: cash is lifted to 900 and visits to 1, and the day's
    // visits follow so that they are not fewer than those remaining.
    game->state.cash = 10;
    game->state.customer_visits_remaining = 0;
    game->state.customer_visits_today = 0;
    TutorialStones::apply_first_day_guardrails(game->state);
    EXPECT_EQ(s.cash, 900);
    EXPECT_EQ(s.customer_visits_remaining, 1);
    EXPECT_EQ(s.customer_visits_today, 1);
}

TEST(TutorialStonesBuild, TwoAppraisedFullGreenStonesWithoutCracksTheSameEveryTime) {
    const std::vector<lm::StoneData> first = TutorialStones::stones();
    // Built a second time so that the loop can compare the two results field by field through
    // their saved form.
    const std::vector<lm::StoneData> again = TutorialStones::stones();
    ASSERT_EQ(first.size(), 2u);
    struct Expect {
        const char* name;
        int64_t price;
        double floor;
        int64_t lo;
        int64_t hi;
    };
    // The appraisal range is 0.82 to 1.08 times the value floor: 18000 gives 14760 to 19440, and
    // 26000 gives 21320 to 28080.
    const Expect expect[] = {{"顶级满绿藏家料", 120, 18000.0, 14760, 19440}, {"顶级满绿无事牌料", 160, 26000.0, 21320, 28080}};
    for (size_t i = 0; i < 2; ++i) {
        const lm::StoneData& s = first[i];
        EXPECT_EQ(s.display_name, expect[i].name);
        EXPECT_EQ(s.purchase_price, expect[i].price);
        EXPECT_GE(s.true_value, expect[i].floor);
        EXPECT_TRUE(s.appraised);
        EXPECT_EQ(s.appraisal_min_value, expect[i].lo);
        EXPECT_EQ(s.appraisal_max_value, expect[i].hi);
        EXPECT_EQ(s.color_profile_id, "imperial_green");
        EXPECT_EQ(s.base_tier, 0);
        EXPECT_EQ(s.base_variant, static_cast<int64_t>(i));
        EXPECT_EQ(s.bo_count, 6);
        EXPECT_EQ(s.color_band_count, 8);
        EXPECT_EQ(s.small_crack_count + s.big_crack_count, 0);
        // One layer for each of the 6 and the 8 counted above, 14 in all.
        ASSERT_EQ(s.layers.size(), 14u);
        for (const auto& layer : s.layers) EXPECT_FALSE(layer.is_crack());
        // Layer 0 has the five points of a blob and layer 6 the nine of a band, so the bands start
        // right after the first six layers.
        EXPECT_EQ(s.layers[0].value_points.size(), 5u);
        EXPECT_EQ(s.layers[6].value_points.size(), 9u);
        EXPECT_EQ(s.opened_ratio, 0.0);
        EXPECT_EQ(s.to_run_dict(), again[i].to_run_dict());
    }
}

TEST(TutorialStonesBuild, ValuePointsFollowTheBlobAndBandRulesInsideTheClampBox) {
    // The second argument scales both offsets and sizes. The first point has size 0.105 × 1.18 =
    // 0.1239, and the next sits 0.055 × 1.18 = 0.0649 to its right at 0.86 of that size.
    const auto blob = TutorialStones::_blob_value_points({0.5f, 0.48f}, 1.18);
    ASSERT_EQ(blob.size(), 5u);
    EXPECT_NEAR(blob[0].z, 0.105 * 1.18, 1e-6);
    EXPECT_NEAR(blob[1].x, 0.5 + 0.055 * 1.18, 1e-6);
    EXPECT_NEAR(blob[1].z, 0.105 * 1.18 * 0.86, 1e-6);
    EXPECT_NEAR(blob[4].y, 0.48 - 0.05 * 1.18, 1e-6);

    const auto band = TutorialStones::_band_value_points({0.5f, 0.78f}, 0.0, 1.12);
    ASSERT_EQ(band.size(), 9u);
    // At scale 1.12 the band starts 0.16 × 1.12 = 0.1792 left of the centre, at 0.3208. With an
    // angle of 0 the point after it stays at the centre's height.
    EXPECT_NEAR(band[0].x, 0.5 - 0.16 * 1.12, 1e-6);
    EXPECT_NEAR(band[1].y, 0.78, 1e-6);
    EXPECT_NEAR(band[4].y, 0.86, 1e-6);  // 0.78 + 0.62 × 0.1792 is clamped to 0.86
    for (const auto& p : band) EXPECT_NEAR(p.z, 0.095 * 1.12, 1e-6);
}

}  // namespace

namespace {

TEST_F(TutorialRun, AStartFromTheFirstStepResetsProgressAndSavesOrDeletesAsAsked) {
    struct Case {
        const char* name;
        bool completed;
        bool replay;
        bool persist;
        // The start also reports other events, which are filtered out before the comparison.
        Journal expected;  // rewards, resets, saves and deletes, in order
    };
    const Case cases[] = {
        {"first time, unsaved, no old save", false, false, false, {"tutorial_reset"}},
        // The start writes the run, then the run with its first day fixed.
        {"first time, saved", false, false, true, {"tutorial_reset", "save:1:day", "save:1:day"}},
        {"completed, no replay", true, false, false, {}},
        {"replay of a completed tutorial", true, true, false,
         {"reward_claimed:tutorial_completion_reward", "tutorial_reset"}},
        {"replay, old save deleted", false, true, false, {"tutorial_reset", "delete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same game runs all the cases, so each one sets the market source and the saved flags
        // again before its start.
        game->set_pack_market_source(nullptr);
        saves.tutorial_completed = c.completed;
        // Whether an old save exists is read from the case name, so changing that wording changes
        // what the case tests.
        saves.run_saved = std::string(c.name).find("old save deleted") != std::string::npos;
        journal.clear();
        game->start_tutorial_from_first_step(c.replay, c.persist);
        Journal seen;
        for (const std::string& entry : journal) {
            // Rewards and saves are matched by their beginning because details follow; the other
            // two must match whole, so delete_for_state is not taken for a delete.
            if (entry.rfind("reward_claimed", 0) == 0 || entry == "tutorial_reset" || entry.rfind("save:", 0) == 0 ||
                entry == "delete") {
                seen.push_back(entry);
            }
        }
        EXPECT_EQ(seen, c.expected);
        // This also holds for a completed tutorial without a replay: it starts again, but its
        // progress is not reset.
        EXPECT_TRUE(game->tutorial_run_active);
        EXPECT_EQ(game->run_days(), 1);
        EXPECT_TRUE(game->is_last_day());
        // The test does not apply the guardrails itself, so this rent shows that the start has
        // done so.
        EXPECT_EQ(game->rent_due_after_discount(), TutorialStones::GUARDRAIL_RENT_DUE);
    }
}

}  // namespace
