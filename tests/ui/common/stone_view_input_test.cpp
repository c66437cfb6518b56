// Scratch strokes, pans, pinches and the wheel through real routed input on a hand-driven clock.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/input_event.h"
#include "engine/ui/input_router.h"
#include "tests/ui/common/stone_view_fixture.h"
#include "ui/common/stone_operation_controller.h"

namespace {

using namespace stone_view_testing;
using eng::InputEvent;
using eng::MouseButton;

// A stone opened everywhere except a disc around the centre, so a few stamps there reach the auto-open.
std::shared_ptr<StoneData> nearly_open_stone() {
    // The v offset is scaled by 0.75 before measuring, so the gap left by the loop reaches 0.11
    // from the centre along u but about 0.147 along v. Stamps centred just outside it reach
    // inward, so the part still closed is smaller than that.
    auto stone = generated_stone();
    for (float v = 0.0f; v <= 1.0f; v += 0.02f) {
        for (float u = 0.0f; u <= 1.0f; u += 0.02f) {
            if (std::hypot(u - 0.5f, (v - 0.5f) * 0.75f) > 0.11f) stone->stamp_scratch_detailed(Vec2f(u, v), 0.03, 16);
        }
    }
    return stone;
}

// The centre must lie inside the stone's mask, otherwise the press would pan, as it does in the
// second half of this test.
TEST_F(ScratchViewTest, APressAndReleaseMakeOneStampThenScratchedAndEnded) {
    ASSERT_TRUE(stone->is_inside_mask(Vec2f(0.5f, 0.5f)));
    press(at(Vec2f(0.5f, 0.5f)));
    EXPECT_TRUE(view->is_scratching());
    ASSERT_EQ(painted(), 1u);
    // No brush size has been set, so this is the view's default radius. The later tests that leave
    // the brush alone rely on the same 0.035.
    EXPECT_EQ(view->mask_painter()->pending_stamps()[0].radius, 0.035);
    EXPECT_GT(stone->opened_ratio, 0.0);
    release(at(Vec2f(0.5f, 0.5f)));
    EXPECT_FALSE(view->is_scratching());
    // Comparing the whole journal fixes the order as well as the content: the loop starts before
    // the first report and stops before the stroke's end is announced.
    EXPECT_EQ(journal, (Journal{"sfx:machine_working_loop", "scratched", "sfx:stop_loop", "ended"}));
    // (-1, -1) stands for no last point, so the next stroke cannot be joined to this one.
    EXPECT_EQ(view->last_scratch_uv(), Vec2f(-1, -1));

    // A press beside the stone pans; its release reports nothing.
    journal.clear();
    const Vec2f beside = view->current_stone_rect_in_view().position + Vec2f(-20, -20);
    press(beside);
    EXPECT_TRUE(view->is_panning_view());
    move(beside + Vec2f(30, 10), eng::MOUSE_MASK_LEFT);
    // The fixture starts the camera with no pan, so the pan equals the pointer's movement in view
    // pixels.
    EXPECT_EQ(view->view_pan(), Vec2f(30, 10));
    release(beside + Vec2f(30, 10));
    EXPECT_FALSE(view->is_panning_view());
    EXPECT_TRUE(journal.empty());
}

TEST_F(ScratchViewTest, AMovementIsStampedAtEvenSpacingWithAtMost32Stamps) {
    // A stamp count comes from distance and radius: 0.1 at radius 0.035 gives 9 steps of about
    // 0.011, and at 0.02 gives 15 of about 0.0067, roughly a third of the radius. Over 0.5 the
    // limit of 32 widens the step to about 0.016, and 0.008 still gets one stamp.
    const struct {
        double radius;
        float distance;
        size_t stamps;
    } cases[] = {{0.035, 0.5f, 32}, {0.035, 0.1f, 9}, {0.02, 0.1f, 15}, {0.035, 0.008f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << " over " << c.distance);
        view->set_stone(generated_stone());
        // The fixture's listener compares the reported stone with this member, so it has to follow
        // whatever the view is bound to.
        stone = view->stone;
        view->set_brush_radius(c.radius);
        const Vec2f from(0.25f, 0.5f), to(0.25f + c.distance, 0.5f);
        press(at(from));
        // The frame takes the press's own stamp off the pending list, leaving the count below to
        // the movement alone.
        frame();
        drag_to(to);
        const auto& stamps = view->mask_painter()->pending_stamps();
        ASSERT_EQ(stamps.size(), c.stamps);
        const float step = c.distance / static_cast<float>(c.stamps);
        for (size_t i = 0; i < stamps.size(); ++i) {
            // The start was stamped by the press, so the movement begins one step further on and
            // its last stamp lands on the target. Nine stamps over 0.1 run from about 0.261 to
            // 0.35.
            EXPECT_NEAR(stamps[i].uv.x, from.x + step * static_cast<float>(i + 1), 2e-4f);
            EXPECT_NEAR(stamps[i].uv.y, 0.5f, 2e-4f);
        }
        EXPECT_NEAR(view->last_scratch_uv().x, to.x, 2e-4f);
        release(at(to));
    }
}

TEST_F(ScratchViewTest, APathOffTheStoneWaitsAtItsLastPointInside) {
    press(at(Vec2f(0.5f, 0.5f)));
    frame();
    drag_to(Vec2f(0.5f, 0.02f));  // off the scratchable area
    EXPECT_EQ(painted(), 0u);
    // The last point stays at v 0.5 although the pointer is now at 0.02. Had it followed the
    // pointer, the next segment would start outside the stone.
    EXPECT_NEAR(view->last_scratch_uv().y, 0.5f, 1e-4f);
    drag_to(Vec2f(0.5f, 0.55f));  // back in: one straight segment from the last point inside
    const auto& stamps = view->mask_painter()->pending_stamps();
    // The segment runs from v 0.5 to 0.55, which makes five steps of 0.01 and puts the first stamp
    // at 0.51.
    ASSERT_EQ(stamps.size(), 5u);
    EXPECT_NEAR(stamps.front().uv.y, 0.51f, 1e-3f);
}

TEST_F(ScratchViewTest, APointerRestingForASecondMakesAboutTenHoldStampsAroundItsLastPoint) {
    const Vec2f point(0.5f, 0.5f);
    press(at(point));
    const size_t opened_points = stone->scratch_points.size();
    // Twenty rounds of 17 + 17 + 16 ms add up to exactly 1000 ms.
    for (int i = 0; i < 60; ++i) frame(i % 3 == 2 ? 16 : 17);  // 1000 ms at 60 frames per second
    EXPECT_GE(view->hold_stamp_index(), 9);
    EXPECT_LE(view->hold_stamp_index(), 11);
    // Hold stamps scatter around the point without moving it, so a later movement still starts
    // from where the pointer rests.
    EXPECT_EQ(view->last_scratch_uv(), view->local_to_uv(at(point)));
    ASSERT_GT(stone->scratch_points.size(), opened_points);
    for (size_t i = opened_points; i < stone->scratch_points.size(); ++i) {
        const Vec2f centre(stone->scratch_points[i].x, stone->scratch_points[i].y);
        // Hold stamps may stray at most 0.58 of the brush radius, about 0.0203 here; the rest is
        // rounding slack.
        EXPECT_LE(centre.distance_to(point), 0.58 * 0.035 + 1e-4);
        EXPECT_TRUE(stone->is_inside_mask(centre));
    }
    // A movement that stamps restarts the hold clock: no hold stamp in the next 85 ms.
    drag_to(Vec2f(0.52f, 0.5f));
    const int64_t holds = view->hold_stamp_index();
    // Five frames make 80 ms, still short of the hold interval; the sixth brings it to 96 ms and
    // one more stamp is due.
    for (int i = 0; i < 5; ++i) frame(16);
    EXPECT_EQ(view->hold_stamp_index(), holds);
    frame(16);
    EXPECT_EQ(view->hold_stamp_index(), holds + 1);
}

TEST_F(ScratchViewTest, ScratchedIsThrottledTo150Milliseconds) {
    press(at(Vec2f(0.4f, 0.5f)));
    // The clock moves without a frame, so no hold stamp can slip in a report of its own. At 100 ms
    // the report is held back; 50 ms later the full 150 have passed.
    clock.advance_msec(100);
    drag_to(Vec2f(0.45f, 0.5f));
    EXPECT_EQ(count("scratched"), 1);
    clock.advance_msec(50);
    drag_to(Vec2f(0.5f, 0.5f));
    EXPECT_EQ(count("scratched"), 2);
    release(at(Vec2f(0.5f, 0.5f)));
    EXPECT_EQ(count("ended"), 1);
}

TEST_F(ScratchViewTest, TheStrokeEndsWithItsReportWheneverThePlayersHandIsGone) {
    // The cases capture this variable by reference because the loop gives it a new holder before
    // running each action.
    eng::Control* holder = nullptr;
    const struct {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"right press", [this] { press(at(Vec2f(0.5f, 0.5f)), MouseButton::RIGHT); }},
        {"window focus lost", [this] { tree.notify_focus_lost(); }},
        {"button found up",
         [this] {
             move(at(Vec2f(0.5f, 0.52f)), 0);  // the release happened where nobody saw it
             frame();
         }},
        {"hidden", [this] { view->hide(); }},
        {"holder hidden", [&holder] { holder->hide(); }},
        {"queued for freeing", [this] { view->queue_free(); }},
        {"taken out of the tree", [&holder, this] { std::unique_ptr<eng::Node> gone = holder->remove_child(view); }},
    };
    // The fixture's view goes first so that its listeners and input handling stay out of the
    // counts; each case builds its own.
    view->queue_free();
    eng::WeakRef<eng::Control> last_holder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The weak reference is empty on the first pass and afterwards finds the previous case's
        // holder, which takes any surviving view with it when freed.
        if (eng::Control* h = last_holder.get()) h->queue_free();
        frame();
        holder = add_root<eng::Control>();
        holder->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
        last_holder = eng::WeakRef<eng::Control>(holder);
        view = holder->make_child<StoneView>();
        view->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
        view->set_stone(stone);
        view->offset_default_view_pan(Vec2f());
        view->scratch_ended.connect([this](std::shared_ptr<StoneData>) { journal.push_back("ended"); });
        frame();
        journal.clear();
        const Vec2f centre = at(Vec2f(0.5f, 0.5f));
        press(centre);
        ASSERT_TRUE(view->is_scratching());
        // Removing the view from the tree destroys it when the action returns, so its state may be
        // read only while this reference is alive.
        eng::WeakRef<StoneView> alive(view);
        c.act();
        if (alive) {
            EXPECT_FALSE(view->is_scratching());
        }
        EXPECT_EQ(count("ended"), 1);
        EXPECT_EQ(count("sfx:stop_loop"), 1);
        // Nothing opens on afterwards.
        const double ratio = stone->opened_ratio;
        // 200 ms at rest would be enough for hold stamps if the stroke were still running.
        for (int i = 0; i < 10; ++i) frame(20);
        EXPECT_EQ(stone->opened_ratio, ratio);
        // These releases let go of the buttons before the next case and show that a late release
        // does not report the end again.
        release(centre, MouseButton::RIGHT);
        release(centre);
        EXPECT_EQ(count("ended"), 1);
    }
}

