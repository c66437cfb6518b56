// Craft mode of the stone view through real routed input: what a press hits, the handle drags, the
// evaluation throttle and the signal sequences a screen hears.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "tests/ui/common/stone_view_fixture.h"

namespace {

using namespace stone_view_testing;

constexpr double PI = 3.141592653589793;

// Brings an angle into [-PI, PI); PI itself becomes -PI. Applied to a difference it gives the
// shorter turn: from -3.0 to 3.0 is 6.0, which wraps to about -0.283.
double wrap(double a) {
    while (a >= PI) a -= 2 * PI;
    while (a < -PI) a += 2 * PI;
    return a;
}

// Records each craft signal as a line of text in one list, so a test can check the order across
// different signals as well as their values.
class StoneViewCraftTest : public StoneViewTest {
protected:
    StoneViewCraftTest() {
        stone = generated_stone();
        stone->force_open();
        view->set_stone(stone);
        view->offset_default_view_pan(Vec2f());
        view->set_craft_mode(true);
        // The text must match what changed() builds, down to spacing and number formatting,
        // because the tests compare whole strings.
        view->craft_shape_changed.connect([this](int64_t id, Vec2f p, double scale, double rotation, bool valid) {
            std::ostringstream out;
            out << "changed " << id << " (" << p.x << ", " << p.y << ") " << scale << " " << rotation << " "
                << (valid ? "valid" : "invalid");
            heard.push_back(out.str());
        });
        view->craft_shape_drag_finished.connect([this] { heard.push_back("finished"); });
        view->craft_shape_deleted.connect([this](int64_t id) { heard.push_back("deleted " + std::to_string(id)); });
        frame();
    }

    // A tablet (and optionally more moulds) pushed into the view, the first one selected.
    CraftShapeData* tablet(Vec2f uv = Vec2f(0.5f, 0.5f), double rotation = 0.0) {
        // Ids count up from 1 in the order of placing. The returned pointer refers to the mould
        // the view edits, so a test reads the effect of a drag straight from it.
        CraftShapeData* shape = place(*stone, next_id++, 2, uv, 0.66, rotation, true);
        // The selection is the front mould, so a second call selects id 1 again and not the mould
        // just added.
        view->set_craft_shapes(StoneView::shapes_of(stone), stone->craft_shapes.front()->instance_id);
        return shape;
    }
    Vec2f centre_of(const CraftShapeData& shape) const { return view->uv_to_local(shape.position_uv); }
    Vec2f handle(const CraftShapeData& shape, int which) const { return view->shape_handle_positions(shape).at(which); }
    // Time moves on before the pointer does. The default of 20 ms lies beyond the 16 ms throttle,
    // so such a move is evaluated and reported.
    void drag(Vec2f to, int64_t after_msec = 20) {
        clock.advance_msec(after_msec);
        move(to, eng::MOUSE_MASK_LEFT);
    }
    // Reads the mould at the moment of the call; to compare with an earlier state, build the text
    // before the input that changes it.
    static std::string changed(int64_t id, const CraftShapeData& s, bool valid) {
        std::ostringstream out;
        out << "changed " << id << " (" << s.position_uv.x << ", " << s.position_uv.y << ") " << s.scale << " " << s.rotation
            << " " << (valid ? "valid" : "invalid");
        return out.str();
    }

    std::shared_ptr<StoneData> stone;
    std::vector<std::string> heard;
    int64_t next_id = 1;
};

TEST_F(StoneViewCraftTest, APressOnAMouldReleasedWithoutMovingReportsTwiceThenFinishes) {
    CraftShapeData* shape = tablet();
    // Taken before the press, since the evaluation on release may change the validity.
    const std::string stored = changed(1, *shape, true);
    press(centre_of(*shape));
    EXPECT_TRUE(view->is_dragging_shape());
    EXPECT_EQ(view->craft_drag_mode(), StoneView::CRAFT_DRAG_MOVE);
    release(centre_of(*shape));
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], stored);                               // as stored, no new evaluation
    EXPECT_EQ(heard[1], changed(1, *shape, shape->is_valid));  // after the full evaluation
    EXPECT_EQ(heard[2], "finished");
    EXPECT_FALSE(shape->value_pending);
    EXPECT_FALSE(view->is_dragging_shape());
}

