/*
 * Checks the arithmetic that places the stone in a view: a base rectangle fitted to the view size,
 * scaled by a zoom and shifted by a pan. The cases drive the camera through zooming, panning,
 * slider values, applied states and a changed default pan, then compare the resulting rectangle,
 * pan or zoom with numbers worked out by hand. Two rules run through them: the pan is limited
 * around the default pan, not around zero, and the camera can tell whether it still stands on its
 * default, which decides whether it follows a new one.
 */
#include "ui/common/stone_view_camera.h"

#include <gtest/gtest.h>

namespace {

using eng::Rect2f;
using eng::Vec2f;
using lm::StoneViewCamera;
using lm::ViewCameraState;

// The pans and rectangles expected below are worked out for this size, so changing it invalidates
// them.
const Vec2f VIEW(800, 600);

// The uv of a view point inside the drawn stone rectangle.
Vec2f uv_at(const StoneViewCamera& camera, Vec2f view, Vec2f p) {
    // The result is not clamped: a point left of the rectangle gives a negative x, so a test can
    // tell an edge lying exactly under a point from a point beside the stone.
    const Rect2f r = camera.stone_rect(view);
    return Vec2f((p.x - r.position.x) / r.size.x, (p.y - r.position.y) / r.size.y);
}

TEST(StoneViewCamera, BaseRectangleFitsTheStoneAspectInsideTheSafeMargin) {
    const struct {
        Vec2f view;
        Rect2f expected;
    } cases[] = {
        // Height-limited: margin 34, 0.98 of the usable height 532.
        {{800, 600}, {52.43f, 39.32f, 695.15f, 521.36f}},
        // Width-limited portrait: 0.98 of 532 across.
        {{600, 1067}, {39.32f, 337.99f, 521.36f, 391.02f}},
        // A small view takes a margin of 8 % of its shorter side.
        {{200, 100}, {45.12f, 8.84f, 109.76f, 82.32f}},
        // No size yet: a 1 px usable square centred on the origin.
        {{0, 0}, {-0.49f, -0.3675f, 0.98f, 0.735f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view.x << "x" << c.view.y);
        const Rect2f r = StoneViewCamera::base_stone_rect(c.view);
        EXPECT_NEAR(r.position.x, c.expected.position.x, 0.01f);
        EXPECT_NEAR(r.position.y, c.expected.position.y, 0.01f);
        EXPECT_NEAR(r.size.x, c.expected.size.x, 0.01f);
        EXPECT_NEAR(r.size.y, c.expected.size.y, 0.01f);
        EXPECT_NEAR(r.size.x / r.size.y, 512.0f / 384.0f, 0.001f);
    }
}

TEST(StoneViewCamera, PanAllowanceIsCentredOnTheDefaultPanAndGrowsWithTheZoom) {
    // At zoom 2.7 the stone is 695.15 * 2.7 = 1876.9 wide, which gives (1876.9 - 800) / 2 + 150 =
    // 688.45. At 1.06 the same sum stays below half the view, and half the view applies.
    const struct {
        double zoom;
        float ax, ay;
    } cases[] = {
        {1.06, 400.0f, 300.0f},     // half the view on both axes
        {2.7, 688.45f, 553.84f},    // the stone's overhang plus 150
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        StoneViewCamera camera;
        // 5000 lies far beyond both allowances, so the pan read back is the limit itself.
        ASSERT_TRUE(camera.apply_state(VIEW, ViewCameraState{c.zoom, Vec2f(5000, 5000)}));
        EXPECT_NEAR(camera.pan().x, 0.0f + c.ax, 0.02f);
        EXPECT_NEAR(camera.pan().y, 96.0f + c.ay, 0.02f);
        camera.apply_state(VIEW, ViewCameraState{c.zoom, Vec2f(-5000, -5000)});
        EXPECT_NEAR(camera.pan().x, 0.0f - c.ax, 0.02f);
        EXPECT_NEAR(camera.pan().y, 96.0f - c.ay, 0.02f);
    }
}

TEST(StoneViewCamera, ZoomAboutAnAnchorKeepsTheStonePointUnderIt) {
    StoneViewCamera camera;
    camera.reset();
    const Vec2f anchor(300, 260);
    const Vec2f before = uv_at(camera, VIEW, anchor);
    camera.zoom_about(VIEW, anchor, 1.06 * 1.1);
    EXPECT_FALSE(camera.uses_default());
    EXPECT_NEAR(camera.zoom(), 1.166, 1e-6);
    const Vec2f after = uv_at(camera, VIEW, anchor);
    EXPECT_NEAR(after.x, before.x, 1e-4f);
    EXPECT_NEAR(after.y, before.y, 1e-4f);

    // An anchor beside the stone pins the nearest edge point instead.
    camera.zoom_about(VIEW, Vec2f(-200, 300), 2.0);
    // At zoom 2.0 the stone is about 1390 wide, and its left edge has moved from about x = 4.7 to
    // x = -200.
    EXPECT_NEAR(uv_at(camera, VIEW, Vec2f(-200, 300)).x, 0.0f, 1e-4f);
}

TEST(StoneViewCamera, ZoomStopsAtItsLimitsAndAtTwoTheStoneDoublesAboutTheBaseCentre) {
    StoneViewCamera camera;
    camera.apply_state(VIEW, ViewCameraState{1.0, Vec2f()});
    // From 1.0 the eleventh notch already passes 2.7 (1.1^11 is about 2.85); the rest push against
    // the limit and would expose a zoom that creeps past it.
    for (int notch = 0; notch < 30; ++notch) camera.zoom_about(VIEW, Vec2f(400, 300), camera.zoom() * 1.1);
    EXPECT_DOUBLE_EQ(camera.zoom(), StoneViewCamera::VIEW_ZOOM_MAX);
    for (int notch = 0; notch < 30; ++notch) camera.zoom_about(VIEW, Vec2f(400, 300), camera.zoom() / 1.1);
    EXPECT_DOUBLE_EQ(camera.zoom(), StoneViewCamera::VIEW_ZOOM_MIN);

    // The pan has to be zero here, because it shifts the stone away from the base centre.
    camera.apply_state(VIEW, ViewCameraState{2.0, Vec2f()});
    const Rect2f base = StoneViewCamera::base_stone_rect(VIEW);
    const Rect2f drawn = camera.stone_rect(VIEW);
    EXPECT_NEAR(drawn.size.x, base.size.x * 2.0f, 0.01f);
    EXPECT_NEAR(drawn.center().x, base.center().x, 0.01f);
    EXPECT_NEAR(drawn.center().y, base.center().y, 0.01f);
}

TEST(StoneViewCamera, SliderSpansTheLowerZoomsAndReadsHigherOnesAsItsTop) {
    const struct {
        double value;
        double zoom;
    } to_zoom[] = {{0.0, 0.86}, {1.0, 2.24}, {0.5, 1.55}, {-1.0, 0.86}, {3.0, 2.24}};
    // The scale is linear from 0.86 to 2.24, so 0.5 gives 0.86 + 0.5 * 1.38 = 1.55. Values outside
    // 0 to 1 are clamped.
    for (const auto& c : to_zoom) EXPECT_NEAR(StoneViewCamera::zoom_from_slider(c.value), c.zoom, 1e-9) << c.value;
    const struct {
        double zoom;
        double value;
    } to_value[] = {{1.06, 0.144928}, {2.24, 1.0}, {2.5, 1.0}, {2.7, 1.0}, {0.86, 0.0}};
    // The inverse: (1.06 - 0.86) / 1.38 = 0.144928. Zooms above 2.24 all read 1.0, so a slider
    // value cannot bring them back.
    for (const auto& c : to_value) EXPECT_NEAR(StoneViewCamera::slider_from_zoom(c.zoom), c.value, 1e-6) << c.zoom;

    StoneViewCamera camera;
    camera.reset();
    camera.set_zoom_from_slider(VIEW, 1.0);
    EXPECT_NEAR(camera.zoom(), 2.24, 1e-9);
    EXPECT_NEAR(camera.slider_value(), 1.0, 1e-9);
}

TEST(StoneViewCamera, DefaultPanMovesAnUntouchedCameraButOnlyTheClampCentreOfAPannedOne) {
    StoneViewCamera untouched;
    untouched.reset();
    // The argument replaces the default pan and is not added to it: y ends at 40, not at 136. The
    // return value tells whether the camera moved along.
    EXPECT_TRUE(untouched.offset_default_pan(VIEW, Vec2f(0, 40)));
    EXPECT_EQ(untouched.pan(), Vec2f(0, 40));
    EXPECT_TRUE(untouched.uses_default());

    StoneViewCamera panned;
    panned.reset();
    ASSERT_TRUE(panned.pan_by(VIEW, Vec2f(-120, 0)));
    EXPECT_FALSE(panned.offset_default_pan(VIEW, Vec2f(0, 40)));
    EXPECT_EQ(panned.pan(), Vec2f(-120, 96));
    EXPECT_EQ(panned.default_pan(), Vec2f(0, 40));
    EXPECT_FALSE(panned.uses_default());
    // The allowance now centres on the new default: 300 down from y = 40.
    panned.pan_by(VIEW, Vec2f(0, 1000));
    EXPECT_NEAR(panned.pan().y, 340.0f, 0.01f);

    // Panned back exactly onto the old default counts as default again.
    StoneViewCamera returned;
    returned.reset();
    returned.pan_by(VIEW, Vec2f(10, 0));
    returned.pan_by(VIEW, Vec2f(-10, 0));
    EXPECT_TRUE(returned.offset_default_pan(VIEW, Vec2f(0, 0)));
    EXPECT_TRUE(returned.uses_default());
}

TEST(StoneViewCamera, AppliedStatesAreClampedAndOnlyTheExactDefaultCountsAsDefault) {
    StoneViewCamera camera;
    camera.reset();
    camera.zoom_about(VIEW, Vec2f(100, 100), 1.8);
    const ViewCameraState before = camera.state();
    // A state with neither field is refused and changes nothing.
    EXPECT_FALSE(camera.apply_state(VIEW, ViewCameraState{}));
    EXPECT_EQ(camera.state().zoom, before.zoom);
    EXPECT_EQ(camera.state().pan, before.pan);

    // A zoom without a pan sets the pan to zero; the earlier pan is not kept.
    ASSERT_TRUE(camera.apply_state(VIEW, ViewCameraState{5.0, std::nullopt}));
    EXPECT_DOUBLE_EQ(camera.zoom(), 2.7);
    EXPECT_EQ(camera.pan(), Vec2f(0, 0));  // inside the allowance around (0, 96)
    EXPECT_FALSE(camera.uses_default());

    // A pan without a zoom falls back to the default zoom of 1.06 and drops the 2.7. That is why
    // the limit below is 300 away from 96 and not 553.84.
    camera.apply_state(VIEW, ViewCameraState{std::nullopt, Vec2f(0, 96)});
    EXPECT_TRUE(camera.uses_default());
    camera.apply_state(VIEW, ViewCameraState{std::nullopt, Vec2f(0, -1000)});
    EXPECT_NEAR(camera.pan().y, 96.0f - 300.0f, 0.01f);
}

TEST(StoneViewCamera, AViewWithoutSizeLeavesThePanUnclamped) {
    StoneViewCamera camera;
    // A width of 1 counts as no size, so the pan is stored raw until clamp_pan gets a real view.
    camera.apply_state(Vec2f(1, 600), ViewCameraState{1.06, Vec2f(5000, 0)});
    EXPECT_EQ(camera.pan(), Vec2f(5000, 0));
    camera.clamp_pan(VIEW);
    EXPECT_NEAR(camera.pan().x, 400.0f, 0.01f);
}

}  // namespace
