/*
 * Drives a GameService through the phases of a day and checks what each step leaves in the state
 * and the journal. A day runs BUY, SCRATCH, CRAFT, SELL, RENT and ITEM_SHOP, then BUY of the next
 * day. The fixture sets only a pack source with two prices, and tests start the run themselves
 * because the ways of starting one are also under test. Many tests jump to a phase with
 * _set_phase, which publishes events too, so the journal is cleared between arranging and acting.
 */
#include <gtest/gtest.h>

#include "services/game_service.h"
#include "services/service_fixture.h"

namespace {

using lm::Phase;
using lm::testing_services::FakePackSource;
using lm::testing_services::Journal;
using lm::testing_services::plain_stone;
using lm::testing_services::ServiceTest;

class GamePhases : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        pack.prices = {400, 900};
        game->set_pack_market_source(&pack);
    }
    // A stone priced 100 that is scratched open to the given share, where 1.0 is fully open and
    // ready for CRAFT.
    static lm::StoneData opened(int64_t seed, double ratio) {
        lm::StoneData s = plain_stone(seed, 100);
        s.opened_ratio = ratio;
        return s;
    }
    FakePackSource pack;
    const eng::Json old_street{{"id", "old_street"}};
};

TEST_F(GamePhases, OneWholeDayWalksEveryPhaseInOrder) {
    game->start_new_run(7, old_street);
    // A save entry gives the phase value and then how much was saved, so save:1:day is a full save
    // in BUY. It is written before the phase change is announced.
    EXPECT_EQ(journal, (Journal{"sfx:start_game", "field:old_street", "save:1:day", "phase_changed:1", "run_changed"}));
    EXPECT_FALSE(game->in_lobby);
    ASSERT_EQ(game->state.generated_stones.size(), 2u);

    journal.clear();
    ASSERT_TRUE(game->buy_stone(0));
    // The first stone costs 400, and 3666 - 400 = 3266. The cash event already carries the new
    // balance.
    EXPECT_EQ(journal, (Journal{"sfx:pay", "cash_changed:3266", "toast:买入 石1000，花费 400", "sfx:get_stone",
                                "run_changed"}));

    journal.clear();
    game->continue_phase();  // BUY -> SCRATCH
    EXPECT_EQ(game->phase, Phase::SCRATCH);
    ASSERT_NE(game->selected_stone, nullptr);
    EXPECT_EQ(game->selected_stone->seed, 1000);
    game->continue_phase();  // refused: the stone is not fully opened
    EXPECT_EQ(game->phase, Phase::SCRATCH);
    game->selected_stone->opened_ratio = 1.0;  // the workspace scratched it open
    game->continue_phase();  // SCRATCH -> CRAFT
    game->continue_phase();  // CRAFT -> SELL
    game->continue_phase();  // SELL -> RENT
    game->continue_phase();  // refused: rent first
    // Phase numbers do not follow the order of play: SCRATCH is 2, CRAFT 3, SELL 0 and RENT 5. The
    // refusal in SCRATCH adds run_changed after its toast, while the one in RENT shows only the
    // toast.
    EXPECT_EQ(journal, (Journal{"phase_changed:2", "toast:先刮完整才能下模", "run_changed", "phase_changed:3",
                                "phase_changed:0", "run_changed", "phase_changed:5", "toast:先缴清今日租金"}));
    EXPECT_EQ(game->phase, Phase::RENT);

    // Paying the rent of a day that is not the last leads to the item shop.
    game->_set_phase(Phase::ITEM_SHOP);
    game->state.cash_earned_today = 530;
    bus->publish_run_changed();
    journal.clear();
    // Starting the next day moves today's earnings to yesterday and zeroes today's, draws a new
    // market, works out the rent for day 2 and drops the selection.
    game->continue_phase();  // ITEM_SHOP -> BUY of day 2
    EXPECT_EQ(game->state.cash_earned_yesterday, 530);
    EXPECT_EQ(game->state.cash_earned_today, 0);
    EXPECT_EQ(journal, (Journal{"save:1:day", "phase_changed:1", "run_changed"}));
    EXPECT_EQ(game->phase, Phase::BUY);
    EXPECT_EQ(game->state.day, 2);
    EXPECT_EQ(game->state.rent_due, lm::FieldConfig::rent_for_day(game->state.field, 2));
    EXPECT_EQ(game->selected_stone, nullptr);
    EXPECT_EQ(game->state.owned_stones.size(), 1u);  // opened but not cut: it carries over
    EXPECT_EQ(game->state.generated_stones.size(), 2u);
    EXPECT_TRUE(game->day_assets_are_ready);
}