TEST_F(StoneViewCraftTest, APressOnNothingClearsTheSelectionAndPans) {
    tablet();
    for (Vec2f at : {view->uv_to_local(Vec2f(0.15f, 0.2f)), Vec2f(5, 5)}) {  // bare stone, then beside the stone
        heard.clear();
        // Selecting from code sends no signal: the list was cleared just before, and the press
        // must account for its only entry.
        view->set_selected_shape(1);
        press(at);
        // An id of -1 with these fixed values is how listeners learn that nothing is selected.
        EXPECT_EQ(heard, (std::vector<std::string>{"changed -1 (0.5, 0.5) 1 0 invalid"}));
        EXPECT_EQ(view->selected_shape_id, -1);
        EXPECT_TRUE(view->is_panning_view());
        // The drag pans the view and adds no craft signal, so the count stays at one.
        move(at + Vec2f(10, 0), eng::MOUSE_MASK_LEFT);
        release(at + Vec2f(10, 0));
        EXPECT_EQ(heard.size(), 1u);
    }
}

TEST_F(StoneViewCraftTest, TheDeleteHandleRemovesAtOnceAndReportsTheNewSelectionFirst) {
    CraftShapeData* first = tablet(Vec2f(0.35f, 0.5f));
    CraftShapeData* second = tablet(Vec2f(0.68f, 0.5f));
    // An arbitrary marker: a new evaluation of this mould would overwrite it.
    first->quality_score = 77.0;  // untouched: the others are not evaluated again
    view->set_selected_shape(2);
    press(handle(*second, StoneView::CRAFT_HANDLE_DELETE));
    // The release lands on the other mould's delete handle and removes nothing, because deletion
    // belongs to the press.
    release(handle(*first, StoneView::CRAFT_HANDLE_DELETE));
    EXPECT_EQ(heard, (std::vector<std::string>{changed(1, *first, true), "deleted 2"}));
    EXPECT_EQ(first->quality_score, 77.0);
    EXPECT_EQ(view->selected_shape_id, 1);
    EXPECT_FALSE(view->is_dragging_shape());

    // The only mould.
    heard.clear();
    press(handle(*first, StoneView::CRAFT_HANDLE_DELETE));
    EXPECT_EQ(heard, (std::vector<std::string>{"changed -1 (0.5, 0.5) 1 0 invalid", "deleted 1"}));
    EXPECT_TRUE(stone->craft_shapes.empty());
    EXPECT_EQ(view->selected_shape_id, -1);
    // Ends the press that is still open; the deletion was already complete before it.
    release(Vec2f());
}

TEST_F(StoneViewCraftTest, AHandleWinsOverTheMouldUnderIt) {
    CraftShapeData* selected = tablet(Vec2f(0.4f, 0.45f));
    const Vec2f scale_handle = handle(*selected, StoneView::CRAFT_HANDLE_SCALE);
    // Centred exactly under the handle, so that both the handle and this mould claim the same
    // point; the assertion below confirms it.
    CraftShapeData* below = place(*stone, next_id++, 2, view->local_to_uv(scale_handle), 0.66, 0.0, true);
    view->set_craft_shapes(StoneView::shapes_of(stone), 1);
    ASSERT_EQ(view->hit_shape(scale_handle), below);
    // An offset of 16 on both axes is about 22.6 px away and still hits; 18 on both axes is about
    // 25.5 px away and misses.
    EXPECT_EQ(view->hit_shape_handle(scale_handle + Vec2f(16, 16), *selected), StoneView::CRAFT_HANDLE_SCALE);
    EXPECT_EQ(view->hit_shape_handle(scale_handle + Vec2f(18, 18), *selected), StoneView::CRAFT_HANDLE_NONE);
    press(scale_handle);
    // Unlike a press on a mould, a press on a handle reports nothing until the drag moves or ends.
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(view->selected_shape_id, 1);
    EXPECT_EQ(view->craft_drag_mode(), StoneView::CRAFT_DRAG_SCALE);
    release(scale_handle);
}

