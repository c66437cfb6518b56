/*
 * Checks how a stone's per-block counts and cracks become coloured rectangles, first through the
 * static colour function alone, then through an overlay mounted in the UI fixture's tree. The
 * mounted tests hand the overlay a stone, ask for its draw list and read the rectangle and line
 * commands back out of it. They work on a blank stone whose block array has its full size, so a
 * test can edit single blocks by index. Colours are compared with a tolerance, positions exactly.
 */
#include "ui/common/value_matrix_overlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <variant>
#include <vector>

#include "engine/ui/draw_list.h"
#include "tests/engine/ui/ui_fixture.h"
#include "ui/common/stone_view.h"

namespace {

using eng::Color;
using eng::DrawList;
using eng::Rect2f;
using eng::Vec2f;
using ui_test::commands_of;
using lm::StoneBlockStats;
using lm::StoneData;
using lm::ValueMatrixOverlay;

std::shared_ptr<StoneData> blank_stone() {
    auto stone = std::make_shared<StoneData>();
    // A default StoneData holds no blocks and draws nothing, so the array gets its full length
    // here before a test indexes into it.
    stone->block_stats.assign(static_cast<size_t>(StoneData::block_count_x() * StoneData::block_count_y()), StoneBlockStats());
    return stone;
}

void expect_color(const Color& actual, const Color& expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-9);
    EXPECT_NEAR(actual.g, expected.g, 1e-9);
    EXPECT_NEAR(actual.b, expected.b, 1e-9);
    EXPECT_NEAR(actual.a, expected.a, 1e-9);
}

// The richest block sums to 2 + 1 + 0 + 1 = 4, the maximum passed to block_color. The half block
// has 2 of 4, so its green falls from 1.0 to 0.75 and its alpha from 0.65 to 0.475.
TEST(ValueMatrixColors, CracksWinOverPotentialWhichScalesAgainstTheRichestBlock) {
    StoneBlockStats both;
    both.big_crack_refs = {1000};
    both.small_crack_refs = {2000};
    // More than the maximum of 4 used below, yet it must not show, because the block is cracked.
    both.bo_count = 9;
    StoneBlockStats small_with_jade;
    small_with_jade.small_crack_refs = {3};
    small_with_jade.nuo_count = 4;
    StoneBlockStats richest;
    richest.bo_count = 2;
    richest.nuo_count = 1;
    richest.dou_count = 0;
    richest.color_band_count = 1;
    StoneBlockStats half;
    half.dou_count = 2;
    const struct {
        const char* name;
        StoneBlockStats block;
        Color expected;
    } cases[] = {
        {"big and small crack", both, {1.0, 0.0, 0.0, 0.55}},
        {"small crack over jade", small_with_jade, {1.0, 0.4, 0.2, 0.4}},
        {"richest", richest, {0.1, 1.0, 0.2, 0.65}},
        {"half the richest", half, {0.1, 0.75, 0.2, 0.475}},
        {"nothing", StoneBlockStats(), {0.5, 0.5, 0.5, 0.08}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_color(ValueMatrixOverlay::block_color(c.block, 4), c.expected);
    }
}

class ValueMatrix : public ui_test::UiFixture {};

TEST_F(ValueMatrix, TintsEveryBlockOverItsOwnRectangleWithoutAStoneView) {
    auto* overlay = add_root<ValueMatrixOverlay>();
    overlay->set_size(Vec2f(640, 480));
    auto stone = blank_stone();
    stone->block_stats[0].bo_count = 3;
    stone->block_stats[65].big_crack_refs = {7};  // column 1, row 1
    eng::Control plain;  // offers no stone rectangle
    overlay->bind(&plain, stone);
    frame();
    const DrawList& list = overlay->update_draw_list();
    const auto rects = commands_of<DrawList::RectCmd>(list);
    ASSERT_EQ(rects.size(), 64u * 48u);
    // 640 / 64 columns gives cells of 10; each rectangle is drawn 0.5 larger, so it overlaps its
    // neighbours.
    EXPECT_EQ(rects[0].rect, Rect2f(0, 0, 10.5f, 10.5f));
    // Block 0 is the only one with potential, so it is its own maximum: 3 of 3 gives the full
    // green.
    expect_color(rects[0].color, Color(0.1, 1.0, 0.2, 0.65));
    EXPECT_EQ(rects[65].rect.position, Vec2f(10, 10));
    expect_color(rects[65].color, ValueMatrixOverlay::BIG_CRACK_COLOR);
    expect_color(rects[1].color, ValueMatrixOverlay::EMPTY_BLOCK_COLOR);
    const auto lines = commands_of<DrawList::LineCmd>(list);
    // 64 columns need 65 vertical lines and 48 rows need 49 horizontal ones. The vertical lines
    // come first, so index 64 is the right edge.
    ASSERT_EQ(lines.size(), 65u + 49u);
    EXPECT_EQ(lines[64].from, Vec2f(640, 0));
    EXPECT_EQ(lines[64].to, Vec2f(640, 480));
    EXPECT_EQ(lines.back().from, Vec2f(0, 480));
    expect_color(lines[0].color, ValueMatrixOverlay::GRID_COLOR);

    overlay->show_grid = false;
    // The flag is assigned directly, so the redraw is requested by hand before the list is built
    // again.
    overlay->queue_redraw();
    EXPECT_TRUE(commands_of<DrawList::LineCmd>(overlay->update_draw_list()).empty());
}

// With a blank stone the highest potential is itself zero, so this also covers scaling against a
// maximum of zero.
TEST_F(ValueMatrix, AStoneWithoutContentIsFaintGreyAndNoStoneDrawsNothing) {
    auto* overlay = add_root<ValueMatrixOverlay>();
    overlay->set_size(Vec2f(640, 480));
    overlay->set_stone(blank_stone());
    for (const auto& r : commands_of<DrawList::RectCmd>(overlay->update_draw_list()))
        expect_color(r.color, ValueMatrixOverlay::EMPTY_BLOCK_COLOR);

    overlay->set_stone(std::make_shared<StoneData>());  // no blocks
    EXPECT_TRUE(overlay->update_draw_list().empty());
    overlay->set_stone(nullptr);
    EXPECT_TRUE(overlay->update_draw_list().empty());
}

TEST_F(ValueMatrix, FollowsTheStoneViewsDrawnRectangleEveryFrame) {
    auto* view = add_root<lm::StoneView>();
    view->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    auto* overlay = add_root<ValueMatrixOverlay>();
    overlay->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    overlay->bind(view, blank_stone());
    frame();
    const Rect2f before = view->current_stone_rect_in_view();
    EXPECT_EQ(commands_of<DrawList::RectCmd>(overlay->update_draw_list())[0].rect.position, before.position);

    view->zoom_view_about(Vec2f(100, 100), 2.0);
    frame();
    ASSERT_TRUE(overlay->is_redraw_queued());  // it asks for a redraw every frame
    const Rect2f after = view->current_stone_rect_in_view();
    // Without a real move the comparison below would also pass for an overlay that kept its old
    // rectangle.
    ASSERT_NE(after.position, before.position);
    const auto rects = commands_of<DrawList::RectCmd>(overlay->update_draw_list());
    EXPECT_EQ(rects[0].rect.position, after.position);
    EXPECT_NEAR(rects[0].rect.size.x, after.size.x / 64.0f + 0.5f, 1e-3f);
}

}  // namespace