TEST_F(GamePhases, ScratchWithoutSelectionPicksTheFirstUsableStone) {
    game->start_new_run(1, old_street);
    own(opened(1, 1.0), opened(2, 1.0));
    // The first stone is fully open but sold, so the search has to pass over it and settle on
    // stone 2.
    game->state.owned_stones[0]->sold = true;
    game->_set_phase(Phase::SCRATCH);
    journal.clear();
    game->continue_phase();
    EXPECT_EQ(game->phase, Phase::CRAFT);
    ASSERT_NE(game->selected_stone, nullptr);
    EXPECT_EQ(game->selected_stone->seed, 2);
    EXPECT_EQ(journal, (Journal{"phase_changed:3"}));

    // Now one stone is sold and the other processed. With nothing left to work on, SCRATCH leads
    // straight to SELL and skips CRAFT.
    game->state.owned_stones[1]->processed = true;
    game->selected_stone.reset();
    game->_set_phase(Phase::SCRATCH);
    journal.clear();
    game->continue_phase();
    EXPECT_EQ(game->phase, Phase::SELL);
    EXPECT_EQ(journal, (Journal{"phase_changed:0", "run_changed"}));
}

TEST_F(GamePhases, FirstOpenStonePrefersUnfinishedOnes) {
    game->start_new_run(1, old_street);
    own(opened(1, 1.0), opened(2, 0.4), opened(3, 0.0));
    game->_select_first_open_stone();
    // Stone 1 comes first but is fully open, so it is passed over. Stone 2, at 0.4, is the first
    // in list order with work left.
    EXPECT_EQ(game->selected_stone->seed, 2);
    game->state.owned_stones.clear();
    game->_select_first_open_stone();
    // With no stones the selection becomes null instead of keeping the old one.
    EXPECT_EQ(game->selected_stone, nullptr);
}

TEST_F(GamePhases, LeavingScratchDropsThePendingBid) {
    game->start_new_run(1, old_street);
    own(opened(1, 0.5));
    game->_set_phase(Phase::SCRATCH);
    game->selected_stone = game->state.owned_stones[0];
    game->last_bid_price = 300;
    game->last_bid_multiplier = 1.1;
    game->return_to_scratch_processing();  // staying in SCRATCH keeps it
    EXPECT_EQ(game->last_bid_price, 300);
    game->finish_processing();
    EXPECT_EQ(game->phase, Phase::SELL);
    // Only the price is cleared on the way out. The multiplier keeps its value of 1.1.
    EXPECT_EQ(game->last_bid_price, 0);
    EXPECT_DOUBLE_EQ(game->last_bid_multiplier, 1.1);
}

TEST_F(GamePhases, ReturnToScratchReplacesASoldSelection) {
    game->start_new_run(1, old_street);
    own(opened(1, 0.5), opened(2, 0.2));
    game->selected_stone = game->state.owned_stones[0];
    game->selected_stone->sold = true;
    game->_set_phase(Phase::CRAFT);
    journal.clear();
    // Stone 1 is still selected but sold, so going back must choose again and lands on stone 2.
    game->return_to_scratch_processing();
    EXPECT_EQ(game->selected_stone->seed, 2);
    EXPECT_EQ(journal, (Journal{"phase_changed:2", "run_changed"}));
}