TEST_F(ScratchViewTest, ARightPressMidStrokeEndsItAndPansTheView) {
    press(at(Vec2f(0.5f, 0.5f)));
    press(at(Vec2f(0.5f, 0.5f)), MouseButton::RIGHT);
    EXPECT_EQ(count("ended"), 1);
    EXPECT_TRUE(view->is_panning_view());
    const Vec2f pan = view->view_pan();
    const size_t stamped = stone->scratch_points.size();
    // Both buttons are held, yet the right one decides: the view follows the pointer and no
    // scratch point is added.
    move(at(Vec2f(0.5f, 0.5f)) + Vec2f(-40, 25), eng::MOUSE_MASK_LEFT | eng::MOUSE_MASK_RIGHT);
    EXPECT_EQ(view->view_pan(), pan + Vec2f(-40, 25));
    EXPECT_EQ(stone->scratch_points.size(), stamped);
    release(Vec2f(), MouseButton::RIGHT);
    // The left button's late release belongs to a stroke that has already ended, so the count must
    // stay at one.
    release(Vec2f());
    EXPECT_FALSE(view->is_panning_view());
    EXPECT_EQ(count("ended"), 1);
}

TEST_F(ScratchViewTest, TheStampThatOpensTheStoneWholePlaysTheCutSoundOnce) {
    stone = nearly_open_stone();
    ASSERT_LT(stone->opened_ratio, 1.0);
    view->set_stone(stone);
    journal.clear();
    view->set_brush_radius(0.1);
    press(at(Vec2f(0.47f, 0.5f)));
    // The loop stops at the stamp that completes the stone, so the test does not depend on which
    // one that is.
    for (float u = 0.48f; u <= 0.53f && stone->opened_ratio < 1.0; u += 0.01f) drag_to(Vec2f(u, 0.5f));
    ASSERT_EQ(stone->opened_ratio, 1.0);
    EXPECT_EQ(count("sfx:cut_stone"), 1);
    EXPECT_FALSE(view->logic_mask_texture().is_null());  // the whole stone shows open at once
    // The loop stopped with the cut; the stroke lives on without opening or sounding anything.
    const auto cut = std::find(journal.begin(), journal.end(), "sfx:cut_stone");
    EXPECT_EQ(*(cut - 1), "sfx:stop_loop");
    EXPECT_TRUE(view->is_scratching());
    const size_t after_cut = journal.size();
    drag_to(Vec2f(0.4f, 0.6f));
    for (int i = 0; i < 10; ++i) frame(20);
    // No frame ran between the press and the cut, so the index is still zero, and 200 ms of rest
    // must leave it there.
    EXPECT_EQ(view->hold_stamp_index(), 0);
    EXPECT_EQ(journal.size(), after_cut);
    release(at(Vec2f(0.4f, 0.6f)));
    EXPECT_EQ(journal.back(), "ended");
    EXPECT_EQ(count("sfx:cut_stone"), 1);
    // A fully open stone pans instead.
    press(at(Vec2f(0.5f, 0.5f)));
    EXPECT_TRUE(view->is_panning_view());
    release(at(Vec2f(0.5f, 0.5f)));
}

