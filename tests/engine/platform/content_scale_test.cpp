// The content scale fits the 1280x720 design into the output pixels; the logical viewport is what is left.
#include <gtest/gtest.h>

#include "engine/platform/content_scale.h"

using eng::ContentScale;
using eng::Vec2f;

TEST(ContentScale, FitsTheDesignSizeIntoTheOutputPixels) {
    struct Case { int window_w, window_h, pixel_w, pixel_h; float scale; Vec2f viewport; };
    const Case cases[] = {
        {1280, 720, 1280, 720, 1.0f, {1280, 720}},
        {1920, 1080, 1920, 1080, 1.5f, {1280, 720}},
        {960, 540, 960, 540, 0.75f, {1280, 720}},
        {2560, 1080, 2560, 1080, 1.5f, {2560 / 1.5f, 720}},    // wide: extra logical width
        {960, 600, 960, 600, 0.75f, {1280, 800}},              // tall: extra logical height
        {1280, 720, 2560, 1440, 2.0f, {1280, 720}},            // HiDPI: scale over pixels
        {0, 0, 0, 0, 1.0f, {1280, 720}},                       // minimised
        {600, 1067, 600, 1067, 600 / 720.0f, {720, 1067 * 720 / 600.0f}},  // portrait: the design on its side
        {720, 1280, 720, 1280, 1.0f, {720, 1280}},
        {1000, 1000, 1000, 1000, 1000 / 1280.0f, {1280, 1280}},            // square: both fits agree
        {1000, 1001, 1000, 1001, 1001 / 1280.0f, {1000 * 1280 / 1001.0f, 1280}},  // just taller than wide
    };
    for (const Case& c : cases) {
        const ContentScale s = ContentScale::fit(c.window_w, c.window_h, c.pixel_w, c.pixel_h);
        EXPECT_FLOAT_EQ(s.scale(), c.scale) << c.pixel_w << "x" << c.pixel_h;
        EXPECT_FLOAT_EQ(s.viewport().x, c.viewport.x) << c.pixel_w << "x" << c.pixel_h;
        EXPECT_FLOAT_EQ(s.viewport().y, c.viewport.y) << c.pixel_w << "x" << c.pixel_h;
    }
}

TEST(ContentScale, WindowPointsAndTouchFractionsLandOnTheSameLogicalPoint) {
    // A HiDPI window: 960x540 points, 1920x1080 pixels, so one point is two pixels and scale 1.5.
    const ContentScale hidpi = ContentScale::fit(960, 540, 1920, 1080);
    EXPECT_EQ(hidpi.window_to_logical(Vec2f(480, 270)), Vec2f(640, 360));
    EXPECT_EQ(hidpi.normalized_to_logical(Vec2f(0.5f, 0.5f)), Vec2f(640, 360));
    // The corner of the window is the corner of the viewport.
    const ContentScale wide = ContentScale::fit(2560, 1080, 2560, 1080);
    const Vec2f corner = wide.window_to_logical(Vec2f(2560, 1080));
    EXPECT_FLOAT_EQ(corner.x, wide.viewport().x);
    EXPECT_FLOAT_EQ(corner.y, wide.viewport().y);
}
