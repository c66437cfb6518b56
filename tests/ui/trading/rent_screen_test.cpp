/*
 * Covers the rent phase from the splitting of the invoice to the three ways out of it: paying,
 * giving up and settling on the last day. The split and the cash text are checked as plain
 * functions. The screen tests start a run, bring it to the rent, set the cash relative to the
 * discounted amount due and refresh, then look nodes up by name and emit their signals. A second
 * part registers the rent the cash can't cover with the English text walker.
 */
#include "ui/trading/rent_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "systems/runtime/item_config.h"
#include "tests/ui/main_screen_fixture.h"
#include "trading_day_play.h"
#include "ui/services/english_ui_walker.h"
#include "ui/visual/paper_style.h"

namespace {

using lm::Phase;
using lm::RentScreen;
using main_screen_testing::MainScreenTest;

// One invoice: the amount due and the shares of the first two lines, followed by the three amounts
// expected.
struct SplitCase {
    int64_t due;
    std::vector<double> shares;
    int64_t stall;
    int64_t utilities;
    int64_t city;
};

class RentSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(RentSplit, ThreeLinesAddUpToTheAmountDue) {
    const SplitCase& c = GetParam();
    const RentScreen::InvoiceSplit split = RentScreen::invoice_split(c.due, c.shares);
    EXPECT_EQ(split.stall, c.stall) << c.due;
    EXPECT_EQ(split.utilities, c.utilities) << c.due;
    EXPECT_EQ(split.city, c.city) << c.due;
    // The sum must equal the amount due whatever the rounding does, since the player is charged
    // that amount and not the separate lines.
    EXPECT_EQ(split.stall + split.utilities + split.city, c.due);
}

INSTANTIATE_TEST_SUITE_P(Shares, RentSplit,
                         ::testing::Values(SplitCase{100, {0.66, 0.18}, 66, 18, 16},
                                           SplitCase{95, {0.66, 0.18}, 63, 17, 15},
                                           SplitCase{1, {0.66, 0.18}, 1, 0, 0},
                                           // Shares above 1 in sum leave the third line below zero.
                                           SplitCase{100, {0.7, 0.5}, 70, 50, -20},
                                           SplitCase{0, {0.66, 0.18}, 0, 0, 0}));

TEST(RentCashAfter, UsesTheMinusSignBelowZero) {
    EXPECT_EQ(RentScreen::cash_after_text(0), "0");
    EXPECT_EQ(RentScreen::cash_after_text(12), "12");
    // The escape takes exactly four hex digits, so this is U+2212 followed by the digit 1. An
    // ASCII hyphen would not match.
    EXPECT_EQ(RentScreen::cash_after_text(-1), "\u22121");
}

class RentScreenTest : public MainScreenTest {
protected:
    // Day 1 of a returning player's run, walked to the rent with `cash` in hand.
    void open_rent(eng::Vec2f viewport) {
        tree->set_viewport_size(viewport);
        start_run_into_view();
        // Ends the processing phase directly instead of playing it; the next call then moves on to
        // the rent.
        game().finish_processing();
        game().continue_phase();
        ASSERT_EQ(game().phase, Phase::RENT);
        frame();
    }
    // Writing the cash alone doesn't change what is shown, so the refresh and the frame belong to
    // it. Tests look their nodes up again after this call.
    void set_cash(int64_t cash) {
        game().state.cash = cash;
        screen->refresh();
        frame();
    }
    // Null for a missing node and also for one of another type, so asking for a Label or Button
    // checks the kind as well.
    template <typename T = eng::Control>
    T* named(const std::string& name) const {
        return dynamic_cast<T*>(lm::ScreenContext::find_named(*screen, name));
    }
    bool shows_text_containing(const std::string& text) const {
        // Every name begins with the empty prefix, so this goes through all the nodes. Hidden
        // labels are left out, because text the player can't see must not satisfy a check.
        for (eng::Node* n : named_with_prefix("")) {
            auto* label = dynamic_cast<eng::Label*>(n);
            if (label && label->is_visible_in_tree() && label->text().find(text) != std::string::npos) return true;
        }
        return false;
    }
};

struct CashCase {
    eng::Vec2f viewport;
    // How far the cash falls short of the amount due; 0 means it covers the rent exactly.
    int64_t below_due;
};

// The fixture already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RentCash : public RentScreenTest, public ::testing::WithParamInterface<CashCase> {};

TEST_P(RentCash, PayButtonOnlyWhenTheCashCovers) {
    const CashCase c = GetParam();
    open_rent(c.viewport);
    const int64_t due = game().rent_due_after_discount();
    // With a due above 1, being one short still leaves cash in hand, so the test isn't about an
    // empty purse.
    ASSERT_GT(due, 1);
    set_cash(due - c.below_due);
    auto* after = named<eng::Label>("RentCashAfterValue");
    ASSERT_NE(after, nullptr);
    EXPECT_NE(named("RentIncomeSticker"), nullptr);
    // Exactly enough counts as covered: 0 remains, shown in the jade colour, and the way to give
    // up is not offered.
    if (c.below_due == 0) {
        EXPECT_NE(named("TutorialTargetRentPay"), nullptr);
        EXPECT_EQ(named("RentAbandonButton"), nullptr);
        EXPECT_EQ(after->text(), "0");
        EXPECT_EQ(after->get_theme_color("font_color"), lm::PaperStyle::JADE_DEEP);
        named<eng::Button>("TutorialTargetRentPay")->pressed.emit();
        frame();
        EXPECT_EQ(game().phase, Phase::ITEM_SHOP);
        EXPECT_EQ(game().state.cash, 0);
        // Paying has left the rent screen, so the checks for a shortage below don't apply and the
        // after label is no longer looked at.
        return;
    }
    EXPECT_EQ(named("TutorialTargetRentPay"), nullptr);
    EXPECT_NE(named("RentAbandonButton"), nullptr);
    EXPECT_EQ(after->text(), "\u22121");
    EXPECT_EQ(after->get_theme_color("font_color"), lm::PaperStyle::WARM_RED);
    EXPECT_TRUE(shows_text_containing("现金不足 1 · 房东在敲门"));
    EXPECT_TRUE(shows_text_containing("现金不足，只能放弃这局。"));
}

// Both sides of the boundary, exact cash and one short, in a landscape and a portrait viewport.
INSTANTIATE_TEST_SUITE_P(Layouts, RentCash,
                         ::testing::Values(CashCase{eng::Vec2f(1280, 720), 0}, CashCase{eng::Vec2f(1280, 720), 1},
                                           CashCase{eng::Vec2f(600, 1067), 0}, CashCase{eng::Vec2f(600, 1067), 1}));

TEST_F(RentScreenTest, ACouponShowsTheOldPriceAndTurnsTheTotalJade) {
    open_rent(eng::Vec2f(1280, 720));
    // The same cash is used before and after the coupon, so the change in the total's colour comes
    // from the discount.
    set_cash(5000);
    EXPECT_EQ(named("RentOriginalPrice"), nullptr);
    EXPECT_EQ(named<eng::Label>("RentTotalValue")->get_theme_color("font_color"), lm::PaperStyle::WARM_RED);

    for (const lm::RogueItemDef& def : lm::ItemConfig::rogue_item_defs())
        if (def.item_id == "rent_coupon") game().state.add_or_upgrade_item(def);
    const int64_t due = game().rent_due_after_discount();
    // The coupon lowers the discounted amount and leaves rent_due as the old price. Without a real
    // difference there would be no old price to show.
    ASSERT_LT(due, game().state.rent_due);
    // The amount is unchanged; the call is needed for its refresh, which brings the new coupon
    // into view.
    set_cash(5000);
    auto* original = named<eng::Label>("RentOriginalPrice");
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->text(), "原价 " + std::to_string(game().state.rent_due));
    auto* total = named<eng::Label>("RentTotalValue");
    EXPECT_EQ(total->text(), std::to_string(due));
    EXPECT_EQ(total->get_theme_color("font_color"), lm::PaperStyle::JADE_DEEP);
}

