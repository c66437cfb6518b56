/*
 * Checks how a style box turns into pixels: corner radii fitted to the box, borders snapped to
 * device pixels, shadows, and the reuse of boxes already painted. One test calls fitted_radii
 * directly; the others draw through a TestCanvas and read the result back with image(), which has
 * to come after the drawing it is meant to show. The painter's cache and its miss counter are
 * static and outlive a test, so counting misses starts with clear_cache(). The two picture-wide
 * tests compare against a second way of painting and against a stored golden image.
 */
#include "engine/ui/style_box_painter.h"

#include <gtest/gtest.h>

#include "support/image_compare.h"
#include "ui_render_helpers.h"

namespace {

using eng::Color;
using eng::Rect2f;
using eng::StyleBox;
using eng::StyleBoxPainter;
using testing_support::ImageCompare;
using ui_testing::INK;
using ui_testing::PAPER;
using ui_testing::BLUE;
using ui_testing::MAT;

// Gives the four sides one border width and the four corners one radius, so a test can override
// single sides or corners afterwards. Whatever flat() sets for the shadow stays until the test
// changes it.
StyleBox box(const Color& fill, float border, float radius) {
    StyleBox b = StyleBox::flat(fill);
    b.border_color = INK;
    b.set_border_width_all(border);
    b.set_corner_radius_all(radius);
    return b;
}

TEST(StyleBoxPainter, RadiiShrinkToFitTheirSidesUpToAPill) {
    struct Case {
        float radii[4];
        eng::Vec2f size;
        float expected[4];
    };
    // Two radii on a side share it in proportion: 30 and 10 ask for 40 px of a side 20 px wide, so
    // both are halved to 15 and 5. Four radii of 999 on a 120 by 40 box ask for 1998 px of the 40
    // px side, which leaves 20 each.
    const Case cases[] = {
        {{999, 999, 999, 999}, {120, 40}, {20, 20, 20, 20}},  // pill: half the short side
        {{999, 999, 999, 999}, {30, 80}, {15, 15, 15, 15}},
        {{7, 6, 7, 6}, {100, 50}, {7, 6, 7, 6}},              // fit as they are
        {{30, 10, 0, 0}, {20, 100}, {15, 5, 0, 0}},           // top side shared 3 : 1
        {{-4, 0, 0, 0}, {20, 20}, {0, 0, 0, 0}},              // negative radii draw square
    };
    for (const Case& c : cases) {
        StyleBox b;
        for (int i = 0; i < 4; ++i) b.corner_radius[i] = c.radii[i];
        float out[4];
        StyleBoxPainter::fitted_radii(b, c.size, out);
        // EXPECT_FLOAT_EQ accepts a few units in the last place, which leaves room for the
        // rounding of scaled radii.
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i], c.expected[i]) << "corner " << i;
    }
}