TEST_F(ScratchViewTest, AListenerThatCancelsQuietlyStopsTheMovementsStamps) {
    // Passing false ends the stroke without the ended report, which is why that count stays at
    // zero below.
    view->scratched.connect([this](std::shared_ptr<StoneData>) { view->cancel_active_scratch(false); });
    press(at(Vec2f(0.3f, 0.5f)));  // the first stamp reports and is cancelled at once
    EXPECT_FALSE(view->is_scratching());
    EXPECT_EQ(painted(), 1u);
    drag_to(Vec2f(0.6f, 0.5f));
    EXPECT_EQ(painted(), 1u);
    release(at(Vec2f(0.6f, 0.5f)));
    EXPECT_EQ(count("ended"), 0);

    // Mid-path: the reporting stamp is the last one of the movement.
    journal.clear();
    clock.advance_msec(1000);
    view->scratched.disconnect_all();
    press(at(Vec2f(0.3f, 0.55f)));
    frame();
    // The press has just used up a report, so the clock must pass the 150 ms throttle again for
    // the movement's first stamp to report.
    clock.advance_msec(200);
    int64_t reports = 0;
    view->scratched.connect([&](std::shared_ptr<StoneData>) {
        ++reports;
        view->cancel_active_scratch(false);
    });
    drag_to(Vec2f(0.7f, 0.55f));
    EXPECT_EQ(reports, 1);
    // A path of 0.4 would take many stamps; just one shows that the view checks for a cancelled
    // stroke between stamps.
    EXPECT_EQ(painted(), 1u);
    EXPECT_EQ(view->last_scratch_uv(), Vec2f(-1, -1));
}