// A caption wider than the one measured at build time (a translation) keeps the desktop sticker's right
// edge where it was, clear of the cash panel's lines.
TEST_F(RentScreenTest, AWiderStickerCaptionGrowsAwayFromTheInvoice) {
    open_rent(eng::Vec2f(1280, 720));
    set_cash(5000);
    eng::Control* sticker = named("RentIncomeSticker");
    eng::Control* panel = named("RentCalcPanel");
    ASSERT_TRUE(sticker && panel);
    const eng::Rect2f before = sticker->global_rect();
    EXPECT_FALSE(before.intersects(panel->global_rect()));
    eng::Label* caption = nullptr;
    for (eng::Node* n : named_with_prefix("")) {
        auto* label = dynamic_cast<eng::Label*>(n);
        // Matched by text and by ancestor, so that a label with the same words elsewhere on the
        // screen isn't taken.
        if (label && label->text() == "今日入账" && sticker->is_ancestor_of(label)) caption = label;
    }
    ASSERT_NE(caption, nullptr);
    // Changes the live label without a refresh, so the layout alone has to react, as it must when
    // a text is replaced after the build.
    caption->set_text("今日入账今日入账");
    frame();
    const eng::Rect2f after = sticker->global_rect();
    EXPECT_GT(after.size.x, before.size.x);
    // The right edge may move by up to one pixel for rounding, so the extra width has to go to the
    // left.
    EXPECT_NEAR(after.end().x, before.end().x, 1.0f);
    EXPECT_FALSE(after.intersects(panel->global_rect()));
}