TEST_F(StoneViewCraftTest, AnExactOutlineBeatsGrownBoundsAndTheLaterMouldWinsBetweenEquals) {
    CraftShapeData* earlier = tablet(Vec2f(0.45f, 0.5f));
    CraftShapeData* later = place(*stone, next_id++, 0, Vec2f(0.58f, 0.5f), 0.66, 0.0, true);  // a ring
    view->set_craft_shapes(StoneView::shapes_of(stone), 1);
    // These blueprint numbers must match the ones the two moulds were placed with, or the
    // expectations describe other outlines.
    const auto tablet_bp = lm::CraftBlueprintLibrary::get_blueprint(2);
    const auto ring_bp = lm::CraftBlueprintLibrary::get_blueprint(0);
    const double w2uv = lm::CraftBlueprintLibrary::world_to_uv();
    auto inside = [&](const CraftShapeData& s, const lm::CraftBlueprintDef& bp, Vec2f uv) {
        return bp.contains_uv(uv, s.position_uv, s.scale, s.rotation, w2uv);
    };
    // The loose test: the bounding box of the placed mould, grown by 0.015 uv on each side.
    auto in_bounds = [&](const CraftShapeData& s, const lm::CraftBlueprintDef& bp, Vec2f uv) {
        return bp.transformed_bounds(s.position_uv, s.scale, s.rotation, w2uv).grow(0.015f).has_point(uv);
    };
    // Counts how often each case occurs in the scan, so that the test cannot pass without having
    // met all three.
    int both = 0, only_earlier_exact = 0, loose_only = 0;
    for (float v = 0.3f; v < 0.7f; v += 0.004f) {
        for (float u = 0.3f; u < 0.75f; u += 0.004f) {
            const Vec2f uv(u, v);
            const Vec2f p = view->uv_to_local(uv) + Vec2f(0.01f, 0.01f);
            // Converted back from the view point, so the expectation rests on the position passed
            // to hit_shape and not on the grid value before rounding.
            const Vec2f q = view->local_to_uv(p);
            const bool e_in = inside(*earlier, *tablet_bp, q), l_in = inside(*later, *ring_bp, q);
            const bool l_box = in_bounds(*later, *ring_bp, q), e_box = in_bounds(*earlier, *tablet_bp, q);
            if (e_in && l_in) {
                ++both;
                EXPECT_EQ(view->hit_shape(p), later);
            } else if (e_in && l_box) {
                // The later mould is hit only loosely here, as the branch above took the points
                // inside both outlines; being later does not help it.
                ++only_earlier_exact;
                EXPECT_EQ(view->hit_shape(p), earlier);
            } else if (!e_in && !l_in && l_box && e_box) {
                ++loose_only;
                EXPECT_EQ(view->hit_shape(p), later);
            }
        }
    }
    EXPECT_GT(both, 0);
    EXPECT_GT(only_earlier_exact, 0);
    EXPECT_GT(loose_only, 0);
}

TEST_F(StoneViewCraftTest, ScaleDragFollowsThePointerDistanceUpToTheBlueprintsMaximum) {
    CraftShapeData* shape = tablet();
    // Centre and handle are read once, before the drag: the handle travels with the scale, and the
    // factors below refer to its starting distance.
    const Vec2f c = centre_of(*shape);
    const Vec2f h = handle(*shape, StoneView::CRAFT_HANDLE_SCALE);
    press(h);
    drag(c + (h - c) * 1.2f);
    // 0.66 * 1.2 = 0.792.
    EXPECT_NEAR(shape->scale, 0.792, 1e-5);
    EXPECT_TRUE(shape->value_pending);  // a fit test only while dragging
    drag(c + (h - c) * 2.0f);
    EXPECT_DOUBLE_EQ(shape->scale, 1.0);  // 1.32 capped by the blueprint
    ASSERT_EQ(heard.size(), 2u);
    release(c + (h - c) * 2.0f);
    EXPECT_FALSE(shape->value_pending);
    EXPECT_EQ(heard.back(), "finished");
    // Two reports from the moves, then the release adds the fully evaluated state and the finish.
    EXPECT_EQ(heard.size(), 4u);
}

TEST_F(StoneViewCraftTest, RotateDragTurnsSmoothlyAcrossTheSeamLeftOfTheCentre) {
    CraftShapeData* shape = tablet(Vec2f(0.5f, 0.5f), -1.0);
    const Vec2f c = centre_of(*shape);
    const Vec2f h = handle(*shape, StoneView::CRAFT_HANDLE_ROTATE);
    press(h);
    ASSERT_EQ(view->craft_drag_mode(), StoneView::CRAFT_DRAG_ROTATE);
    double pointer = std::atan2(h.y - c.y, h.x - c.x);
    double expected = -1.0;
    for (double a : {-2.2, -3.0, 3.0, 2.4}) {  // the pointer crosses straight left between -3.0 and 3.0
        drag(c + Vec2f(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))) * 90.0f);
        // Adds up the pointer's turns step by step: after the first move they are -0.8, about
        // -0.283 across the seam, and -0.6. Without the inner wrap the seam step would count as
        // +6.0.
        expected = wrap(expected + wrap(a - pointer));
        pointer = a;
        EXPECT_NEAR(shape->rotation, expected, 1e-4) << a;
        // The stored rotation itself stays in [-PI, PI), however far the mould has been turned.
        EXPECT_GE(shape->rotation, -PI);
        EXPECT_LT(shape->rotation, PI);
    }
    EXPECT_GT(shape->rotation, 2.9);  // jumped from near -π to near π with the mould turning on smoothly
    release(c);
}