TEST(StyleBoxPainter, OnePixelBordersLandOnWholePixels) {
    ui_testing::TestCanvas canvas(20, 20, Color(1, 1, 1, 1));
    // Fill and canvas are both white, so a dark pixel can come from the border alone.
    StyleBox b = box(Color(1, 1, 1, 1), 1, 0);
    b.border_color = Color(0, 0, 0, 1);
    // A fractional position snaps rather than smearing the border over two pixels.
    canvas->draw_style_box(b, Rect2f(2.3f, 2.4f, 10.0f, 10.0f));
    const eng::Image img = canvas.image();
    // The left edge 2.3 snaps to 2 and the box stays 10 px wide, so its border columns are 2 and
    // 11. Row 6 lies between the top and bottom borders; the white neighbours at 1, 3 and 12 show
    // that no column is half covered.
    EXPECT_EQ(img.get_pixel(2, 6), (eng::Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(img.get_pixel(1, 6), (eng::Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(img.get_pixel(3, 6), (eng::Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(img.get_pixel(11, 6), (eng::Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(img.get_pixel(12, 6), (eng::Rgba8{255, 255, 255, 255}));
}

TEST(StyleBoxPainter, RepeatedBoxesArePaintedOnceAndCopied) {
    // Cache and counter are shared by the whole process, so boxes painted by earlier tests could
    // otherwise change the counts below.
    StyleBoxPainter::clear_cache();
    ui_testing::TestCanvas canvas(200, 100, Color(1, 1, 1, 1));
    StyleBox b = box(PAPER, 2, 8);
    b.shadow_size = 3;
    b.shadow_offset = eng::Vec2f(2, 3);
    // A step of 38 whole pixels keeps the boxes at the same position within a pixel, which lets
    // one picture serve all five. It also leaves 8 px between the 30 px boxes for the shadow.
    for (int i = 0; i < 5; ++i) canvas->draw_style_box(b, Rect2f(4.0f + 38.0f * i, 4.0f, 30.0f, 30.0f));
    EXPECT_EQ(StyleBoxPainter::cache_misses(), 1u);
    canvas->draw_style_box(b, Rect2f(4, 50, 60, 30));  // another size
    EXPECT_EQ(StyleBoxPainter::cache_misses(), 2u);
    // A copy lands exactly where direct painting would: same pixels at both places.
    const eng::Image img = canvas.image();
    // Columns 4 to 37 of the first box are compared with 42 to 75 of the second. The box drawn at
    // y 50 lies below these 40 rows and does not disturb them.
    for (int64_t y = 0; y < 40; ++y) {
        for (int64_t x = 4; x < 38; ++x) ASSERT_EQ(img.get_pixel(x, y), img.get_pixel(x + 38, y)) << x << "," << y;
    }
    // Turned boxes are drawn as they lie.
    canvas->push_transform(eng::Transform2D::rotation(0.3f));
    canvas->draw_style_box(b, Rect2f(100, 10, 30, 30));
    canvas->pop_transform();
    EXPECT_EQ(StyleBoxPainter::cache_misses(), 2u);
}

TEST(StyleBoxPainter, ContentScaleKeepsBordersOnWholeDevicePixels) {
    ui_testing::TestCanvas canvas(40, 40, Color(1, 1, 1, 1));
    StyleBox b = box(Color(1, 1, 1, 1), 1, 0);
    b.border_color = Color(0, 0, 0, 1);
    // Under a scale of 2 the box covers device pixels 4 to 24 and its border of 1 becomes 2 pixels
    // wide. Columns 4 and 5 are therefore black, while 3 and 6 on either side stay white.
    canvas->push_transform(eng::Transform2D::scaling(eng::Vec2f(2, 2)));
    canvas->draw_style_box(b, Rect2f(2, 2, 10, 10));
    canvas->pop_transform();
    const eng::Image img = canvas.image();
    EXPECT_EQ(img.get_pixel(4, 10).r, 0);
    EXPECT_EQ(img.get_pixel(5, 10).r, 0);
    EXPECT_EQ(img.get_pixel(6, 10).r, 255);
    EXPECT_EQ(img.get_pixel(3, 10).r, 255);
}

TEST(StyleBoxPainter, EmptyBoxesAndDegenerateRectsPaintNothing) {
    // The canvas starts fully transparent, so paint of whatever colour would show up as alpha
    // above 0.
    ui_testing::TestCanvas canvas(10, 10, Color(0, 0, 0, 0));
    canvas->draw_style_box(StyleBox::empty(), Rect2f(0, 0, 10, 10));
    // The style has a visible fill and border, so it is the zero width here and the negative width
    // below that must stop the painting.
    canvas->draw_style_box(box(INK, 2, 4), Rect2f(2, 2, 0, 6));
    canvas->draw_style_box(box(INK, 2, 4), Rect2f(2, 2, -5, 6));
    const eng::Image img = canvas.image();
    for (int64_t y = 0; y < 10; ++y) {
        for (int64_t x = 0; x < 10; ++x) ASSERT_EQ(img.get_pixel(x, y).a, 0);
    }
}

// An upright box is painted into a cached picture, its shadow skipping what the opaque fill covers and
// its repeating middle stretched from a smaller picture; a box under a hair-off-uniform scale is painted
// directly, whole. On a clear canvas both must give
// the same bytes: shadows offset off the fill, translucent borders, inner radii, hard edges, pills.
TEST(StyleBoxPainter, CachedPicturesMatchBoxesPaintedDirectly) {
    struct Case {
        const char* name;
        float border, radius, shadow;
        eng::Vec2f offset;
        double fill_alpha, border_alpha;
        bool anti_aliased;
        Rect2f rect;
    };
    // The rows aim at different shortcuts. An offset of 150 moves the shadow of a 60 px wide box
    // completely off its fill, a fill alpha of 0.8 lets the shadow underneath show through, and a
    // radius of 999 on a box 46 px high ends as 23. The rectangles leave room for the shadow
    // within the 340 by 200 canvas.
    const Case cases[] = {
        {"panel", 3, 7, 3, {3, 4}, 1.0, 1.0, true, Rect2f(12, 12, 140, 90)},
        {"deep shadow", 2, 10, 9, {0, 6}, 1.0, 1.0, true, Rect2f(20, 16, 160, 120)},
        {"shadow beside the box", 1, 4, 4, {150, 0}, 1.0, 1.0, true, Rect2f(8, 30, 60, 50)},
        {"translucent border", 6, 16, 5, {2, 2}, 1.0, 0.5, true, Rect2f(30, 20, 110, 90)},
        {"fractional border", 2.5f, 6.5f, 3.5f, {1.5f, 2.5f}, 1.0, 1.0, true, Rect2f(14, 18, 97, 61)},
        {"pill", 3, 999, 4, {0, 3}, 1.0, 1.0, true, Rect2f(16, 40, 170, 46)},
        {"square", 2, 0, 6, {4, 4}, 1.0, 1.0, true, Rect2f(24, 24, 120, 80)},
        {"hard edges", 2, 9, 5, {3, 3}, 1.0, 1.0, false, Rect2f(24, 24, 120, 80)},
        {"translucent fill", 2, 8, 5, {2, 3}, 0.8, 1.0, true, Rect2f(24, 24, 120, 80)},
        {"tall pill", 2, 999, 3, {1, 2}, 1.0, 1.0, true, Rect2f(40, 10, 36, 170)},
        {"wide panel", 3, 12, 4, {3, 4}, 1.0, 1.0, true, Rect2f(6, 6, 320, 180)},
        {"no shadow", 2, 6, 0, {0, 0}, 1.0, 1.0, true, Rect2f(10, 10, 200, 120)},
    };
    for (const Case& c : cases) {
        StyleBox style = box(PAPER, c.border, c.radius);
        style.bg_color.a = c.fill_alpha;
        style.border_color.a = c.border_alpha;
        style.shadow_color = Color(0.1, 0.05, 0, 0.4);
        style.shadow_size = c.shadow;
        style.shadow_offset = c.offset;
        style.anti_aliased = c.anti_aliased;
        ui_testing::TestCanvas cached(340, 200, Color(0, 0, 0, 0));
        cached->draw_style_box(style, c.rect);
        ui_testing::TestCanvas direct(340, 200, Color(0, 0, 0, 0));
        // 1.0000001f is stored as the next float above 1, so the y scale differs from the x scale
        // and the box is painted directly. Over 200 rows the drift is about 0.00002 px, too little
        // to move an edge visibly.
        direct->push_transform(eng::Transform2D::scaling(eng::Vec2f(1.0f, 1.0000001f)));
        direct->draw_style_box(style, c.rect);
        direct->pop_transform();
        const eng::Image a = cached.image();
        const eng::Image b = direct.image();
        // Counting the differing pixels, with EXPECT instead of ASSERT, reports the size of a
        // mismatch and still runs the remaining cases.
        int differing = 0;
        for (int64_t y = 0; y < a.height(); ++y) {
            for (int64_t x = 0; x < a.width(); ++x) differing += a.get_pixel(x, y) != b.get_pixel(x, y);
        }
        EXPECT_EQ(differing, 0) << c.name;
    }
}

// Paper panels, chips, raised and pressed pill buttons, per-side borders, a translucent border over a
// fill, a border without centre and a soft glow.
TEST(StyleBoxPainter, GoldenBoxes) {
    ui_testing::TestCanvas canvas(460, 230, MAT);

    StyleBox paper = box(PAPER, 3, 7);
    // Two corners of 6 beside two of 7 show that corners are drawn from their own radii.
    paper.corner_radius[eng::CORNER_TOP_RIGHT] = 6;
    paper.corner_radius[eng::CORNER_BOTTOM_LEFT] = 6;
    paper.shadow_color = Color(0, 0, 0, 0.25);
    paper.shadow_size = 3;
    paper.shadow_offset = eng::Vec2f(3, 4);
    canvas->draw_style_box(paper, Rect2f(12, 12, 140, 90));

    StyleBox chip = box(PAPER, 2, 8);
    chip.shadow_color = Color(0, 0, 0, 0.18);
    chip.shadow_offset = eng::Vec2f(2, 2);
    canvas->draw_style_box(chip, Rect2f(172, 12, 80, 40));

    StyleBox raised = box(BLUE, 3, 999);
    // A bottom border thicker than the other three makes the button look raised. The radius of 999
    // is cut to half the height of 46, giving 23.
    raised.border_width[eng::SIDE_BOTTOM] = 5;
    raised.shadow_color = Color(0, 0, 0, 0.25);
    raised.shadow_size = 4;
    raised.shadow_offset = eng::Vec2f(0, 3);
    canvas->draw_style_box(raised, Rect2f(272, 12, 170, 46));
    // The copy keeps colours, radii and the other borders, so the two buttons differ by the
    // thinner bottom edge and the missing shadow. The shadow offset is still set, but the size is
    // 0.
    StyleBox pressed = raised;
    pressed.border_width[eng::SIDE_BOTTOM] = 2;
    pressed.shadow_size = 0;
    canvas->draw_style_box(pressed, Rect2f(272, 70, 170, 46));

    // The borders start at 0 and get four different widths, so the inner curve of a corner joins
    // two unequal sides.
    StyleBox sides = box(Color(1, 1, 1, 1), 0, 12);
    sides.border_width[eng::SIDE_LEFT] = 2;
    sides.border_width[eng::SIDE_TOP] = 8;
    sides.border_width[eng::SIDE_RIGHT] = 4;
    sides.border_width[eng::SIDE_BOTTOM] = 1;
    sides.border_color = Color(0.78, 0.27, 0.18);
    canvas->draw_style_box(sides, Rect2f(12, 124, 120, 90));

    StyleBox glass = box(Color(1, 1, 1, 0.5), 6, 16);
    glass.border_color = Color(0, 0, 0.6, 0.5);
    canvas->draw_style_box(glass, Rect2f(150, 124, 110, 90));

    StyleBox outline = box(PAPER, 3, 6);
    // With draw_center off the PAPER fill must not appear, and the canvas colour shows inside the
    // border.
    outline.draw_center = false;
    outline.border_color = Color(0.78, 0.27, 0.18);
    canvas->draw_style_box(outline, Rect2f(280, 134, 70, 36));

    // A 40 by 40 box with a radius of 999 is fitted to 20, which makes it a circle, and the light
    // shadow spreads around it as the glow.
    StyleBox glow = box(Color(0.89, 0.65, 0.17), 0, 999);
    glow.shadow_color = Color(1, 1, 0.6, 0.9);
    glow.shadow_size = 8;
    canvas->draw_style_box(glow, Rect2f(380, 140, 40, 40));

    EXPECT_TRUE(ImageCompare::matches_golden(canvas.image(), "style_boxes"));
}

}  // namespace
