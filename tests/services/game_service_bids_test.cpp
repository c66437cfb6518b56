/*
 * Follows a collector's bid from its start to its end. It can come from the collector card, from
 * opening a stone past a checkpoint, from entering the scratch phase or from the tutorial, and it
 * then waits in `last_bid_price` until it is accepted, declined or dropped on leaving the phase. A
 * price above 0 blocks another card call or entry offer, so tests decline or zero it before they
 * ask again. Natural bids are rolled from the stone's seed, the checkpoint and the day, which lets
 * a test recompute one; where a certain outcome is needed, the config forces the chances.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/numbers.h"
#include "engine/core/random_stream.h"
#include "services/trade_fixture.h"
#include "systems/runtime/economy_config.h"

namespace {

using lm::Phase;
using lm::testing_services::Journal;
using lm::testing_services::plain_stone;
using lm::testing_services::TradeTest;

class CollectorBids : public TradeTest {
protected:
    // Collectors that always bid and always show; the checkpoint tests turn the chance down again.
    void always_bid(double chance = 1.0) {
        // The bonus for valuable stones, the threshold for showing a bid and the lucky buyers are
        // all set to 0 as well. That leaves `chance` alone to decide: at 0.0 even a valuable stone
        // gets no bid, at 1.0 every roll passes and is shown.
        write_config("economy_config.json",
                     eng::Json{{"collector",
                                {{"bid_chance", chance},
                                 {"high_value_bid_chance_bonus_cap", 0.0},
                                 {"natural_bid_min_purchase_multiplier", 0.0},
                                 {"lucky_buyer_chance", 0.0}}}}
                         .dump());
    }
    std::shared_ptr<lm::StoneData> blank_opened(int64_t seed) {
        auto stone = own_selected(seed, 500, 1.0);
        // own_selected() leaves the stone selected. Dropping the selection keeps it owned and lets
        // a test see that the entry offer selects a stone by itself.
        game->selected_stone.reset();
        return stone;
    }
};

TEST_F(CollectorBids, CardLevelWidensTheMultiplierRange) {
    struct Case {
        int64_t card;
        double min;
        double max;
    };
    for (const Case c : {Case{0, 0.85, 1.2}, Case{1, 0.95, 1.28}, Case{3, 1.17, 1.45}}) {
        // Cleared first so that each case has just the one card at its own level. Compared with no
        // card, level 1 adds 0.10 to the minimum and 0.08 to the maximum; level 3 adds 0.32 and
        // 0.25.
        game->state.rogue_items.clear();
        if (c.card > 0) give_item("collector_card", c.card);
        EXPECT_NEAR(game->_collector_bid_min_multiplier(), c.min, 1e-9) << c.card;
        EXPECT_NEAR(game->_collector_bid_max_multiplier(), c.max, 1e-9) << c.card;
    }
}

// The toasts also fix the order of the checks. While a bid is pending, that is reported although
// the day's call is already used, and a sold stone is reported ahead of the spent call. Declining
// does not give the call back.
TEST_F(CollectorBids, CardAtLevelThreeBidsTheMaximumOnceADay) {
    auto stone = own_selected(11, 1000);  // unopened: its raw appraisal is its price
    EXPECT_FALSE(game->use_collector_card_on_selected_stone());
    give_item("collector_card", 3);
    ASSERT_TRUE(game->use_collector_card_on_selected_stone());
    EXPECT_EQ(game->last_bid_price, 1450);  // 1000 × (1.2 + 0.25); no yield bonus below level 6
    EXPECT_NEAR(game->last_bid_multiplier, 1.45, 1e-9);
    EXPECT_FALSE(game->use_collector_card_on_selected_stone());  // a bid is pending
    game->decline_collector_bid();
    EXPECT_FALSE(game->use_collector_card_on_selected_stone());  // the day's call is spent
    stone->sold = true;
    EXPECT_FALSE(game->use_collector_card_on_selected_stone());
    EXPECT_EQ(only("toast:"), (Journal{"toast:还没有藏家名片", "toast:藏家已经在出价", "toast:继续自己开",
                                       "toast:今日名片次数已用完", "toast:没有能出价的原石"}));
    EXPECT_EQ(only("bid_offered"), (Journal{"bid_offered:1450"}));
}

TEST_F(CollectorBids, CallsLeftFollowTheCardLevelTodaysUsesAndANewDay) {
    EXPECT_EQ(game->collector_calls_left(), 0);  // no card
    give_item("collector_card", 1);
    EXPECT_EQ(game->collector_calls_left(), 1);
    game->state.mark_item_used("collector_card");
    EXPECT_EQ(game->collector_calls_left(), 0);
    game->state.mark_item_used("collector_card");  // more uses than calls never go below 0
    EXPECT_EQ(game->collector_calls_left(), 0);
    // The uses counted so far belong to the old day, so the new day starts again with the full
    // single call of level 1.
    game->state.advance_day_or_finish();
    EXPECT_EQ(game->collector_calls_left(), 1);
}

TEST_F(CollectorBids, AJumpPastSeveralCheckpointsSpendsThemInOrderOnePerRequest) {
    always_bid(0.0);
    auto stone = own_selected(21, 800, 0.5);
    // At 0.5 opened, checkpoints 0 to 3 have all been passed, but one request handles one
    // checkpoint, so it takes four. Each roll fails here and its index is used up all the same.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(game->evaluate_collector_bid(), 0);
    EXPECT_EQ(stone->evaluated_bid_indices, (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(stone->next_bid_checkpoint_index(), -1);  // 0.6 is not reached yet
    EXPECT_EQ(game->evaluate_collector_bid(), 0);
    EXPECT_TRUE(only("bid_offered").empty());
}

TEST_F(CollectorBids, ANaturalBidFollowsTheStoneCheckpointAndDay) {
    always_bid();
    auto stone = own_selected(31, 800, 0.5);
    const int64_t bid = game->evaluate_collector_bid();
    ASSERT_GT(bid, 0);
    EXPECT_EQ(stone->evaluated_bid_indices, (std::vector<int64_t>{0}));  // the rest wait for the next request

    // The roll of checkpoint 0 on day 1: seeded with stone seed + 0 × 83 + 1 × 499.
    eng::RandomStream rng(static_cast<int64_t>(31 + 499));
    // The first draw decides whether a bid comes at all and is thrown away here; the second gives
    // the multiplier in the range without a card. One draw more or less in the game would shift
    // this result.
    rng.next_u01();
    const double m = rng.next_real(0.85, 1.2);
    EXPECT_DOUBLE_EQ(game->last_bid_multiplier, m);
    EXPECT_EQ(bid, lm::EconomyConfig::collector_bid_price(stone.get(), m));
    EXPECT_EQ(only("bid_offered"), (Journal{"bid_offered:" + std::to_string(bid)}));
    // A natural bid announces itself with bid_offered alone, while the entry offer also publishes
    // run_changed.
    EXPECT_TRUE(only("run_changed").empty());

    // Another stone with the same seed at the same checkpoint and day gets the same bid.
    game->decline_collector_bid();
    auto twin = own_selected(31, 800, 0.5);
    EXPECT_EQ(game->evaluate_collector_bid(), bid);
}

TEST_F(CollectorBids, ABidUnderTheShowThresholdStillSpendsItsCheckpoint) {
    // The bid itself is certain, but a threshold multiplier of 100 lies far above what it can
    // reach, so it is not shown. The checkpoint is spent even so, and asking again cannot roll it
    // anew.
    write_config("economy_config.json",
                 eng::Json{{"collector", {{"bid_chance", 1.0}, {"natural_bid_min_purchase_multiplier", 100.0}}}}.dump());
    auto stone = own_selected(41, 800, 0.3);
    EXPECT_EQ(game->evaluate_collector_bid(), 0);
    EXPECT_EQ(game->last_bid_price, 0);
    EXPECT_EQ(stone->evaluated_bid_indices.size(), 1u);
}

TEST_F(CollectorBids, TutorialAndUsedStonesGetNoNaturalBid) {
    always_bid();
    auto stone = own_selected(51, 800, 0.5);
    game->state.tutorial_run = true;
    EXPECT_EQ(game->evaluate_collector_bid(), 0);
    game->state.tutorial_run = false;
    stone->processed = true;
    EXPECT_EQ(game->evaluate_collector_bid(), 0);
    // These refusals come before any checkpoint is touched, so a tutorial or a used stone does not
    // spend one.
    EXPECT_TRUE(stone->evaluated_bid_indices.empty());
}

TEST_F(CollectorBids, EntryOfferGoesToABlankOpenedStoneOncePerDayAndSelectsIt) {
    always_bid();
    // The unopened stone and the banded one both stand ahead of the blank one among the owned
    // stones. The offer for 62 therefore shows that they were passed over, not just placed later.
    own(plain_stone(60, 300));  // not opened
    auto banded = blank_opened(61);
    banded->color_band_count = 1;  // never offered for
    auto blank = blank_opened(62);
    game->_set_phase(Phase::SCRATCH);
    journal.clear();

    const int64_t price = game->offer_collector_bid_on_scratch_entry();
    ASSERT_GT(price, 0);
    EXPECT_EQ(game->selected_stone, blank);
    EXPECT_EQ(game->last_bid_price, price);
    // The new selection is announced before the bid, so a listener to bid_offered already finds
    // the right stone selected. run_changed closes the sequence.
    EXPECT_EQ(journal, (Journal{"stone_changed:62", "bid_offered:" + std::to_string(price), "sfx:talk", "run_changed"}));

    game->decline_collector_bid();
    // The stone counts as seen once it has had its offer, even though the bid was declined. It
    // becomes available again with the new day.
    EXPECT_EQ(game->offer_collector_bid_on_scratch_entry(), 0);  // seen today
    game->state.start_new_day();
    EXPECT_GT(game->offer_collector_bid_on_scratch_entry(), 0);
}

// Each obstacle is removed before the next is tried, and the last call succeeds with the same
// stone. A refused call therefore does not use up the stone's offer for the day.
TEST_F(CollectorBids, EntryOfferOnlyInScratchWithoutAPendingBidAndNotInTheTutorial) {
    blank_opened(70);
    EXPECT_EQ(game->offer_collector_bid_on_scratch_entry(), 0);  // BUY
    game->_set_phase(Phase::SCRATCH);
    game->state.tutorial_run = true;
    EXPECT_EQ(game->offer_collector_bid_on_scratch_entry(), 0);
    game->state.tutorial_run = false;
    game->last_bid_price = 5;
    EXPECT_EQ(game->offer_collector_bid_on_scratch_entry(), 0);
    game->last_bid_price = 0;
    EXPECT_GT(game->offer_collector_bid_on_scratch_entry(), 0);
}

TEST_F(CollectorBids, BuyingIntoScratchBringsTheEntryOffer) {
    blank_opened(75);
    // The run is still in BUY here. The offer is made as part of the phase change, with no
    // separate call.
    game->continue_phase();
    EXPECT_EQ(game->phase, Phase::SCRATCH);
    EXPECT_GT(game->last_bid_price, 0);
    EXPECT_EQ(game->selected_stone->seed, 75);
}

TEST_F(CollectorBids, ChosenOneAndLuckyBuyersPayTheirFixedMultiples) {
    use_shipped_config("character_db.json");
    auto chosen = blank_opened(80);
    // Tier 4 with two small and two big cracks is what brings the buyer who pays 10000 times the
    // appraisal. max() repeats the floor of 1 for an appraisal that rounds to 0.
    chosen->base_tier = 4;
    chosen->small_crack_count = 2;
    chosen->big_crack_count = 2;
    game->_set_phase(Phase::SCRATCH);
    const double appraisal = chosen->raw_current_appraisal_value();
    EXPECT_EQ(game->offer_collector_bid_on_scratch_entry(), std::max<int64_t>(1, eng::round_half_away(appraisal * 10000)));
    EXPECT_DOUBLE_EQ(game->last_bid_multiplier, 10000.0);
    EXPECT_EQ(game->_collector_character_id_for(chosen.get(), game->last_bid_multiplier), "collector_jin_laoye");

    // A chance of 1.0 makes the lucky buyer certain. `chosen` has already had its offer today, so
    // the next one goes to the new stone, at 50 times its appraisal.
    write_config("economy_config.json", eng::Json{{"collector", {{"lucky_buyer_chance", 1.0}}}}.dump());
    game->decline_collector_bid();
    auto lucky = blank_opened(81);
    EXPECT_EQ(game->offer_collector_bid_on_scratch_entry(),
              std::max<int64_t>(1, eng::round_half_away(lucky->raw_current_appraisal_value() * 50)));
    EXPECT_EQ(game->_collector_character_id_for(lucky.get(), game->last_bid_multiplier), "collector_qian_laoban");
}

TEST_F(CollectorBids, LowValueStonesMeetTheStoneLoverAndOthersTheirBin) {
    use_shipped_config("character_db.json");
    lm::StoneData low = plain_stone(90, 1000);
    low.opened_ratio = 0.9;  // nothing revealed: only the closed tenth keeps its price
    ASSERT_TRUE(lm::EconomyConfig::is_low_value_stone(&low));
    // The stone's low value decides here; the stone lover does not depend on the multiplier bins
    // that the next stone goes through.
    EXPECT_EQ(game->_collector_character_id_for(&low, 1.0), "collector_a_shi");
    lm::StoneData fresh = plain_stone(91, 1000);
    // rfind() with position 0 looks at the very start of the string, so a result of 0 means the id
    // begins with "collector_".
    EXPECT_EQ(game->_collector_character_id_for(&fresh, 1.3).rfind("collector_", 0), 0u);
    const std::string eager = game->_collector_character_id_for(&fresh, 1.3);
    // Two ids are accepted because the test fixes the group that belongs to this multiplier, not
    // which of its members is picked.
    EXPECT_TRUE(eager == "collector_gu_yan" || eager == "collector_qian_laoban") << eager;
    EXPECT_EQ(game->_collector_character_id_for(nullptr, 1.3), "");
}

TEST_F(CollectorBids, AcceptingSellsTheStoneAndOffersForTheNextBlankOne) {
    always_bid();
    auto first = blank_opened(100);
    auto second = blank_opened(101);
    game->_set_phase(Phase::SCRATCH);
    const int64_t bid = game->offer_collector_bid_on_scratch_entry();
    // Read from the selection instead of assuming `first`, so the test holds whichever of the two
    // blank stones gets the first offer.
    const auto sold = game->selected_stone;
    const int64_t cash = game->state.cash;
    journal.clear();

    ASSERT_TRUE(game->accept_collector_bid());
    EXPECT_TRUE(sold->sold);
    EXPECT_EQ(game->state.cash, cash + bid);
    EXPECT_EQ(game->state.cash_earned_today, bid);
    EXPECT_EQ(game->state.owned_stones.size(), 1u);
    // The other blank stone gets its own entry offer at once.
    ASSERT_NE(game->selected_stone, nullptr);
    EXPECT_NE(game->selected_stone, sold);
    EXPECT_GT(game->last_bid_price, 0);
    // Just the five entries of the sale are compared, since the offer for the other stone adds its
    // own behind them.
    const Journal head(journal.begin(), journal.begin() + 5);
    EXPECT_EQ(head, (Journal{"sfx:income", "cash_changed:" + std::to_string(cash + bid),
                             "toast:藏家收走原石，进账 " + std::to_string(bid), "sfx:open_store", "run_changed"}));

    // This sells the last stone, so no further offer follows and the selection is empty.
    ASSERT_TRUE(game->accept_collector_bid());
    EXPECT_TRUE(game->state.owned_stones.empty());
    EXPECT_EQ(game->selected_stone, nullptr);
    EXPECT_EQ(game->last_bid_price, 0);
    EXPECT_FALSE(game->accept_collector_bid());  // a second press finds no bid
    (void)first;
    (void)second;
}

TEST_F(CollectorBids, ABidOnAStoneNotOwnedPaysNothing) {
    auto owned = own_selected(120, 500, 1.0);
    auto market = std::make_shared<lm::StoneData>(plain_stone(121, 500));
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"a market stone selected", [&] { game->selected_stone = market; }},
        {"an already sold stone", [&] {
             owned->sold = true;
             game->selected_stone = owned;
         }},
    };
    for (const Case& c : cases) {
        c.arrange();
        // Set anew for every case, because the refused accept before it has cleared the price.
        game->last_bid_price = 900;
        const int64_t cash = game->state.cash;
        EXPECT_FALSE(game->accept_collector_bid()) << c.what;
        EXPECT_EQ(game->state.cash, cash) << c.what;
        // The refusal also drops the bid, so pressing again cannot turn it into a payment later.
        EXPECT_EQ(game->last_bid_price, 0) << c.what;
    }
}

TEST_F(CollectorBids, DecliningDropsTheBidQuietly) {
    own_selected(110, 1000);
    // Puts a bid of 500 in place without any roll, so the test depends on neither seed nor config.
    game->force_tutorial_collector_bid(500);
    journal.clear();
    game->decline_collector_bid();
    EXPECT_EQ(game->last_bid_price, 0);
    // Declining sends the toast and a click sound, with no cash_changed and no run_changed.
    EXPECT_EQ(journal, (Journal{"toast:继续自己开", "sfx:click_stone"}));
    EXPECT_FALSE(game->accept_collector_bid());
}

TEST_F(CollectorBids, LeavingScratchDropsAPendingBid) {
    own_selected(120, 1000, 1.0);
    game->_set_phase(Phase::SCRATCH);
    game->force_tutorial_collector_bid(500);
    // Nobody accepted or declined the bid; the phase change alone has to clear it, or it could
    // still be accepted in CRAFT.
    game->continue_phase();  // to CRAFT
    EXPECT_EQ(game->last_bid_price, 0);
}

}  // namespace
