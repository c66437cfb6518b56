/*
 * Drives a TradingDragScroll keeper over a real scroll area in the fixture's tree, with pushed
 * mouse events and stepped frames. One half of the cases covers dragging: how far a press must
 * travel before the row moves, and how a drag keeps the button under it from firing. The other
 * half covers rebuilt screens: capture() reads the offset from the old area, restore() gives it to
 * the new one, and two frames must pass before the new area shows it. Both halves share the
 * keeper's remembered offset, which a drag also writes.
 */
#include "ui/trading/trading_drag_scroll.h"

#include <gtest/gtest.h>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_container.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using eng::Vec2f;
using lm::TradingDragScroll;

// A 200 x 100 area scrolling sideways over a 600 px row: a card panel at 0..300 holding a button at
// its right end (220..290), and a plain panel after it.
class DragScroll : public ui_test::UiFixture {
protected:
    void SetUp() override { scheduler.set_loop_running(true); }

    // Tap suppression is off unless a test passes a time, so the drag cases do not depend on the
    // clock.
    static TradingDragScroll::Options horizontal(int64_t suppress = 0) {
        TradingDragScroll::Options o;
        o.axis = TradingDragScroll::Axis::HORIZONTAL;
        o.area_name = "Area";
        o.tap_suppress_msec = suppress;
        return o;
    }

    // With no separation the two 300 px panels make a row of exactly 600, so a 200 px wide area
    // can scroll from 0 to 400. The offsets expected below rest on these sizes. The keeper is
    // bound here, so a test that builds again also binds the same keeper to the new area.
    eng::ScrollContainer* build(TradingDragScroll& keeper) {
        auto* area = add_root<eng::ScrollContainer>("Area");
        area->set_vertical_scroll_mode(eng::ScrollContainer::ScrollMode::DISABLED);
        area->set_horizontal_scroll_mode(eng::ScrollContainer::ScrollMode::SHOW_NEVER);
        area->set_size(Vec2f(200, 100));
        auto* row = area->make_child<eng::HBoxContainer>("Row");
        row->set_separation(0);
        row->set_custom_minimum_size(Vec2f(600, 100));
        auto* card = row->make_child<eng::Panel>("Card");
        card->set_custom_minimum_size(Vec2f(300, 100));
        auto* button = card->make_child<eng::Button>("Buy", "买入");
        button->set_position(Vec2f(220, 20));
        button->set_size(Vec2f(70, 40));
        button->pressed.connect([this] { ++presses; });
        row->make_child<eng::Panel>("Tail")->set_custom_minimum_size(Vec2f(300, 100));
        keeper.bind(area, area);
        return area;
    }

    // Sends a press and then one motion per point, each carrying its step from the point before.
    // The button is still held on return, so the caller can look at the state in mid-drag and has
    // to call release() itself.
    void drag_path(Vec2f from, std::initializer_list<Vec2f> path) {
        press(from);
        Vec2f last = from;
        for (Vec2f at : path) {
            tree.push_input(eng::InputEvent::mouse_motion(at, at - last, eng::MOUSE_MASK_LEFT));
            last = at;
        }
    }

    // Counts clicks that reached the Buy button, to show that a drag was not also taken as a
    // purchase.
    int presses = 0;
};