TEST_F(ScratchViewTest, AListenerThatRebuildsTheScreenMidStrokeFreesNothingUnderTheView) {
    // The screen holds one controller and builds a new view when the stone reports, dropping the old one
    // at once; the old view's stack must not touch itself afterwards.
    auto controller = std::make_shared<lm::StoneOperationController>();
    controller->bind_scratch_view(view, stone);
    int64_t rebuilds = 0, ended = 0;
    eng::WeakRef<StoneView> first(view);
    controller->scratch_ended.connect([&](std::shared_ptr<StoneData>) { ++ended; });
    controller->scratched.connect([&](std::shared_ptr<StoneData> s) {
        ++rebuilds;
        // The view is destroyed while its own report is still being delivered, so control returns
        // through code whose object no longer exists.
        std::unique_ptr<eng::Node> dropped = tree.root()->remove_child(controller->view());
        dropped.reset();
        auto* rebuilt = add_root<StoneView>();
        rebuilt->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
        controller->bind_scratch_view(rebuilt, s);
        // The fixture's helpers convert points through this pointer, so it must be switched before
        // the next input.
        view = rebuilt;
    });
    clock.advance_msec(1000);
    press(at(Vec2f(0.5f, 0.5f)));
    EXPECT_FALSE(first.is_alive());
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(ended, 1);  // the old view's stroke ended as it left
    // The new view never received the press, so a movement with the button held must not start a
    // stroke on it.
    drag_to(Vec2f(0.6f, 0.5f));
    release(at(Vec2f(0.6f, 0.5f)));
    frame();
    EXPECT_EQ(controller->view(), view);
    EXPECT_FALSE(view->is_scratching());

    // Deferred freeing of the view inside the report, mid-path.
    controller->scratched.disconnect_all();
    controller->scratched.connect([&](std::shared_ptr<StoneData>) { controller->view()->queue_free(); });
    clock.advance_msec(1000);
    press(at(Vec2f(0.4f, 0.6f)));
    // The queued view is freed during this frame. From here on the fixture's pointer to it must
    // not be used.
    frame();
    EXPECT_EQ(controller->view(), nullptr);
    EXPECT_EQ(ended, 2);
}

