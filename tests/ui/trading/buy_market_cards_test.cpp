/*
 * Checks the looks and the press behaviour of two buttons on the buy market's cards. The first
 * test compares style boxes as plain values and needs no screen. The second mounts a main screen,
 * because BuyMarketCards is constructed on one, and fires the button's signal directly instead of
 * sending input.
 */
#include "ui/trading/buy_market_cards.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ui/button.h"
#include "tests/ui/main_screen_fixture.h"
#include "ui/visual/paper_style.h"

namespace {

using lm::BuyMarketCards;
using lm::PaperStyle;

// Each tone is paired with the text colour it must carry: warm red takes cream, the three others
// ink. The box is built twice per tone, at rest and held, so that the two can be compared side by
// to side.
TEST(BuyMarketCards, ThePillSinksWhenPressedAndKeepsItsHeight) {
    const struct {
        int tone;
        eng::Color text;
    } cases[] = {
        {PaperStyle::Tone::GOLD, PaperStyle::INK},
        {PaperStyle::Tone::BUTTON_BLUE, PaperStyle::INK},
        {PaperStyle::Tone::PAPER, PaperStyle::INK},
        {PaperStyle::Tone::WARM_RED, PaperStyle::CREAM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tone);
        const eng::StyleBox rest = BuyMarketCards::market_compact_button_box(c.tone, false);
        const eng::StyleBox held = BuyMarketCards::market_compact_button_box(c.tone, true);
        // The fill is looked up by tone rather than spelled out, so a palette change does not
        // break this check, while a box that ignores its tone does.
        EXPECT_EQ(rest.bg_color, PaperStyle::color_for_tone(c.tone));
        EXPECT_EQ(rest.border_color, PaperStyle::INK);
        // A heavier bottom edge and a shadow at rest; pressed, the edge thins and the shadow goes.
        EXPECT_GT(rest.border_width[eng::SIDE_BOTTOM], rest.border_width[eng::SIDE_TOP]);
        EXPECT_EQ(held.border_width[eng::SIDE_BOTTOM], held.border_width[eng::SIDE_TOP]);
        EXPECT_GT(rest.shadow_size, 0.0f);
        EXPECT_EQ(held.shadow_size, 0.0f);
        // The label sits lower while pressed, in a box of the same height.
        EXPECT_GT(held.content_margin[eng::SIDE_TOP], rest.content_margin[eng::SIDE_TOP]);
        // Top and bottom margins must add up to the same sum in both states: what the top gains
        // when pressed, the bottom loses. Without that the button would change height under the
        // pointer and push its neighbours.
        EXPECT_EQ(held.content_margin[eng::SIDE_TOP] + held.content_margin[eng::SIDE_BOTTOM],
                  rest.content_margin[eng::SIDE_TOP] + rest.content_margin[eng::SIDE_BOTTOM]);

        eng::Button button("", "买入");
        BuyMarketCards::set_market_compact_button_tone(button, c.tone);
        // The label colour is set per state, so a state left out would show the theme's own colour
        // while hovered, pressed or focused.
        for (const char* look : {"font_color", "font_hover_color", "font_pressed_color", "font_focus_color"}) {
            EXPECT_EQ(button.get_theme_color(look), c.text) << look;
        }
    }
}

class LoupeReviewButton : public main_screen_testing::MainScreenTest {};

TEST_F(LoupeReviewButton, APressReviewsTheOwnedStoneAtItsIndexWithTheSameLookInEveryState) {
    mount();
    BuyMarketCards cards(*screen);
    std::vector<int64_t> reviewed;
    // The callback writes into reviewed by reference, so the vector is declared before the button
    // and outlives it.
    auto button = cards.stone_loupe_review_button(3, [&reviewed](int64_t index) { reviewed.push_back(index); });
    EXPECT_EQ(button->name(), "StoneLoupeReviewButton_3");
    EXPECT_EQ(button->text(), "看记录");
    const eng::StyleBoxRef normal = button->get_theme_stylebox("normal");
    // The other five states must give the same box as normal, so this button shows no change of
    // frame when hovered, held or disabled.
    for (const char* look : {"hover", "pressed", "hover_pressed", "focus", "disabled"}) {
        EXPECT_EQ(button->get_theme_stylebox(look), normal) << look;
    }
    EXPECT_EQ(button->get_theme_color("font_color"), PaperStyle::INK);
    button->pressed.emit();
    button->pressed.emit();
    // Two presses give the index 3 twice: the button keeps its index and is not used up by the
    // first press.
    EXPECT_EQ(reviewed, (std::vector<int64_t>{3, 3}));
    // Without a review the press only clicks.
    cards.stone_loupe_review_button(0, nullptr)->pressed.emit();
    EXPECT_EQ(reviewed.size(), 2u);
}

}  // namespace
