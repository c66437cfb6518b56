/*
 * Lays out the stamp buttons and note cards made by TradingWidgets in a control tree and sends
 * mouse input to them. Four of the tests add a widget to a container or the root, run frame()
 * before they read sizes or send input, and then check geometry, theme values or handler counts.
 * The remaining one compares two style boxes directly and needs no tree.
 */
#include "ui/visual/trading_widgets.h"

#include <gtest/gtest.h>

#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "tests/engine/ui/ui_fixture.h"
#include "ui/visual/paper_style.h"

namespace {

using eng::Vec2f;
using lm::PaperStyle;
using lm::TradingWidgets;

class TradingWidgetsTest : public ui_test::UiFixture {};

TEST_F(TradingWidgetsTest, StampWithoutActionWaitsForTheCallersHandler) {
    auto* row = add_root<eng::HBoxContainer>();
    row->set_size(Vec2f(400, 70));
    eng::Button* stamp =
        row->add(TradingWidgets::make_stamp_button("成交 +120", PaperStyle::JADE, PaperStyle::INK, {}, 1.8f, 22, -1.5f));
    frame();
    click(stamp->global_rect().center());
    int handled = 0;
    // The first click lands while no handler is connected and must leave no trace, so the count
    // after the second click is 1, not 2.
    stamp->pressed.connect([&] { ++handled; });
    click(stamp->global_rect().center());
    EXPECT_EQ(handled, 1);
}

TEST_F(TradingWidgetsTest, StampsShareTheRowByTheirFlexAndTurnAboutTheirCentres) {
    auto* row = add_root<eng::HBoxContainer>();
    row->set_separation(10);
    row->set_size(Vec2f(290, 70));
    int declines = 0;
    eng::Button* decline = row->add(TradingWidgets::make_stamp_button("拒", PaperStyle::PAPER_PINK, PaperStyle::WARM_RED_DEEP,
                                                                       [&] { ++declines; }, 1.0f, 26, -2.5f));
    eng::Button* accept =
        row->add(TradingWidgets::make_stamp_button("成交", PaperStyle::JADE, PaperStyle::INK, {}, 1.8f, 22, -1.5f));
    frame();
    // The row is 290 wide and 10 goes to the separation, which leaves 280 to share by the flex
    // values 1.0 and 1.8: 280 / 2.8 = 100 for the first stamp and 180 for the second.
    EXPECT_NEAR(decline->size().x, 100, 1);
    EXPECT_NEAR(accept->size().x, 180, 1);
    EXPECT_FLOAT_EQ(decline->rotation_degrees(), -2.5f);
    EXPECT_EQ(decline->pivot_offset(), decline->size() * 0.5f);
    click(decline->global_rect().center());
    EXPECT_EQ(declines, 1);
}

TEST_F(TradingWidgetsTest, ADisabledStampIsGreyWithFadedTextAndIgnoresPresses) {
    int presses = 0;
    eng::Button* shown = tree.root()->add(
        TradingWidgets::make_stamp_button("拒", PaperStyle::PAPER_PINK, PaperStyle::WARM_RED_DEEP, [&] { ++presses; }, 1, 26, 0));
    shown->set_size(Vec2f(120, 58));
    shown->set_disabled(true);
    frame();
    // (60, 29) is the middle of the 120 x 58 stamp. The press is held until release() below, so
    // the draw mode is read with the mouse button down.
    press(Vec2f(60, 29));
    EXPECT_EQ(shown->get_theme_stylebox("disabled")->bg_color, TradingWidgets::STAMP_DISABLED_FILL);
    EXPECT_EQ(shown->draw_mode(), eng::Button::DrawMode::DISABLED);
    release(Vec2f(60, 29));
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(shown->get_theme_color("font_disabled_color"), TradingWidgets::STAMP_DISABLED_TEXT);
    EXPECT_EQ(shown->get_theme_color("font_color"), PaperStyle::WARM_RED_DEEP);
}

TEST_F(TradingWidgetsTest, ThePressedFaceSitsLowerWithoutShadow) {
    const eng::StyleBox up = TradingWidgets::stamp_button_box(PaperStyle::JADE, PaperStyle::INK, false);
    const eng::StyleBox down = TradingWidgets::stamp_button_box(PaperStyle::JADE, PaperStyle::INK, true);
    EXPECT_GT(up.shadow_size, 0);
    EXPECT_EQ(down.shadow_size, 0);
    EXPECT_GT(down.margin(eng::SIDE_TOP), up.margin(eng::SIDE_TOP));
    // With equal minimum sizes, the larger top margin moves the text down without changing the
    // space the button asks for in its row.
    EXPECT_EQ(down.minimum_size(), up.minimum_size());
    EXPECT_EQ(up.border_color, PaperStyle::INK);
}

TEST_F(TradingWidgetsTest, ALongNoteWrapsInsteadOfWideningTheCard) {
    auto* column = add_root<eng::VBoxContainer>();
    column->set_size(Vec2f(200, 300));
    auto* note = column->add(TradingWidgets::note_card("今天还会来 3 位客人 · 慢慢等 今天还会来 3 位客人 · 慢慢等"));
    frame();
    EXPECT_LE(note->size().x, 200);
    auto* text = dynamic_cast<eng::Label*>(note->find_by_name("NoteCardText"));
    ASSERT_NE(text, nullptr);
    EXPECT_GT(text->line_count(), 1);
}

}  // namespace