TEST_F(ScratchViewTest, TheWheelSizesTheBrushOrZoomsAndCraftModeLetsThePlainWheelThrough) {
    auto* holder = hold_view_in_container();
    int64_t bubbled = 0;
    holder->gui_input.connect([&](const InputEvent& e) { bubbled += e.is_wheel() ? 1 : 0; });
    const Vec2f p = at(Vec2f(0.3f, 0.4f));
    auto notch = [&](MouseButton b, bool ctrl) {
        InputEvent e = InputEvent::mouse_button(b, true, p);
        e.ctrl = ctrl;
        tree.push_input(e);
        e.pressed = false;
        tree.push_input(e);
    };
    for (int i = 0; i < 20; ++i) notch(MouseButton::WHEEL_UP, false);
    // Turning further up leaves the radius at its ceiling of 0.1, and one notch down takes off
    // 0.005.
    EXPECT_DOUBLE_EQ(view->brush_radius, 0.1);
    notch(MouseButton::WHEEL_DOWN, false);
    EXPECT_NEAR(view->brush_radius, 0.095, 1e-12);
    const Vec2f under = view->local_to_uv(p);
    notch(MouseButton::WHEEL_UP, true);
    // The view starts at a zoom of 1.06 and one notch multiplies it by 1.1, giving 1.166; the
    // notch down further on divides it back.
    EXPECT_NEAR(view->view_zoom(), 1.06 * 1.1, 1e-9);
    EXPECT_NEAR(view->local_to_uv(p).x, under.x, 1e-4f);  // the stone point stays under the pointer
    // Of the 22 notches so far, the view keeps the presses and lets the releases through.
    EXPECT_EQ(bubbled, 22);                              // only the releases

    view->set_craft_mode(true);
    notch(MouseButton::WHEEL_UP, false);
    EXPECT_NEAR(view->brush_radius, 0.095, 1e-12);
    // In craft mode a plain notch passes through whole, press and release, adding two; the Ctrl
    // notch below adds just its release.
    EXPECT_EQ(bubbled, 24);
    notch(MouseButton::WHEEL_DOWN, true);
    EXPECT_NEAR(view->view_zoom(), 1.06, 1e-9);
    EXPECT_EQ(bubbled, 25);
}

