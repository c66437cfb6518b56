/*
 * Drives the buy phase through a mounted main screen and checks what a player would see and press.
 * Tests change the run's state, have the view rebuilt, run frames and then look nodes up by name.
 * Rebuilding replaces nodes, so pointers to labels and cards are fetched again after it. The last
 * part registers the tutorial's buy phase with the English text check.
 */
#include "ui/trading/buy_phase_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "systems/runtime/item_config.h"
#include "services/save_service.h"
#include "tests/ui/main_screen_fixture.h"
#include "ui/overlays/loupe_card.h"
#include "ui/services/english_ui_walker.h"
#include "ui/visual/paper_style.h"

namespace {

using main_screen_testing::MainScreenTest;
using lm::Phase;

// Shared steps for the buy phase tests. The lookups return null both for a missing name and for a
// node of another type, and several tests rely on that to assert absence.
class BuyPhase : public MainScreenTest {
protected:
    // A returning player's day 1 in the run view at the given viewport size.
    void start_at(eng::Vec2f viewport) {
        // Set before the run starts, so the first build already picks the layout for this size.
        tree->set_viewport_size(viewport);
        start_run_into_view();
        ASSERT_EQ(game().phase, Phase::BUY);
        frame();
    }
    // The view built again from the run (the screen rebuilds once, at the end of the frame).
    void rebuild() {
        screen->refresh();
        frame();
    }
    // The market grown to `count` stones by copies of its first one, shown again.
    void market_of(size_t count) {
        // Works on the run's own list. It needs at least one stone to copy, and the copies are
        // separate objects, so marking one does not mark the others. The resize cuts a market that
        // began with more than count stones.
        auto& market = game().state.generated_stones;
        ASSERT_FALSE(market.empty());
        while (market.size() < count) market.push_back(std::make_shared<lm::StoneData>(market[0]->duplicate_runtime()));
        market.resize(count);
        rebuild();
        frame();
        frame();
    }
    eng::Control* named(const std::string& name) const {
        return dynamic_cast<eng::Control*>(lm::ScreenContext::find_named(*screen, name));
    }
    // The search is limited to the nodes under below, which must not be null. Cards share label
    // names, so searching from the screen could find another card's label.
    eng::Label* label(const std::string& name, const eng::Node* below) const {
        return dynamic_cast<eng::Label*>(lm::ScreenContext::find_named(*below, name));
    }
    eng::ScrollContainer* stall_area() const {
        return dynamic_cast<eng::ScrollContainer*>(named("StoneMarketStallScroll"));
    }
};

// One viewport width with the card width it must give and the scroll range left over with four
// cards. At 1280 four cards of 278 fit without scrolling; at 1000 the cards shrink to 220 and
// still overrun by 30.
struct StallCase {
    float viewport;
    float card;
    int scroll_four;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StallCase; without it a failure prints the raw bytes of the case.
void PrintTo(const StallCase& c, std::ostream* os) { *os << c.viewport << " px wide"; }

class BuyStallAt : public BuyPhase, public ::testing::WithParamInterface<StallCase> {};

TEST_P(BuyStallAt, CardsTakeTheirWidthFromTheViewport) {
    const StallCase c = GetParam();
    start_at(eng::Vec2f(c.viewport, 720));
    market_of(4);
    for (int i = 0; i < 4; ++i) {
        eng::Control* card = named("StoneMarketStallStone_" + std::to_string(i));
        ASSERT_NE(card, nullptr) << i;
        EXPECT_FLOAT_EQ(card->size().x, c.card);
    }
    // Separators stand between cards, so four cards have numbers 0 to 2 and none after the last.
    EXPECT_NE(named("StoneMarketStallSeparator_2"), nullptr);
    EXPECT_EQ(named("StoneMarketStallSeparator_3"), nullptr);
    EXPECT_EQ(stall_area()->h_scroll_max(), c.scroll_four);
}

INSTANTIATE_TEST_SUITE_P(Viewports, BuyStallAt, ::testing::Values(StallCase{1280, 278, 0}, StallCase{1000, 220, 30}),
                         [](const ::testing::TestParamInfo<StallCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // float is cut to an integer first, giving for example Width1280.
                             return "Width" + std::to_string(static_cast<int>(info.param.viewport));
                         });

// A viewport higher than wide swaps the stall table for a grid. The grid must hold one child per
// stone, and the table must be gone rather than merely hidden behind it.
TEST_F(BuyPhase, PortraitShowsTheMarketAsATwoColumnGrid) {
    tree->set_viewport_size(eng::Vec2f(600, 1067));
    start_run_into_view();
    frame();
    auto* grid = dynamic_cast<eng::GridContainer*>(named("StoneMarketGrid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columns(), 2);
    EXPECT_EQ(grid->child_count(), static_cast<int>(game().state.generated_stones.size()));
    EXPECT_EQ(named("StoneMarketStallTable"), nullptr);
    eng::Control* left = named("StoneMarketCard_0");
    eng::Control* right = named("StoneMarketCard_1");
    ASSERT_NE(right, nullptr);
    EXPECT_FLOAT_EQ(left->size().x, right->size().x);
    // The second card starts to the right of where the first one ends, which proves that they sit
    // side by side with a gap.
    EXPECT_GT(right->global_rect().position.x, left->global_rect().end().x);
}

class BuyPricesIn : public BuyPhase, public ::testing::WithParamInterface<bool> {};

// Runs once per layout, since the stall card and the portrait card use different node names for
// the same two prices. The parameter is true for portrait.
TEST_P(BuyPricesIn, DiscountedPricesShowInJadeWithTheListPrice) {
    const bool portrait = GetParam();
    {
        start_at(portrait ? eng::Vec2f(600, 1067) : eng::Vec2f(1280, 720));
        const lm::StoneData& stone = *game().state.generated_stones[0];
        const std::string card = portrait ? "StoneMarketCard_0" : "StoneMarketStallStone_0";
        const std::string price_name = portrait ? "MarketCashPriceLabel" : "StoneMarketPriceLabel";
        const std::string list_name = portrait ? "MarketOriginalPriceLabel" : "StoneMarketOriginalPriceLabel";
        // Full price first: ink, and the list price only on the stall card.
        eng::Label* price = label(price_name, named(card));
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->text(), std::to_string(stone.purchase_price));
        EXPECT_EQ(price->get_theme_color("font_color"), lm::PaperStyle::INK);
        // At full price the two layouts differ: the stall card has its list price label even then,
        // the portrait card has none.
        EXPECT_EQ(label(list_name, named(card)) != nullptr, !portrait);

        // The discount comes from giving the run the real "bargain" item, so the expected price is
        // asked from the game instead of being written here.
        for (const lm::RogueItemDef& def : lm::ItemConfig::rogue_item_defs())
            if (def.item_id == "bargain") game().state.add_or_upgrade_item(def);
        const int64_t charged = game().effective_stone_price(&stone);
        // Guards the rest of the test: if the item did not lower this stone's price, the jade
        // colour and the list price would prove nothing.
        ASSERT_LT(charged, stone.purchase_price);
        rebuild();
        price = label(price_name, named(card));
        EXPECT_EQ(price->text(), std::to_string(charged));
        EXPECT_EQ(price->get_theme_color("font_color"), lm::PaperStyle::JADE_DEEP);
        ASSERT_NE(label(list_name, named(card)), nullptr);
        EXPECT_EQ(label(list_name, named(card))->text(), "原价 " + std::to_string(stone.purchase_price));
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BuyPricesIn, ::testing::Bool());

// The range 100..101 is chosen for its middle of 100.5, which must show as 101, so the label is
// seen to use the same rounding up as BuyMarketFigures. Before the appraisal there is no label at
// all, not an empty one.
TEST_F(BuyPhase, ThePortraitCardShowsTheAppraisalMidpointOnlyForAnAppraisedStone) {
    start_at(eng::Vec2f(600, 1067));
    lm::StoneData& stone = *game().state.generated_stones[0];
    stone.appraised = false;
    rebuild();
    EXPECT_EQ(label("MarketAppraisalLabel", named("StoneMarketCard_0")), nullptr);
    stone.appraised = true;
    stone.appraisal_min_value = 100;
    stone.appraisal_max_value = 101;
    rebuild();
    eng::Label* line = label("MarketAppraisalLabel", named("StoneMarketCard_0"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "原石估价 101");
    EXPECT_EQ(line->get_theme_color("font_color"), lm::PaperStyle::JADE_DEEP);
}

TEST_F(BuyPhase, BuyingInTheMiddleRenumbersTheCardsAndKeepsTheOffset) {
    start_at(eng::Vec2f(1000, 720));
    market_of(6);
    // At this width each card beyond the fourth adds 250 to the range: 30 with four cards, 280
    // with five, 530 with six. An offset of 500 is therefore valid now and too large after one
    // purchase.
    ASSERT_EQ(stall_area()->h_scroll_max(), 530);
    stall_area()->set_h_scroll(500);
    // Kept as an address to recognise the stone later; the run's list still owns it after the
    // purchase.
    const lm::StoneData* fourth = game().state.generated_stones[3].get();
    auto* buy = dynamic_cast<eng::Button*>(named("MarketCashBuyButton_2"));
    ASSERT_NE(buy, nullptr);
    buy->pressed.emit();
    // The purchase and the loupe rebuild twice in a frame at most; the offset outlives both.
    screen->refresh();
    frame();
    frame();
    EXPECT_EQ(game().state.owned_stones.size(), 1u);
    // The stone that stood at index 3 has moved to index 2, and the names on the cards follow the
    // new positions: cards 0 to 4, separators 0 to 3.
    EXPECT_EQ(game().state.generated_stones[2].get(), fourth);
    EXPECT_EQ(named("StoneMarketStallStone_5"), nullptr);
    EXPECT_NE(named("MarketCashBuyButton_4"), nullptr);
    EXPECT_EQ(named("StoneMarketStallSeparator_4"), nullptr);
    // Five cards now scroll by 280 at most: the remembered 500 is held there.
    EXPECT_EQ(stall_area()->h_scroll(), stall_area()->h_scroll_max());
    EXPECT_EQ(stall_area()->h_scroll_max(), 280);
}

TEST_F(BuyPhase, TheOffsetIsForgottenOnRoutingAndOutsideTheBuyPhase) {
    start_at(eng::Vec2f(1000, 720));
    market_of(6);
    auto* buy = dynamic_cast<lm::BuyPhaseScreen*>(screen->phase_screen(Phase::BUY));
    ASSERT_NE(buy, nullptr);
    // Routing comes first because it stays in the buy phase. Advancing leaves it, and a second
    // round would then find no stall to scroll.
    for (const bool by_route : {true, false}) {
        SCOPED_TRACE(by_route ? "routing" : "another phase");
        stall_area()->set_h_scroll(200);
        rebuild();
        frame();
        // Confirms that a plain rebuild does remember and restore the offset, so the zero below is
        // the result of routing or leaving the phase and not of an offset that was never stored.
        ASSERT_EQ(buy->stall_scroll().remembered_offset(), 200);
        ASSERT_EQ(stall_area()->h_scroll(), 200);
        if (by_route) {
            screen->route();
        } else {
            screen->advance_phase();
        }
        frame();
        frame();
        EXPECT_EQ(buy->stall_scroll().remembered_offset(), 0);
        // A restore still waiting would move the next table away from its beginning even with the
        // remembered offset at zero.
        EXPECT_FALSE(buy->stall_scroll().restore_pending());
        EXPECT_EQ(buy->market_scroll().remembered_offset(), 0);
        // Routing builds the table again, at its beginning.
        if (by_route) {
            EXPECT_EQ(stall_area()->h_scroll(), 0);
        }
    }
}

// Uses the mounted screen's own tutorial run rather than start_at, which sets up a returning
// player.
TEST_F(BuyPhase, OnlyTheTutorialsFirstCardCarriesItsTargetsUntilTwoStonesAreOwned) {
    mount();
    ASSERT_TRUE(frames_until_screen("run"));
    frame();
    // Three rounds with 0, 1 and 2 stones owned. The first two find the targets and buy through
    // them; the third only checks that targets and badge have gone.
    for (int bought = 0; bought <= 2; ++bought) {
        SCOPED_TRACE(bought);
        const bool targets = bought < 2;
        eng::Control* card = named("StoneMarketStallStone_0");
        // The first card exists exactly when the market still has stones, so an emptied market
        // does not fail the last round.
        ASSERT_EQ(card != nullptr, !game().state.generated_stones.empty());
        EXPECT_EQ(named("TutorialTargetBuyStone") != nullptr, targets);
        EXPECT_EQ(named("TutorialTargetLoupe") != nullptr, targets);
        EXPECT_EQ(lm::ScreenContext::find_named(*screen, "Badge") != nullptr, targets);
        if (targets) {
            // The target must sit inside the first card, not merely somewhere on the screen.
            EXPECT_TRUE(card->is_ancestor_of(named("TutorialTargetBuyStone")));
            dynamic_cast<eng::Button*>(named("TutorialTargetBuyStone"))->pressed.emit();
            frame();
        }
    }
    EXPECT_EQ(game().state.owned_stones.size(), 2u);
}

class BuyFooterButton : public BuyPhase, public ::testing::WithParamInterface<const char*> {};

TEST_P(BuyFooterButton, CountsCarriedStonesAndMovesOn) {
    const std::string button = GetParam();
    {
        start_at(eng::Vec2f(1280, 720));
        // The stone is put straight into the owned list without a purchase, so the cash is
        // untouched and the summary can be checked against the run's own figure.
        game().state.owned_stones.push_back(std::make_shared<lm::StoneData>(game().state.generated_stones[0]->duplicate_runtime()));
        rebuild();
        EXPECT_EQ(label("BuySummaryOwned", screen)->text(), "已选 1 块");
        EXPECT_EQ(label("BuySummaryCash", screen)->text(), "现金 " + std::to_string(game().state.cash));
        dynamic_cast<eng::Button*>(named(button))->pressed.emit();
        frame();
        EXPECT_EQ(game().phase, Phase::SCRATCH);
    }
}

// The skip button and the tutorial's continue target must both lead on to the scratch phase, so
// each gets its own run.
INSTANTIATE_TEST_SUITE_P(Both, BuyFooterButton, ::testing::Values("BuySkipButton", "TutorialTargetBuyContinue"));

TEST_F(BuyPhase, TheLoupeButtonOpensTheLoupeCardOfItsStone) {
    start_at(eng::Vec2f(1280, 720));
    market_of(3);
    // Goes to the last card and then the first, which catches a button tied to a fixed stone.
    // Index 1 is left out on purpose of the final check that its stone stays unmarked.
    for (int64_t index : {2, 0}) {
        SCOPED_TRACE(index);
        eng::Node* card = named("StoneMarketStallStone_" + std::to_string(index));
        ASSERT_NE(card, nullptr);
        eng::Button* button = nullptr;
        // The loupe button is found by type among the direct children of the card's top row; if
        // there were several buttons the last would be taken.
        for (eng::Node* n : card->find_child("StoneMarketTopRow")->children())
            if (auto* b = dynamic_cast<eng::Button*>(n)) button = b;
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), "打灯 0级");
        // No loupe card may be open before the press, which is why each round closes its card
        // before the next begins.
        EXPECT_EQ(named(lm::LoupeCard::CLOSE_NAME), nullptr);
        button->pressed.emit();
        frame();
        EXPECT_TRUE(game().state.generated_stones[static_cast<size_t>(index)]->loupe_checked);
        auto* close = dynamic_cast<eng::Button*>(named(lm::LoupeCard::CLOSE_NAME));
        ASSERT_NE(close, nullptr);
        close->pressed.emit();
        frame();
    }
    EXPECT_FALSE(game().state.generated_stones[1]->loupe_checked);
}

TEST_F(BuyPhase, IncomeStickerShowsYesterdaysEarnings) {
    start_at(eng::Vec2f(1280, 720));
    EXPECT_EQ(label("BuyIncomeAmount", screen)->text(), "+0");
    // The amount is written into the run directly; the sticker shows it only after the rebuild,
    // with a plus sign that is there for zero too.
    game().state.cash_earned_yesterday = 845;
    rebuild();
    EXPECT_EQ(label("BuyIncomeAmount", screen)->text(), "+845");
}

// ---- The English check walks the tutorial's buy phase (badge, targets, footer) ---------------------

void build_buy_phase(eng::Node& root) {
    auto* game = eng::find_service<lm::GameService>();
    auto* saves = eng::find_service<lm::SaveService>();
    ASSERT_TRUE(game && saves);
    // The tutorial flag is cleared before the run and the screen are made, so the screen is built
    // with the tutorial still to do.
    saves->set_tutorial_completed_for_tests(false);
    game->start_tutorial_run(5);
    lm::MainScreenOptions options;
    options.layout_follows_viewport = true;
    root.add(std::make_unique<lm::MainScreen>(options))->_dismiss_intro();
}

// The initialiser runs before main and adds the builder to the walker's list. The value itself is
// never read, hence maybe_unused.
[[maybe_unused]] const int buy_phase_registered = presentation_testing::EnglishUiWalker::add("buy phase", build_buy_phase);

}  // namespace