TEST_F(DragScroll, TravelDecidesWhenTheRowStartsScrolling) {
    // Starting from x = 100, 96 is 4 px of travel and does nothing; 92 makes it 8, and only that
    // last step of 4 is applied. In the case after it, the steps of 10, 5 and 25 add up to 40.
    // Travel across the row counts against the drag: 10 along with 12 across does not start it,
    // but 20 along with 12 across does.
    const struct {
        const char* what;
        std::initializer_list<Vec2f> path;
        int offset;
    } cases[] = {
        {"7 px along", {{93, 50}}, 0},
        {"10 along, 12 across", {{90, 62}}, 0},
        {"10 along, 12 across, then along dominates", {{90, 62}, {80, 62}}, 10},
        {"8 px along: only the step that crossed", {{96, 50}, {92, 50}}, 4},
        {"each later move by its own step", {{90, 50}, {85, 50}, {60, 50}}, 40},
        {"back past the start is held at 0", {{110, 50}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tree.root()->remove_child(tree.root()->find_child("Area"));
        TradingDragScroll keeper(horizontal());
        eng::ScrollContainer* area = build(keeper);
        frame();
        drag_path(Vec2f(100, 50), c.path);
        EXPECT_EQ(area->h_scroll(), c.offset);
        EXPECT_EQ(keeper.remembered_offset(), c.offset);
        release(Vec2f(60, 50));
    }
}

TEST_F(DragScroll, APressOnAButtonNeverDrags) {
    TradingDragScroll keeper(horizontal());
    eng::ScrollContainer* area = build(keeper);
    frame();
    drag_path(Vec2f(250, 40), {{230, 40}, {200, 40}, {150, 40}});
    EXPECT_FALSE(keeper.dragging());
    EXPECT_EQ(area->h_scroll(), 0);
    release(Vec2f(150, 40));
    EXPECT_EQ(presses, 0);
}

TEST_F(DragScroll, ADragThatEndsOverAButtonPressesNothing) {
    TradingDragScroll keeper(horizontal(180));
    eng::ScrollContainer* area = build(keeper);
    frame();
    area->set_h_scroll(100);
    frame();
    // A press on the card below its button; the travel before the threshold is not applied, so the
    // button ends under the pointer.
    drag_path(Vec2f(110, 80), {{117, 78}, {130, 30}, {160, 50}});
    // At offset 100 the button spans x 120..190. The moves to 117 and 130 do not scroll, the
    // second because it has gone 50 px across and 20 along. At 160 the travel is 50 along and 30
    // across, so the step of 30 is applied: 100 - 30 = 70, and the button now spans 150..220.
    ASSERT_EQ(area->h_scroll(), 70);
    frame();
    ASSERT_EQ(tree.input().control_at(Vec2f(160, 50)), tree.root()->find_by_name("Buy"));
    release(Vec2f(160, 50));
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(keeper.dragging());
    EXPECT_TRUE(keeper.should_ignore_tap());
    // The limit is inclusive: a tap is still ignored at exactly 180 ms and accepted at 181.
    clock.advance_msec(180);
    EXPECT_TRUE(keeper.should_ignore_tap());
    clock.advance_msec(1);
    EXPECT_FALSE(keeper.should_ignore_tap());
}

TEST_F(DragScroll, AnOffsetSurvivesTwoRebuildsInOneFrame) {
    TradingDragScroll keeper(horizontal());
    eng::ScrollContainer* first = build(keeper);
    frame();
    first->set_h_scroll(150);
    // Two rebuilds before the frame ends: the second reads a fresh area still at 0.
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        // While a restore is pending, capture() has to keep the 150 it holds; taking the new
        // area's 0 would lose the player's place on the second pass.
        keeper.capture(tree.root());
        tree.root()->find_child("Area")->queue_free();
        keeper.restore(build(keeper));
        EXPECT_EQ(keeper.remembered_offset(), 150);
        EXPECT_TRUE(keeper.restore_pending());
    }
    frame();
    frame();
    auto* shown = dynamic_cast<eng::ScrollContainer*>(tree.root()->find_child("Area"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->h_scroll(), 150);
    EXPECT_FALSE(keeper.restore_pending());
}

TEST_F(DragScroll, RestoreLimitsTheOffsetToTheNewContent) {
    TradingDragScroll keeper(horizontal());
    keeper.set_remembered_offset(900);
    keeper.restore(build(keeper));
    frame();
    frame();
    auto* area = dynamic_cast<eng::ScrollContainer*>(tree.root()->find_child("Area"));
    // 900 is cut to the furthest the content allows, 600 - 200 = 400.
    EXPECT_EQ(area->h_scroll(), 400);
    EXPECT_FALSE(keeper.restore_pending());
}

TEST_F(DragScroll, AnAreaFreedDuringTheRestoreIsLeftAlone) {
    TradingDragScroll keeper(horizontal());
    keeper.set_remembered_offset(120);
    eng::ScrollContainer* area = build(keeper);
    keeper.restore(area);
    frame();
    // Freed between the end-of-frame step and the next frame's.
    area->queue_free();
    frame();
    frame();
    EXPECT_EQ(tree.root()->find_child("Area"), nullptr);
    // The offset and the pending flag both outlive the freed area, so the position is not lost
    // with it.
    EXPECT_TRUE(keeper.restore_pending());
    EXPECT_EQ(keeper.remembered_offset(), 120);
}

TEST_F(DragScroll, CaptureWithoutAnAreaForgetsUnlessARestoreIsPending) {
    TradingDragScroll keeper(horizontal());
    keeper.set_remembered_offset(80);
    keeper.capture(tree.root());
    EXPECT_EQ(keeper.remembered_offset(), 0);

    keeper.set_remembered_offset(80);
    keeper.restore(build(keeper));
    tree.root()->find_child("Area")->queue_free();
    // The replacement area was still at 0, so reading it here would have given 0 instead of 80.
    keeper.capture(tree.root());
    EXPECT_EQ(keeper.remembered_offset(), 80);
    // Without a root there is nothing to look in, and the offset is dropped even though the call
    // before kept it.
    keeper.capture(nullptr);
    EXPECT_EQ(keeper.remembered_offset(), 0);
}

TEST_F(DragScroll, DraggingBackToTheStartRemembersZeroAndClearsThePendingFlag) {
    TradingDragScroll keeper(horizontal());
    keeper.set_remembered_offset(50);
    eng::ScrollContainer* area = build(keeper);
    keeper.restore(area);
    frame();
    frame();
    // The first restore has settled by now. This second one gets no frame before the drag, so the
    // drag meets it while it is still pending.
    keeper.set_remembered_offset(50);
    keeper.restore(area);
    ASSERT_TRUE(keeper.restore_pending());
    // The step to 110 takes the offset from 50 to 40, and the step of 60 to 170 would take it to
    // -20, which is held at 0. The player's own drag replaces the pending restore.
    drag_path(Vec2f(100, 50), {{110, 50}, {170, 50}});
    release(Vec2f(170, 50));
    EXPECT_EQ(area->h_scroll(), 0);
    EXPECT_EQ(keeper.remembered_offset(), 0);
    EXPECT_FALSE(keeper.restore_pending());
}

TEST_F(DragScroll, APressHeldOnAReplacedAreaMovesNothingNew) {
    TradingDragScroll keeper(horizontal());
    eng::ScrollContainer* old_area = build(keeper);
    frame();
    press(Vec2f(100, 50));
    // dragging() is already true on the press, before any travel.
    ASSERT_TRUE(keeper.dragging());
    old_area->queue_free();
    eng::ScrollContainer* fresh = build(keeper);
    frame();
    // 40 px of travel would be enough to scroll, but the press belongs to the area that was
    // replaced, so update() refuses it and the new one stays at 0.
    EXPECT_FALSE(keeper.update(fresh, Vec2f(60, 50), -40));
    EXPECT_EQ(fresh->h_scroll(), 0);
}

}  // namespace