TEST_F(ScratchViewTest, ASecondFingerEndsTheStrokeAndPinchesTheStone) {
    const Vec2f a = at(Vec2f(0.45f, 0.5f));
    tree.push_input(InputEvent::touch(0, true, a));
    ASSERT_TRUE(view->is_scratching());
    const Vec2f b = a + Vec2f(100, 0);
    tree.push_input(InputEvent::touch(1, true, b));
    EXPECT_EQ(count("ended"), 1);
    EXPECT_TRUE(view->is_pinching());
    // The fingers spread to twice their distance: the zoom doubles about them.
    const Vec2f under = view->local_to_uv((a + b) * 0.5f);
    // Fingers report one at a time, so the distance goes from 100 to 150 and then to 200. The zoom
    // ends at 1.06 x 2 = 2.12.
    tree.push_input(InputEvent::drag(0, a + Vec2f(-50, 0), Vec2f(-50, 0)));
    tree.push_input(InputEvent::drag(1, b + Vec2f(50, 0), Vec2f(50, 0)));
    EXPECT_NEAR(view->view_zoom(), 2.12, 1e-6);
    EXPECT_NEAR(view->uv_to_local(under).y, a.y, 0.01f);
    // Then they move down together and the stone goes with them.
    tree.push_input(InputEvent::drag(0, a + Vec2f(-50, 30), Vec2f(0, 30)));
    tree.push_input(InputEvent::drag(1, b + Vec2f(50, 30), Vec2f(0, 30)));
    EXPECT_NEAR(view->view_zoom(), 2.12, 1e-6);
    EXPECT_NEAR(view->uv_to_local(under).y, a.y + 30.0f, 1.0f);
    EXPECT_EQ(count("ended"), 1);

    // One finger lifts: the other does nothing until it is lifted too.
    tree.push_input(InputEvent::touch(1, false, b));
    EXPECT_FALSE(view->is_pinching());
    const size_t stamped = stone->scratch_points.size();
    tree.push_input(InputEvent::drag(0, a + Vec2f(-80, 20), Vec2f(-30, 0)));
    EXPECT_EQ(stone->scratch_points.size(), stamped);
    tree.push_input(InputEvent::touch(0, false, a));
    EXPECT_EQ(count("ended"), 1);
    // A fresh single touch scratches again.
    tree.push_input(InputEvent::touch(2, true, view->uv_to_local(Vec2f(0.5f, 0.5f))));
    EXPECT_TRUE(view->is_scratching());
    // Focus loss forgets every finger: the next single touch is no pinch.
    tree.push_input(InputEvent::touch(3, true, view->uv_to_local(Vec2f(0.55f, 0.5f))));
    ASSERT_TRUE(view->is_pinching());
    tree.notify_focus_lost();
    EXPECT_FALSE(view->is_pinching());
    // Fingers 2 and 3 were never lifted, so a view that still remembered them would not take this
    // touch as a single one.
    tree.push_input(InputEvent::touch(4, true, view->uv_to_local(Vec2f(0.52f, 0.45f))));
    EXPECT_TRUE(view->is_scratching());
    EXPECT_FALSE(view->is_pinching());
}

TEST_F(StoneViewTest, WithoutAStoneThePointerIsLeftAlone) {
    auto* holder = hold_view_in_container();
    int64_t bubbled = 0;
    holder->gui_input.connect([&](const InputEvent&) { ++bubbled; });
    const Vec2f c = view->current_stone_rect_in_view().center();
    press(c);
    move(c + Vec2f(20, 0), eng::MOUSE_MASK_LEFT);
    release(c + Vec2f(20, 0));
    // Press, movement and release each reach the container once, so the view consumed none of
    // them.
    EXPECT_EQ(bubbled, 3);
    EXPECT_FALSE(view->is_panning_view());
    EXPECT_TRUE(view->uses_default_view_camera());
}

}  // namespace