TEST_F(StoneViewCraftTest, DragMovesWithin16MillisecondsOfAnEvaluationStayQuiet) {
    CraftShapeData* shape = tablet();
    const Vec2f c = centre_of(*shape);
    press(c);
    // Drops the report made by the press, so the counts below cover the moves alone.
    heard.clear();
    drag(c + Vec2f(10, 0), 20);
    EXPECT_EQ(heard.size(), 1u);
    const Vec2f tested = shape->position_uv;
    drag(c + Vec2f(20, 0), 10);  // 10 ms later: moved and drawn, not tested, not reported
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_GT(shape->position_uv.x, tested.x);
    // 10 + 6 = 16 ms since the last evaluation, so the limit itself already allows the next one.
    drag(c + Vec2f(30, 0), 6);  // 16 ms after the test
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_NEAR(view->uv_to_local(shape->position_uv).x, c.x + 30.0f, 0.05f);

    // A mode switch ends the drag without its final evaluation.
    drag(c + Vec2f(35, 0), 2);
    view->set_craft_mode(false);
    release(c + Vec2f(35, 0));
    EXPECT_EQ(heard.size(), 2u);
    // Still pending, because the full evaluation belongs to the release of a live drag and that
    // drag was cut off.
    EXPECT_TRUE(shape->value_pending);
}

TEST_F(StoneViewCraftTest, ASlowPressPrintsACraftPerfLine) {
    CraftShapeData* shape = tablet();
    // Makes the press slow by moving the clock inside the signal. Each press sends this signal
    // once, hence exactly 2500 us in both lines.
    view->craft_shape_changed.connect([this](int64_t, Vec2f, double, double, bool) { clock.advance_usec(2500); });
    testing_support::LogCapture log;
    press(centre_of(*shape));
    release(centre_of(*shape));
    press(Vec2f(5, 5));
    release(Vec2f(5, 5));
    std::vector<std::string> perf;
    for (const auto& [level, line] : log.lines())
        if (line.rfind("[CraftPerf] pointer_down_craft", 0) == 0) perf.push_back(line);
    EXPECT_EQ(perf, (std::vector<std::string>{"[CraftPerf] pointer_down_craft(begin_drag) elapsed=2500us",
                                              "[CraftPerf] pointer_down_craft(miss) elapsed=2500us"}));
}

TEST_F(StoneViewCraftTest, TheSingleShapeInterfaceActsOnTheSelectionOrReportsItsOwnValues) {
    view->set_shape_scale(0.9);
    view->rotate_shape(-30);
    ASSERT_EQ(heard.size(), 2u);
    // Only the start of the text is compared, which leaves the validity open. With no mould
    // selected a requested scale of 0.9 is reported as 0.55.
    EXPECT_EQ(heard[0].rfind("changed -1 (0.5, 0.5) 0.55 0 ", 0), 0u);
    // Without a mould the rotation is reported in degrees and wrapped, -30 becoming 330; a
    // selected mould stores radians, as the quarter turn below shows.
    EXPECT_EQ(heard[1].rfind("changed -1 (0.5, 0.5) 0.55 330 ", 0), 0u);
    CraftShapeData* shape = tablet();
    view->rotate_shape(90);
    EXPECT_NEAR(shape->rotation, PI / 2, 1e-9);
    view->set_shape_scale(0.8);
    EXPECT_NEAR(shape->scale, 0.8, 1e-9);
    // These calls run the full evaluation at once, unlike the moves of a drag.
    EXPECT_FALSE(shape->value_pending);
    view->move_shape(view->uv_to_local(Vec2f(0.45f, 0.55f)));
    EXPECT_NEAR(shape->position_uv.x, 0.45f, 1e-4f);
    // Two reports without a mould and one for each of the three calls on the selected one; placing
    // and selecting the tablet adds none.
    EXPECT_EQ(heard.size(), 5u);
}

}  // namespace