TEST_F(RentScreenTest, GivingUpAsksFirstAndOnlyTheConfirmationForfeits) {
    open_rent(eng::Vec2f(1280, 720));
    // One short of the due is what makes the abandon button appear.
    set_cash(game().rent_due_after_discount() - 1);
    named<eng::Button>("RentAbandonButton")->pressed.emit();
    frame();
    ASSERT_NE(named("RentAbandonConfirmOverlay"), nullptr);
    EXPECT_EQ(game().phase, Phase::RENT);

    const auto press_text = [this](const std::string& text) {
        for (eng::Node* n : named_with_prefix("")) {
            auto* button = dynamic_cast<eng::Button*>(n);
            if (button && button->text() == text) {
                button->pressed.emit();
                frame();
                // Returns straight after the press: the handler may have removed nodes that the
                // list being walked still points to.
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(press_text("继续想办法"));
    EXPECT_EQ(named("RentAbandonConfirmOverlay"), nullptr);
    // Backing out removes the question and nothing else; the run stays at the rent and can ask
    // again.
    EXPECT_EQ(game().phase, Phase::RENT);

    named<eng::Button>("RentAbandonButton")->pressed.emit();
    frame();
    ASSERT_TRUE(press_text("确认放弃"));
    EXPECT_EQ(game().phase, Phase::RESULT);
    EXPECT_NE(named("ResultScoreCard"), nullptr);
    EXPECT_NE(named("ResultHeroLost"), nullptr);
}

TEST_F(RentScreenTest, TheLastDaySettles) {
    open_rent(eng::Vec2f(1280, 720));
    // Set before the cash, because the refresh in set_cash is what gives the pay button its
    // last-day wording.
    game().state.day = game().run_days();
    set_cash(game().rent_due_after_discount() + 500);
    auto* pay = named<eng::Button>("TutorialTargetRentPay");
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(pay->text(), "付清 · 结算 →");
    pay->pressed.emit();
    frame();
    // On the last day paying leads to the result and not to the item shop, and the run counts as
    // won.
    EXPECT_EQ(game().phase, Phase::RESULT);
    EXPECT_NE(named("ResultHeroWon"), nullptr);
}

}  // namespace

namespace {

// ---- The English check walks the rent the cash cannot cover -------------------------------------------

void build_rent_phase(eng::Node& root) {
    auto* game = eng::find_service<lm::GameService>();
    auto* saves = eng::find_service<lm::SaveService>();
    ASSERT_TRUE(game && saves);
    // The run is brought to the rent and left one short before the view is mounted, so the walker
    // meets the shortage texts and the abandon button.
    trading_testing::start_returning_run(*game, *saves, 5);
    game->finish_processing();
    game->continue_phase();
    game->state.cash = game->rent_due_after_discount() - 1;
    trading_testing::mount_run_view(root);
}

// Registered during static initialisation, so the walker knows this builder before the tests run.
[[maybe_unused]] const int rent_phase_registered = presentation_testing::EnglishUiWalker::add("rent phase", build_rent_phase);

}  // namespace
