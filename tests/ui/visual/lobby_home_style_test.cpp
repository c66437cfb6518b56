/*
 * Checks the pieces of the lobby's paper-and-mat look: the cutting mat, taped notes, buttons,
 * badges, tape and pins. The mat is tested through the lines it records in a DrawList; the rest is
 * built by the LobbyHomeStyle factories and read back through style boxes, child order and
 * laid-out rectangles. Colours are compared with the PaperStyle palette, which the two kits share.
 * A note has to be in the tree and go through a frame before its tape and pin have their places.
 */
#include "ui/visual/lobby_home_style.h"

#include <gtest/gtest.h>

#include "engine/ui/draw_list.h"
#include "engine/ui/label.h"
#include "tests/engine/ui/ui_fixture.h"
#include "ui/visual/tilted_frame.h"

namespace {

using eng::DrawList;
using eng::Rect2f;
using eng::StyleBox;
using eng::Vec2f;
using lm::LobbyHomeStyle;
using lm::PaperStyle;
using Tone = lm::PaperStyle::Tone;
using ui_test::rect_eq;

using HomeKit = ui_test::UiFixture;

// Tally of one drawn mat. The last two counters record lines whose thickness does not match their
// position, and both must stay 0.
struct GridLines {
    int vertical = 0;
    int horizontal = 0;
    int thick_off_the_major_step = 0;
    int thin_on_the_major_step = 0;
};

// Draws the mat at the given size and sorts its lines. It also checks length and colour itself, so
// a wrong line fails the test that called it even when the counts are right.
GridLines count_lines(const Vec2f& size) {
    DrawList list;
    LobbyHomeStyle::draw_cutting_mat(list, size);
    GridLines out;
    for (const auto& c : list.commands()) {
        const auto* line = std::get_if<DrawList::LineCmd>(&c);
        if (!line) continue;
        // A line whose ends share the same x is vertical; the others are taken as horizontal.
        const bool vertical = line->from.x == line->to.x;
        (vertical ? out.vertical : out.horizontal) += 1;
        const float at = vertical ? line->from.x : line->from.y;
        // Rounding down first lets a line placed at a fraction of a pixel, such as 80.5, still
        // count as the one at 80. Lines on multiples of 80 must be 2 px wide, the others must not
        // be.
        const bool on_major = std::fmod(std::floor(at), 80.0f) == 0.0f;
        if (line->width == 2.0f && !on_major) ++out.thick_off_the_major_step;
        if (line->width != 2.0f && on_major) ++out.thin_on_the_major_step;
        EXPECT_EQ(vertical ? line->to.y - line->from.y : line->to.x - line->from.x, vertical ? size.y : size.x);
        EXPECT_EQ(line->color, line->width == 2.0f ? LobbyHomeStyle::GRID_MAJOR : LobbyHomeStyle::GRID_MINOR);
    }
    return out;
}

TEST_F(HomeKit, DrawnMatHasTheGridOfThePortraitDesignAndCoversWiderScreens) {
    const struct {
        Vec2f size;
        int vertical, horizontal;
    } cases[] = {{{600, 1067}, 39, 83}, {{608, 1312}, 39, 83}, {{1280, 720}, 81, 83}};
    for (const auto& c : cases) {
        const GridLines lines = count_lines(c.size);
        EXPECT_EQ(lines.vertical, c.vertical) << c.size.x;
        EXPECT_EQ(lines.horizontal, c.horizontal) << c.size.y;
        EXPECT_EQ(lines.thick_off_the_major_step, 0);
        EXPECT_EQ(lines.thin_on_the_major_step, 0);
    }
    DrawList list;
    LobbyHomeStyle::draw_cutting_mat(list, Vec2f(100, 100));
    // The green ground must be the first command, as anything recorded before it would be painted
    // over.
    const auto& base = std::get<DrawList::RectCmd>(list.commands().front());
    EXPECT_EQ(base.color, PaperStyle::MAT_GREEN);
}

TEST_F(HomeKit, MatBackgroundFillsTheScreenAndTakesNoInput) {
    // Clears what an earlier test may have left in the background's cache, so that this one does
    // its own lookup.
    LobbyHomeStyle::reset_background_for_tests();
    auto* mat = tree.root()->add(LobbyHomeStyle::make_cutting_mat_background());
    frame();
    EXPECT_TRUE(rect_eq(mat->rect(), Rect2f(0, 0, 800, 600)));
    EXPECT_EQ(mat->mouse_filter(), eng::MouseFilter::IGNORE);
    // The mat covers this point, but as it ignores the mouse the search finds no control there.
    EXPECT_EQ(tree.input().control_at(Vec2f(10, 10)), nullptr);
    // No picture is shipped, so the mat draws its grid itself.
    EXPECT_EQ(mat->child_count(), 0);
    EXPECT_FALSE(mat->update_draw_list().empty());
}

TEST_F(HomeKit, NotePanelWithoutTapeOrPinHoldsOnlyThePanel) {
    auto label = std::make_unique<eng::Label>("", "便签");
    auto note = LobbyHomeStyle::make_note_panel(std::move(label));
    // Tape and pin are separate children of the note, so without them the panel is the single
    // child, at index 0.
    ASSERT_EQ(note->child_count(), 1);
    auto* panel = dynamic_cast<eng::PanelContainer*>(note->child(0));
    ASSERT_NE(panel, nullptr);
    const StyleBox& box = *panel->get_theme_stylebox("panel");
    EXPECT_EQ(box.bg_color, PaperStyle::PAPER_WARM);
    EXPECT_EQ(box.corner_radius[eng::CORNER_TOP_LEFT], 7);
    EXPECT_EQ(box.corner_radius[eng::CORNER_TOP_RIGHT], 3);
    EXPECT_EQ(box.corner_radius[eng::CORNER_BOTTOM_LEFT], 4);
    EXPECT_EQ(box.corner_radius[eng::CORNER_BOTTOM_RIGHT], 9);
    // The box's margins alone, left plus right and top plus bottom; the label's size is not part
    // of it.
    EXPECT_EQ(box.minimum_size(), Vec2f(32, 26));
}

TEST_F(HomeKit, TapeSitsOnTheTopEdgeAndThePinOnTheTopRightCorner) {
    auto* note = tree.root()->add(LobbyHomeStyle::make_note_panel(std::make_unique<eng::Control>(), Tone::PAPER_COOL,
                                                                   Vec2f(200, 120), true, true, 4));
    note->set_theme(theme_ref);
    frame();
    // The order is panel, tape, pin. Later children are drawn on top, so the tape and the pin lie
    // over the paper.
    ASSERT_EQ(note->child_count(), 3);
    EXPECT_EQ(note->size(), Vec2f(200, 120));
    // Half of 200 x 120, so the note tilts about its centre and not about its top left corner.
    EXPECT_EQ(note->pivot_offset(), Vec2f(100, 60));
    EXPECT_FLOAT_EQ(note->rotation_degrees(), 4);
    auto* panel = dynamic_cast<eng::Control*>(note->child(0));
    auto* tape = dynamic_cast<eng::Control*>(note->child(1));
    auto* pin = dynamic_cast<eng::Control*>(note->child(2));
    EXPECT_TRUE(rect_eq(panel->rect(), Rect2f(0, 0, 200, 120)));
    // The tape is centred, (200 - 76) / 2 = 62, and starts 12 px above the note, so 8 of its 20 px
    // overlap the paper.
    EXPECT_TRUE(rect_eq(tape->rect(), Rect2f(62, -12, 76, 20)));
    EXPECT_FLOAT_EQ(tape->rotation_degrees(), -3);
    // The pin starts 18 px before the right edge and is 24 wide, so it sticks out 6 px to the
    // right and 10 px above the top.
    EXPECT_TRUE(rect_eq(pin->rect(), Rect2f(182, -10, 24, 24)));
}

TEST_F(HomeKit, HomeButtonLooksAndTheirDisabledPaper) {
    // A height of 0 sets no minimum of its own and leaves the height to the text and the margins.
    auto button = LobbyHomeStyle::make_home_button("开始", Tone::JADE, 22, Vec2f(180, 0));
    EXPECT_EQ(button->custom_minimum_size(), Vec2f(180, 0));
    const StyleBox& normal = *button->get_theme_stylebox("normal");
    const StyleBox& pressed = *button->get_theme_stylebox("pressed");
    const StyleBox& disabled = *button->get_theme_stylebox("disabled");
    EXPECT_EQ(normal.bg_color, PaperStyle::JADE);
    EXPECT_EQ(normal.margin(eng::SIDE_TOP), 11);
    // A press takes 1 px off the top margin and 1 px off the shadow's drop. The disabled look
    // keeps the raised margin but loses the button's own tone for plain paper.
    EXPECT_EQ(pressed.margin(eng::SIDE_TOP), 10);
    EXPECT_EQ(normal.shadow_offset, Vec2f(1, 2));
    EXPECT_EQ(pressed.shadow_offset, Vec2f(1, 1));
    EXPECT_EQ(normal.margin(eng::SIDE_LEFT), 22);
    EXPECT_EQ(disabled.bg_color, PaperStyle::PAPER);
    EXPECT_EQ(disabled.margin(eng::SIDE_TOP), 11);
    EXPECT_EQ(button->get_theme_color("font_disabled_color"), eng::Color(0, 0, 0, 0.45));
    EXPECT_EQ(button->get_theme_color("font_color"), PaperStyle::INK);
    EXPECT_EQ(button->focus_mode(), eng::FocusMode::NONE);  // never takes the keyboard focus

    auto icon = LobbyHomeStyle::make_icon_button("≡");
    EXPECT_EQ(icon->focus_mode(), eng::FocusMode::NONE);
    EXPECT_EQ(icon->custom_minimum_size(), Vec2f(48, 48));
    // The symbol is half the button's side, 48 to 24 and 40 to 20 below. PaperStyle's icon buttons
    // use a larger share.
    EXPECT_EQ(icon->get_theme_font_size(), 24);
    EXPECT_EQ(icon->get_theme_stylebox("normal")->margin(eng::SIDE_LEFT), 4);
    EXPECT_EQ(icon->get_theme_stylebox("pressed")->margin(eng::SIDE_BOTTOM), 3);
    EXPECT_EQ(LobbyHomeStyle::make_icon_button("?", Tone::GOLD, 40)->get_theme_font_size(), 20);
}

TEST_F(HomeKit, BadgeTapeAndPinBoxes) {
    auto badge = LobbyHomeStyle::make_badge("新");
    const StyleBox& b = *badge->get_theme_stylebox("panel");
    EXPECT_EQ(b.bg_color, PaperStyle::JADE);
    EXPECT_EQ(b.minimum_size(), Vec2f(28, 10));
    auto* label = dynamic_cast<eng::Label*>(badge->child(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_theme_font_size(), 18);
    EXPECT_EQ(label->horizontal_alignment(), eng::HorizontalAlignment::CENTER);

    auto tape = LobbyHomeStyle::make_tape(90, 5);
    EXPECT_EQ(tape->custom_minimum_size(), Vec2f(90, 20));
    // The pivot is half of 90 x 20, so the strip turns about its middle.
    EXPECT_EQ(tape->pivot_offset(), Vec2f(45, 10));
    EXPECT_EQ(tape->get_theme_stylebox("panel")->bg_color, PaperStyle::TAPE);

    auto pin = LobbyHomeStyle::make_pin();
    const StyleBox& p = *pin->get_theme_stylebox("panel");
    EXPECT_EQ(p.border_width[eng::SIDE_BOTTOM], 3);
    EXPECT_EQ(p.border_width[eng::SIDE_TOP], 2);
    // Half of the pin's 24 px side, which makes the square panel a circle; the thicker lower
    // border gives it some depth.
    EXPECT_EQ(p.corner_radius[0], 12);
    EXPECT_EQ(p.shadow_offset, Vec2f(2, 3));
}

}  // namespace