TEST_F(GamePhases, SellEntryShelvesPendingPiecesAndClearsTheCustomer) {
    game->start_new_run(1, old_street);
    game->state.pending_jewelry.push_back(std::make_shared<lm::JewelryData>());
    game->state.current_customer_offer = 77;
    game->state.current_customer_jewelry_index = 0;
    game->state.customer_visits_remaining = 0;  // no customer comes, so the stale one stays cleared
    game->_set_phase(Phase::CRAFT);
    game->continue_phase();
    EXPECT_EQ(game->phase, Phase::SELL);
    EXPECT_EQ(game->state.display_jewelry.size(), 1u);
    EXPECT_TRUE(game->state.pending_jewelry.empty());
    EXPECT_EQ(game->state.current_customer_offer, 0);
    // Index 0 is a real piece on display, so -1 stands for no piece.
    EXPECT_EQ(game->state.current_customer_jewelry_index, -1);
}

TEST_F(GamePhases, AnEmptyFieldReusesTheLastRunsField) {
    game->start_new_run(1, old_street);
    // With no field argument the run takes the one kept in selected_field.
    game->start_new_run(2);
    EXPECT_EQ(game->state.field.value("id", ""), "old_street");
    EXPECT_EQ(game->selected_field.value("id", ""), "old_street");
    EXPECT_EQ(game->state.run_seed, 2);

    // The state still holds old_street here, yet the next run comes out with an empty field, so
    // the fallback reads selected_field and not the state. An empty field then gets the defaults
    // of 12 days and a rent of 300.
    game->selected_field = eng::Json::object();  // as after the full local reset
    game->start_new_run(3);
    EXPECT_TRUE(game->state.field.empty());
    EXPECT_EQ(lm::FieldConfig::max_days(game->state.field), 12);
    EXPECT_EQ(game->state.rent_due, 300);
}

TEST_F(GamePhases, ContinueFromResultStartsTheSameFieldOnTheDefaultSeed) {
    game->start_new_run(99, old_street);
    game->state.day = 6;
    game->state.is_finished = true;
    game->_set_phase(Phase::RESULT);
    game->continue_phase();
    EXPECT_EQ(game->phase, Phase::BUY);
    EXPECT_EQ(game->state.day, 1);
    EXPECT_FALSE(game->state.is_finished);
    // The replay keeps the field but not the seed: 99 gives way to the default.
    EXPECT_EQ(game->state.run_seed, 230521);
    EXPECT_EQ(game->state.field.value("id", ""), "old_street");
}

TEST_F(GamePhases, EnteringTheLobbySavesARunningRunButNotAResult) {
    game->start_new_run(1, old_street);
    game->_set_phase(Phase::SCRATCH);
    game->last_bid_price = 50;
    journal.clear();
    game->enter_lobby();
    // The entry records phase 2, the SCRATCH phase the player left. Since autosave_run writes
    // nothing once in_lobby is set, a save made through it has to come before that flag.
    EXPECT_EQ(journal, (Journal{"save:2:day", "sfx:close_store", "run_changed"}));
    EXPECT_TRUE(game->in_lobby);
    EXPECT_EQ(game->phase, Phase::SCRATCH);  // a continued run restores its own phase
    EXPECT_EQ(game->last_bid_price, 0);

    game->start_new_run(1, old_street);
    game->_set_phase(Phase::RESULT);
    journal.clear();
    game->enter_lobby();
    EXPECT_EQ(journal, (Journal{"sfx:close_store", "run_changed"}));
}

