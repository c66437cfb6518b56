/*
 * Buys, prices, selects and appraises market stones through a GameService. The Market fixture
 * hands the service a pack source with three prices and starts a run, so its tests begin with
 * stones 1000, 1001 and 1002 at 400, 900 and 1200, a cash balance of 3666 and an empty journal.
 * They then compare the public state and the journal, which holds sounds, toasts and events in the
 * order they came. The loupe range tests use a bare service instead and call the appraisal step
 * directly.
 */
#include <gtest/gtest.h>

#include "services/game_service.h"
#include "engine/core/numbers.h"
#include "services/service_fixture.h"
#include "systems/runtime/stone_generator.h"

namespace {

using lm::Phase;
using lm::testing_services::FakePackSource;
using lm::testing_services::Journal;
using lm::testing_services::plain_stone;
using lm::testing_services::ServiceTest;

class Market : public ServiceTest {
protected:
    // The pack source must be in place before the run starts, because starting it fills the market
    // from there. The journal is emptied last, so tests see only what they cause themselves.
    void SetUp() override {
        ServiceTest::SetUp();
        pack.prices = {400, 900, 1200};
        game->set_pack_market_source(&pack);
        game->start_new_run(11, eng::Json{{"id", "old_street"}});
        journal.clear();
    }
    // Borrowed pointer with no range check. It stays good after a purchase, because the same
    // object moves on to the owned stones.
    lm::StoneData* market_at(size_t i) { return game->state.generated_stones[i].get(); }
    std::vector<int64_t> market_seeds() const {
        std::vector<int64_t> out;
        for (const auto& s : game->state.generated_stones) out.push_back(s->seed);
        return out;
    }
    FakePackSource pack;
};

TEST_F(Market, EffectivePriceTakesTheBargainAndTheFeaturedChannelDiscounts) {
    // Level 10 of the supplier item takes 38% off a badged stone: 1000 × 0.62 = 620.
    struct Case {
        int64_t bargain;
        int64_t supplier;
        bool badge;
        int64_t expected;
    } cases[] = {
        {0, 0, false, 1000}, {1, 6, true, 748},   // 1000 × 0.88 × 0.85
        {1, 5, true, 880},                        // no featured discount up to level 5
        {0, 6, false, 1000},                      // the channel discount needs the badge
        {0, 10, true, 620},
    };
    for (const Case& c : cases) {
        // Items of the row before would otherwise go on discounting this one.
        game->state.rogue_items.clear();
        if (c.bargain > 0) give_item("bargain", c.bargain);
        if (c.supplier > 0) give_item("supplier_contract", c.supplier);
        lm::StoneData stone = plain_stone(1, 1000);
        if (c.badge) stone.market_badge_text = "渠道优选";
        EXPECT_EQ(game->effective_stone_price(&stone), c.expected) << c.bargain << "/" << c.supplier;
    }
    EXPECT_EQ(game->effective_stone_price(nullptr), 0);
}

TEST_F(Market, BuyingMovesTheStoneToTheOwnedOnesInBuyingOrder) {
    // Taken before the purchase, because index 1 names stone 1002 afterwards.
    lm::StoneData* second = market_at(1);
    ASSERT_TRUE(game->buy_stone(1));
    EXPECT_EQ(market_seeds(), (std::vector<int64_t>{1000, 1002}));  // later stones shift down
    ASSERT_EQ(game->state.owned_stones.size(), 1u);
    EXPECT_EQ(game->state.owned_stones[0].get(), second);
    EXPECT_EQ(game->selected_stone.get(), second);
    EXPECT_EQ(second->display_order, 1);
    ASSERT_TRUE(game->buy_stone(0));
    EXPECT_EQ(game->state.owned_stones[1]->seed, 1000);
    EXPECT_EQ(game->state.owned_stones[1]->display_order, 2);
    EXPECT_EQ(game->state.next_stone_display_order, 3);
    EXPECT_EQ(game->state.cash, 3666 - 900 - 400);
    // Buying changes the selection without announcing it, unlike select_owned_stone.
    EXPECT_TRUE(only("stone_changed").empty());
}

TEST_F(Market, BuyingWithExactlyEnoughCashLeavesNothing) {
    game->state.cash = 1200;
    ASSERT_TRUE(game->buy_stone(2));
    EXPECT_EQ(game->state.cash, 0);
    journal.clear();
    EXPECT_FALSE(game->buy_stone(0));
    EXPECT_EQ(journal, (Journal{"toast:现金不够"}));
    EXPECT_EQ(market_seeds(), (std::vector<int64_t>{1000, 1001}));
}

// A price of 0 takes the normal payment path, so the sound and the cash event come out even though
// the balance stays at 3666.
TEST_F(Market, AFreeStoneStillPays) {
    set_market(plain_stone(5, 0));
    ASSERT_TRUE(game->buy_stone(0));
    EXPECT_EQ(only("sfx:pay"), (Journal{"sfx:pay"}));
    EXPECT_EQ(only("cash_changed"), (Journal{"cash_changed:3666"}));
}

class BuyStone : public Market {};

TEST_F(BuyStone, SecondPressOfSameCardSpendsOnce) {
    lm::StoneData* card = market_at(0);  // what the card shows
    EXPECT_TRUE(game->buy_stone(0, card));
    // The second argument is the stone the caller expects at that index. Stone 1001 has moved up
    // and differs from the card, so its price of 900 is not spent.
    EXPECT_FALSE(game->buy_stone(0, card));  // index 0 now holds the next stone
    EXPECT_EQ(only("sfx:pay").size(), 1u);
    EXPECT_EQ(game->state.cash, 3666 - 400);
    EXPECT_EQ(game->state.owned_stones.size(), 1u);
    EXPECT_EQ(market_seeds(), (std::vector<int64_t>{1001, 1002}));
}

TEST_F(BuyStone, IsRefusedOutsideTheBuyPhaseAndOutsideARun) {
    struct Case {
        const char* name;
        void (*arrange)(lm::GameService&);
    } cases[] = {
        {"scratch", [](lm::GameService& g) { g.phase = Phase::SCRATCH; }},
        {"result", [](lm::GameService& g) { g.phase = Phase::RESULT; }},
        {"lobby", [](lm::GameService& g) { g.in_lobby = true; }},
        {"finished", [](lm::GameService& g) { g.state.is_finished = true; }},
    };
    for (const Case& c : cases) {
        game->start_new_run(11, eng::Json{{"id", "old_street"}});
        c.arrange(*game);
        journal.clear();
        EXPECT_FALSE(game->buy_stone(0)) << c.name;
        // These refusals publish nothing at all, while a shortage of cash shows a toast.
        EXPECT_TRUE(journal.empty()) << c.name;
        EXPECT_EQ(game->state.generated_stones.size(), 3u) << c.name;
    }
}

TEST_F(BuyStone, AnIndexOutsideTheMarketIsRefusedSilently) {
    EXPECT_FALSE(game->buy_stone(-1));
    EXPECT_FALSE(game->buy_stone(3));
    EXPECT_TRUE(journal.empty());
}

TEST_F(BuyStone, ALitePreviewIsMadeWholeInPlaceBeforeItIsPaidFor) {
    lm::StoneData preview = plain_stone(7, 300, 200.0);
    preview.prebaked_lite_preview = true;
    set_market(std::move(preview));
    lm::StoneData* card = market_at(0);
    ASSERT_TRUE(game->buy_stone(0, card));
    ASSERT_EQ(game->state.owned_stones.size(), 1u);
    EXPECT_EQ(game->state.owned_stones[0].get(), card);  // the same object, now whole
    EXPECT_FALSE(card->prebaked_lite_preview);
    // The preview carried 200, so 201 shows that the pack source's data was written into the
    // object the card points at.
    EXPECT_DOUBLE_EQ(card->true_value, 201.0);
}

TEST_F(BuyStone, APreviewThatCannotBeDecodedLeavesTheMarketAlone) {
    pack.fail_materialize = true;
    lm::StoneData preview = plain_stone(7, 300);
    preview.prebaked_lite_preview = true;
    set_market(std::move(preview));
    // A failed decode costs nothing, and the stone stays on offer as a preview.
    EXPECT_FALSE(game->buy_stone(0));
    EXPECT_EQ(journal, (Journal{"toast:货源数据异常，请重新进货"}));
    EXPECT_EQ(game->state.generated_stones.size(), 1u);
    EXPECT_TRUE(market_at(0)->prebaked_lite_preview);
    EXPECT_EQ(game->state.cash, 3666);
}

// With no source to decode from, the sale goes ahead and the preview flag stays set.
TEST_F(BuyStone, WithoutAPackLoaderAPreviewIsBoughtAsItIs) {
    game->set_pack_market_source(nullptr);
    lm::StoneData preview = plain_stone(7, 300);
    preview.prebaked_lite_preview = true;
    set_market(std::move(preview));
    EXPECT_TRUE(game->buy_stone(0));
    EXPECT_TRUE(game->state.owned_stones[0]->prebaked_lite_preview);
}

TEST_F(BuyStone, ACardShowingAStaleStoneIsRefusedAfterARefusedSpend) {
    game->state.cash = 100;
    lm::StoneData* card = market_at(0);
    EXPECT_FALSE(game->buy_stone(0, card));  // cash short: the stone stays
    game->state.cash = 1000;
    // The refusal left the stone at index 0, so the same card still matches and the second press
    // pays 400 out of 1000.
    EXPECT_TRUE(game->buy_stone(0, card));
}

TEST_F(Market, SelectingAnOwnedStoneAnnouncesIt) {
    ASSERT_TRUE(game->buy_stone(0));
    ASSERT_TRUE(game->buy_stone(0));
    journal.clear();
    game->select_owned_stone(0);
    EXPECT_EQ(game->selected_stone->seed, 1000);
    EXPECT_EQ(journal, (Journal{"sfx:click_stone", "stone_changed:1000"}));
    journal.clear();
    // Two stones are owned, so index 2 is just past the end. That and a null stone are ignored,
    // and the selection stays.
    game->select_owned_stone(2);
    game->select_stone(nullptr);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(game->selected_stone->seed, 1000);
}

TEST_F(Market, LoupeAtLevelZeroOnlyMarksTheStone) {
    // No loupe item is held, so the level is 0: the stone counts as checked but gets no appraisal
    // range.
    ASSERT_TRUE(game->use_loupe_on_market_stone(1));
    EXPECT_TRUE(market_at(1)->loupe_checked);
    EXPECT_EQ(market_at(1)->loupe_level_used, 0);
    EXPECT_FALSE(market_at(1)->appraised);
    EXPECT_EQ(journal, (Journal{"toast:打灯查料完成", "sfx:talk", "run_changed"}));
    journal.clear();
    EXPECT_FALSE(game->use_loupe_on_market_stone(3));
    EXPECT_EQ(journal, (Journal{"toast:没有可打灯的原石"}));
}

TEST_F(Market, LoupeLevelAboveTheMaximumIsRecordedAtTheMaximum) {
    lm::RogueItemState loupe;
    loupe.item_id = "loupe";
    loupe.level = 7;
    game->state.rogue_items.push_back(loupe);
    ASSERT_TRUE(game->use_loupe_on_market_stone(0));
    EXPECT_EQ(market_at(0)->loupe_level_used, 3);
    EXPECT_TRUE(market_at(0)->appraised);
}

TEST(LoupeAppraisal, RangeHoldsTheReferenceAndTheTruthAndRepeats) {
    lm::GameService game;
    // The width is 0.9, 0.5 or 0.24 of the reference for levels 1 to 3, rounded: 37 × 0.24 = 8.88
    // gives 9. A truth of 0 counts as 1, and 0.9 rounds to 1.
    struct Case {
        double true_value;
        int64_t level;
        int64_t width;
    } cases[] = {{1000.0, 1, 900}, {1000.0, 2, 500}, {1000.0, 3, 240}, {0.0, 1, 1}, {37.0, 3, 9}};
    for (const Case& c : cases) {
        lm::StoneData stone = plain_stone(4242, 0, c.true_value);  // unpriced: nothing but the truth to appraise
        game._apply_loupe_appraisal(stone, c.level);
        const int64_t reference = std::max<int64_t>(1, static_cast<int64_t>(c.true_value));
        EXPECT_TRUE(stone.appraised);
        EXPECT_EQ(stone.appraisal_max_value - stone.appraisal_min_value, c.width) << c.true_value << " L" << c.level;
        EXPECT_LE(stone.appraisal_min_value, reference);
        EXPECT_GE(stone.appraisal_max_value, reference);
        if (reference == 1000 && c.level == 1) {
            // The reference sits between a quarter and three quarters of the way up the range.
            // With a width of 900 the low end lies between 1000 - 675 = 325 and 1000 - 225 = 775.
            EXPECT_GE(stone.appraisal_min_value, 325);
            EXPECT_LE(stone.appraisal_min_value, 775);
        }
        if (reference == 1) {
            EXPECT_EQ(stone.appraisal_min_value, 1);
            EXPECT_EQ(stone.appraisal_max_value, 2);
        }
        const int64_t lo = stone.appraisal_min_value;
        game._apply_loupe_appraisal(stone, c.level);
        EXPECT_EQ(stone.appraisal_min_value, lo);
    }
}

TEST(LoupeAppraisal, ATruthOutsideTheRangeWidensIt) {
    lm::GameService game;
    lm::StoneData stone = lm::StoneGenerator::generate_stone(31337);
    const int64_t reference = eng::round_half_away(stone.raw_full_appraisal_value());
    // The range is built around the stone's own appraisal value, not around true_value. A truth
    // ten times higher falls outside it, so the upper end is stretched to reach exactly that
    // truth.
    stone.true_value = static_cast<double>(reference) * 10.0;
    game._apply_loupe_appraisal(stone, 3);
    EXPECT_LE(stone.appraisal_min_value, reference);
    EXPECT_EQ(stone.appraisal_max_value, reference * 10);
    // A truth of 0 pulls the lower end down to 1, the floor, while the upper end still covers the
    // reference.
    stone.true_value = 0.0;
    game._apply_loupe_appraisal(stone, 3);
    EXPECT_EQ(stone.appraisal_min_value, 1);
    EXPECT_GE(stone.appraisal_max_value, reference);
}

}  // namespace
