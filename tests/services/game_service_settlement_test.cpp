/*
 * Settles the money at the end of a day: paying rent, finishing or forfeiting a run, and buying or
 * refreshing items in the shop. Paying leads to the item shop on earlier days and to the result on
 * day six, where the cash left becomes the score. Helpers put the game straight into RENT or
 * ITEM_SHOP and then clear the journal, so a test sees its own calls alone. The leaderboard double
 * writes into that same journal, which lets the tests check the order of score, save and phase
 * events together.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "services/leaderboard_submissions.h"
#include "services/trade_fixture.h"
#include "systems/runtime/stone_generator.h"

namespace {

constexpr int64_t TOP = std::numeric_limits<int64_t>::max();
// Fits into int64, whose limit is about 9.22e18, but two of these added together do not.
constexpr int64_t HUGE_PRICE = 9000000000000000000;

using lm::Phase;
using lm::testing_services::Journal;
using lm::testing_services::TradeTest;

// Writes "board:<field>:<score>" for every submitted score.
class RecordingLeaderboard : public lm::LeaderboardSubmissions {
public:
    explicit RecordingLeaderboard(Journal& journal) : _journal(journal) {}
    void submit_score(const std::string& field_id, int64_t score) override {
        _journal.push_back("board:" + field_id + ":" + std::to_string(score));
    }
    void submit_permanent_day(int64_t day) override { _journal.push_back("board_day:" + std::to_string(day)); }

private:
    // A reference, so scores land among the game's own events in the order they happen. The
    // journal must outlive the board.
    Journal& _journal;
};

class Settlement : public TradeTest {
protected:
    void SetUp() override {
        // The base set-up runs first, and then the board is registered under the service name
        // through which the game finds it.
        TradeTest::SetUp();
        eng::ServiceRegistry::main().add_external(lm::LeaderboardSubmissions::SERVICE_NAME, board);
    }
    // Day `day` of the default field, standing in RENT with this cash.
    void at_rent(int64_t day, int64_t cash) {
        // The day is set before start_new_day so that the rent fits it: 1710 on day 5, 1870 on day
        // 6. Cash is set afterwards, because starting a day can pay a pending bonus into it.
        game->state.day = day;
        game->state.start_new_day();
        game->state.cash = cash;
        game->_set_phase(Phase::RENT);
        journal.clear();
    }
    void at_shop(const std::vector<std::string>& item_ids) {
        game->state.shop_items.clear();
        // The outer loop runs over the definitions, so the shop is in definition order, not in the
        // order of the ids passed in. An id with no definition adds nothing.
        for (const lm::RogueItemDef& def : lm::ItemConfig::rogue_item_defs()) {
            for (const std::string& id : item_ids) {
                if (def.item_id == id) game->state.shop_items.push_back(def);
            }
        }
        game->_set_phase(Phase::ITEM_SHOP);
        journal.clear();
    }
    // The base class, and the journal with it, is constructed before this member, so the reference
    // is valid here.
    RecordingLeaderboard board{journal};
};

TEST_F(Settlement, RentOfADayBeforeTheLastLeadsToTheShop) {
    at_rent(5, 5000);
    ASSERT_TRUE(game->pay_rent());
    EXPECT_EQ(game->state.cash, 5000 - 1710);
    EXPECT_EQ(game->phase, Phase::ITEM_SHOP);
    EXPECT_FALSE(game->state.is_finished);
    // The cash is taken and announced before the phase changes to the shop, which is phase 4.
    EXPECT_EQ(journal, (Journal{"sfx:pay", "cash_changed:3290", "toast:缴租 1710", "phase_changed:4", "run_changed"}));
}

TEST_F(Settlement, TheLastRentSettlesTheRunOnce) {
    at_rent(6, 5000);
    ASSERT_TRUE(game->pay_rent());
    EXPECT_EQ(game->phase, Phase::RESULT);
    EXPECT_TRUE(game->state.is_finished);
    // 5000 - 1870 = 3130, and with the field multiplier off the score is the cash left.
    EXPECT_EQ(game->state.final_score, 3130);
    EXPECT_TRUE(game->state.reward_diamonds_claimed);
    // The score goes to the leaderboard and the field record before the saved run is deleted, and
    // run_finished follows the phase change, so a listener finds the game already in RESULT.
    EXPECT_EQ(journal, (Journal{"sfx:pay", "cash_changed:3130", "toast:缴租 1870", "board:old_street:3130",
                                "clear_score:old_street:3130", "sync_unlock", "delete_for_state", "phase_changed:6",
                                "run_finished:3130", "run_changed"}));
    EXPECT_EQ(game->session_completed_runs, 1);
    EXPECT_EQ(game->field_clear_counts["old_street"], 1);

    // A second press, and a forfeit from the result, change nothing.
    journal.clear();
    EXPECT_FALSE(game->pay_rent());
    game->forfeit_run();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(game->state.cash, 3130);
    EXPECT_EQ(game->state.final_score, 3130);
}

TEST_F(Settlement, RentIsPaidOnlyInTheRentPhase) {
    // The cash would cover a rent, so the refusals below come from the phase alone.
    game->state.cash = 5000;
    for (Phase p : {Phase::BUY, Phase::SELL, Phase::ITEM_SHOP}) {
        game->_set_phase(p);
        journal.clear();
        EXPECT_FALSE(game->pay_rent());
        EXPECT_TRUE(journal.empty());
    }
    at_rent(1, 5000);
    // The phase is right and the cash is enough; the lobby flag by itself blocks the payment.
    game->in_lobby = true;
    EXPECT_FALSE(game->pay_rent());
    EXPECT_EQ(game->state.cash, 5000);
}

TEST_F(Settlement, TheRentCouponLowersWhatIsPaid) {
    give_item("rent_coupon", 1);
    at_rent(3, 2000);
    // Set after at_rent, since starting the day gives the rent its own value.
    game->state.rent_due = 1000;
    ASSERT_TRUE(game->pay_rent());
    EXPECT_EQ(game->state.cash, 1100);  // 1000 × 0.9
}

TEST_F(Settlement, ARentTheCashCannotCoverStaysDue) {
    at_rent(2, 100);
    EXPECT_FALSE(game->pay_rent());
    // A failed payment changes neither cash nor phase, so it can be tried again, and each try
    // shows the toast.
    EXPECT_FALSE(game->pay_rent());
    EXPECT_EQ(game->phase, Phase::RENT);
    EXPECT_EQ(game->state.cash, 100);
    EXPECT_EQ(only("toast:"), (Journal{"toast:现金不够交租", "toast:现金不够交租"}));
    EXPECT_EQ(game->consecutive_same_field_clears, 0);
}

TEST_F(Settlement, ForfeitPaysHalfTheCashAndHalfOfEachPieceOnce) {
    at_rent(3, 999);
    shelve(301);
    shelve(500);
    own(lm::testing_services::plain_stone(5, 700));  // rough stones count for nothing
    game->forfeit_run();
    EXPECT_EQ(game->state.cash, 901);  // 500 + 151 + 250, each half rounded away from zero
    EXPECT_EQ(game->state.final_score, 901);
    // A forfeit ends the run without finishing it: the leaderboard gets the score, but the journal
    // has no clear_score and no sync_unlock.
    EXPECT_FALSE(game->state.is_finished);
    EXPECT_TRUE(game->state.display_jewelry.empty());
    EXPECT_EQ(game->phase, Phase::RESULT);
    EXPECT_EQ(journal, (Journal{"board:old_street:901", "delete_for_state", "phase_changed:6", "run_finished:901",
                                "run_changed"}));

    journal.clear();
    game->forfeit_run();  // a second press: the payout is not halved again
    EXPECT_FALSE(game->pay_rent());
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(game->state.cash, 901);
}

// Money that no save can bring in any more, reached in memory: every sum stops at the int64 limit
// instead of wrapping round into a huge debt or a negative score.
TEST_F(Settlement, MoneySumsStopAtTheLimitInsteadOfWrapping) {
    struct Case {
        const char* name;
        // Runs against a fresh RENT state with huge cash and three huge pieces, and must leave the
        // cash exactly at the limit.
        std::function<void(lm::GameService& game, lm::EconomyService& economy)> act;
    };
    const Case cases[] = {
        {"forfeit of a shelf of huge pieces", [](lm::GameService& g, lm::EconomyService&) { g.forfeit_run(); }},
        {"bulk sale of a shelf of huge pieces",
         [this](lm::GameService& g, lm::EconomyService&) {
             write_config("economy_config.json", eng::Json{{"customer", {{"auto_sell_base_slots", 5}}}}.dump());
             // Three pieces at 9e18 are far beyond the limit even before they are added to the
             // cash, so the returned sum has to be capped as well as the day's earnings.
             EXPECT_EQ(g.sell_available_jewelry(), TOP);
             EXPECT_EQ(g.state.cash_earned_today, TOP);
         }},
        {"income on top of huge cash",
         [](lm::GameService& g, lm::EconomyService& e) {
             g.state.cash = HUGE_PRICE;
             e.earn(&g.state, HUGE_PRICE);
         }},
        {"next-day bonus on top of huge cash",
         [](lm::GameService& g, lm::EconomyService&) {
             g.state.cash = HUGE_PRICE;
             g.state.pending_next_day_cash_bonus = HUGE_PRICE;
             // Starting the day pays the pending bonus: 9e18 + 9e18 stops at the limit.
             g.state.start_new_day();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        at_rent(3, HUGE_PRICE);
        // Cases that do not sell leave their pieces behind, so the shelf is emptied before the
        // next three go on.
        game->state.display_jewelry.clear();
        // Three pieces are enough for the forfeit too: half the cash and half of each piece make 4
        // × 4.5e18 = 1.8e19, about twice the limit.
        for (int i = 0; i < 3; ++i) shelve(HUGE_PRICE);
        c.act(*game, *economy);
        EXPECT_EQ(game->state.cash, TOP);
        EXPECT_GE(game->state.final_score, 0);
    }
    // A refresh count no play reaches prices the refresh at the limit, never below zero.
    game->state.item_daily_uses[lm::GameService::SHOP_CASH_REFRESH_USE_KEY] = TOP / 2;
    // The price is 100 for each earlier refresh, so the multiplication itself has to be capped.
    EXPECT_EQ(game->shop_cash_refresh_cost(), TOP);
    game->state.mark_item_used(lm::GameService::SHOP_CASH_REFRESH_USE_KEY);
    // At the limit one more use must leave the count where it is, since adding one would overflow.
    game->state.item_daily_uses[lm::GameService::SHOP_CASH_REFRESH_USE_KEY] = TOP;
    game->state.mark_item_used(lm::GameService::SHOP_CASH_REFRESH_USE_KEY);
    EXPECT_EQ(game->state.item_used_today(lm::GameService::SHOP_CASH_REFRESH_USE_KEY), TOP);
}

TEST_F(Settlement, ForfeitFromTheLobbyDoesNothing) {
    game->state.cash = 1000;
    game->enter_lobby();
    journal.clear();
    // In the lobby the cash stays at 1000 instead of being halved.
    game->forfeit_run();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(game->state.cash, 1000);
}

TEST_F(Settlement, TheFieldMultiplierScoresWhenSwitchedOn) {
    write_config("economy_config.json", eng::Json{{"score", {{"use_field_multiplier", true}}}}.dump());
    // The rent of 1870 is added on top so that exactly 5000 is left to be doubled.
    at_rent(6, 5000 + 1870);
    ASSERT_TRUE(game->pay_rent());
    EXPECT_EQ(game->state.final_score, 10000);  // "老街口" has mult 2
}

TEST_F(Settlement, AShopPositionIsBoughtOnceAndItsItemActsAtOnce) {
    at_shop({"loupe", "bargain"});
    game->state.cash = 100000;
    // Positions start at zero, so this is the second item, the bargain.
    ASSERT_TRUE(game->buy_shop_item(1));
    EXPECT_EQ(game->state.item_level("bargain"), 1);
    EXPECT_EQ(only("toast:"), (Journal{"toast:入手 " + game->state.shop_items[1].display_name}));
    // Purchases are remembered by position, so the repeat is refused although there is cash for
    // it.
    EXPECT_FALSE(game->buy_shop_item(1));
    EXPECT_EQ(only("toast:").back(), "toast:该道具已购买");
    // The shop holds two items, so 2 is just past the end; a negative position is refused as well.
    EXPECT_FALSE(game->buy_shop_item(2));
    EXPECT_FALSE(game->buy_shop_item(-1));
    lm::StoneData stone = lm::testing_services::plain_stone(1, 1000);
    // The new item takes 12 percent off at level 1: 1000 becomes 880.
    EXPECT_EQ(game->effective_stone_price(&stone), 880);
}

TEST_F(Settlement, AnItemAtItsMaximumLevelIsNotChargedFor) {
    give_item("loupe", 3);
    at_shop({"loupe"});
    game->state.cash = 100000;
    EXPECT_FALSE(game->buy_shop_item(0));
    EXPECT_EQ(game->state.cash, 100000);
    EXPECT_EQ(game->state.item_level("loupe"), 3);
    EXPECT_EQ(journal, (Journal{"toast:已满级"}));
    // The position is not marked as bought either, so the refusal leaves no trace in the shop.
    EXPECT_TRUE(game->state.shop_purchased_indices.empty());
}

TEST_F(Settlement, ShopPurchasesRefuseOutsideTheShop) {
    at_shop({"loupe"});
    game->state.cash = 100000;
    // Items and cash are ready, so the phase is the one thing that stops the purchase and the
    // refresh.
    game->_set_phase(Phase::RENT);
    EXPECT_FALSE(game->buy_shop_item(0));
    EXPECT_FALSE(game->cash_refresh_shop());
    EXPECT_EQ(game->state.cash, 100000);
    EXPECT_EQ(game->state.item_level("loupe"), 0);
}

TEST_F(Settlement, RefreshesCostZeroThenOneAndTwoHundredOnTheirOwnSeedDays) {
    at_shop({"loupe"});
    game->state.cash = 1000;
    game->state.day = 4;
    for (int64_t n = 0; n < 3; ++n) {
        EXPECT_EQ(game->shop_cash_refresh_cost(), n * 100);
        // A position is marked as bought beforehand so that the refresh can be seen to clear it.
        game->state.shop_purchased_indices = {0};
        ASSERT_TRUE(game->cash_refresh_shop());
        // Refresh n draws its items for day 4 + 101 + n, here 105, 106 and 107. That way each
        // refresh differs, yet the same run repeats it exactly.
        const auto expected = lm::StoneGenerator::generate_shop_items(4 + 101 + n, game->state.run_seed,
                                                                      game->state.field, game->state.rogue_items);
        ASSERT_EQ(game->state.shop_items.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(game->state.shop_items[i].item_id, expected[i].item_id);
        EXPECT_TRUE(game->state.shop_purchased_indices.empty());
    }
    EXPECT_EQ(game->state.cash, 700);
    EXPECT_EQ(only("toast:"), (Journal{"toast:花费 0 刷新道具", "toast:花费 100 刷新道具", "toast:花费 200 刷新道具"}));
    // The fourth refresh costs 300, so 299 is one short.
    game->state.cash = 299;
    EXPECT_FALSE(game->cash_refresh_shop());
    EXPECT_EQ(only("toast:").back(), "toast:现金不够刷新道具");
}

TEST_F(Settlement, ClearsOfOneFieldCountInARowUntilAFailure) {
    for (int run = 0; run < 2; ++run) {
        game->start_new_run(run, eng::Json{{"id", "old_street"}});
        at_rent(6, 5000);
        ASSERT_TRUE(game->pay_rent());
    }
    EXPECT_EQ(game->consecutive_same_field_clears, 2);
    EXPECT_EQ(game->session_run_starts, 3);  // the fixture's run and these two
    EXPECT_EQ(game->field_run_starts["old_street"], 3);
    game->start_new_run(9);
    at_rent(2, 0);
    EXPECT_FALSE(game->pay_rent());
    // The count is back at zero while the rent is still open; the run does not have to be
    // forfeited first.
    EXPECT_EQ(game->consecutive_same_field_clears, 0);
}

}  // namespace