TEST_F(GamePhases, AutosaveWritesNothingInTheExcludedCases) {
    game->start_new_run(1, old_street);
    struct Case {
        const char* name;
        void (*arrange)(lm::GameService&);
    } cases[] = {
        {"lobby", [](lm::GameService& g) { g.in_lobby = true; }},
        {"result", [](lm::GameService& g) { g.phase = Phase::RESULT; }},
        {"finished", [](lm::GameService& g) { g.state.is_finished = true; }},
        {"tutorial", [](lm::GameService& g) { g.state.tutorial_run = true; }},
        {"tutorial result", [](lm::GameService& g) { g.tutorial_result_active = true; }},
    };
    for (const Case& c : cases) {
        game->start_new_run(1, old_street);
        c.arrange(*game);
        // Starting a run writes a save of its own, which would hide whether autosave_run stayed
        // quiet.
        journal.clear();
        game->autosave_run();
        EXPECT_TRUE(only("save:").empty()) << c.name;
    }
    game->start_new_run(1, old_street);
    game->day_assets_are_ready = false;
    journal.clear();
    game->autosave_run(true);
    EXPECT_EQ(only("save:"), (Journal{"save:1:shell"}));  // no day state before the assets are ready
}

TEST_F(GamePhases, LoadingStartLeavesTheDayEmptyAndDefersTheSaveAndSound) {
    game->begin_new_run_loading(5, old_street);
    // Compared with start_new_run, the start sound, the field event and the save are absent, and
    // the market and the shop are still empty.
    EXPECT_EQ(journal, (Journal{"phase_changed:1", "run_changed"}));
    EXPECT_TRUE(game->state.generated_stones.empty());
    EXPECT_TRUE(game->state.shop_items.empty());
    EXPECT_FALSE(game->day_assets_are_ready);
    EXPECT_DOUBLE_EQ(game->day_assets_progress, 0.03);
    EXPECT_EQ(game->day_assets_status, "准备摊位");
    // No synchronous pack loading may happen during this call.
    EXPECT_EQ(pack.sync_calls, 0);
}

TEST_F(GamePhases, TutorialRunIsFlaggedAndSavedOnlyWhenAsked) {
    game->start_tutorial_run(3, old_street);
    // The tutorial is flagged twice, on the service and in the run state. Both flags must change
    // together, and an ordinary start clears both.
    EXPECT_TRUE(game->tutorial_run_active);
    EXPECT_TRUE(game->state.tutorial_run);
    EXPECT_TRUE(only("save:").empty());
    game->start_tutorial_run(3, old_street, true);
    EXPECT_EQ(only("save:"), (Journal{"save:1:day"}));
    game->start_new_run(3, old_street);
    EXPECT_FALSE(game->tutorial_run_active);
    EXPECT_FALSE(game->state.tutorial_run);
}

TEST_F(GamePhases, ANewDayOfATutorialRunDeletesTheSaveInsteadOfWriting) {
    game->start_tutorial_run(3, old_street);
    game->_set_phase(Phase::ITEM_SHOP);
    journal.clear();
    game->continue_phase();
    // An ordinary second day would begin with save:1:day. Here the reward is claimed, the tutorial
    // is marked complete and the save is deleted, all before BUY is announced.
    EXPECT_EQ(journal, (Journal{"reward_claimed:tutorial_completion_reward", "tutorial_completed", "delete",
                                "phase_changed:1", "run_changed"}));
    EXPECT_FALSE(game->tutorial_run_active);
    EXPECT_FALSE(game->state.tutorial_run);
}

TEST_F(GamePhases, PhaseTitlesAndSavedValues) {
    // These numbers appear in saves and phase events, so reordering the enum would change what a
    // stored number means.
    EXPECT_EQ(lm::phase_value(Phase::SELL), 0);
    EXPECT_EQ(lm::phase_value(Phase::RESULT), 6);
    game->_set_phase(Phase::SELL);
    EXPECT_EQ(game->phase_title(), "摆摊卖货");
    EXPECT_EQ(lm::phase_title(Phase::CRAFT), "加工原石");
    // A value with no matching phase gives an empty title.
    EXPECT_EQ(lm::phase_title(static_cast<Phase>(9)), "");
}

}  // namespace
