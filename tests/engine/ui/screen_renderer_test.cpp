/*
 * Tests the renderer that draws a scene tree into an image: when it redraws, how it handles new
 * sizes and output scales, and what it writes as PNG. The panel and text helpers build small
 * scenes, a frame is usually run so that changes take effect, and render then reports whether it
 * drew anything. Results are checked by pixel, against a second renderer on the same tree, or
 * against a golden picture.
 */
#include "engine/ui/screen_renderer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include "engine/core/png_codec.h"
#include "engine/ui/control.h"
#include "engine/ui/panel.h"
#include "engine/ui/scene_tree.h"
#include "support/image_compare.h"
#include "ui_render_helpers.h"
#include "support/test_support.h"

namespace {

using eng::Color;
using eng::Control;
using eng::Panel;
using eng::Rect2f;
using eng::SceneTree;
using eng::ScreenRenderer;
using eng::StyleBox;
using eng::Vec2f;
using testing_support::ImageCompare;
using ui_testing::INK;
using ui_testing::PAPER;
using ui_testing::MAT;
using ui_testing::RED;
using ui_testing::BLUE;

// Adds a filled panel with an ink border, placed relative to its parent, so nesting calls builds
// groups that move, clip and fade together. A border or radius of 0 gives a plain rectangle.
Panel* panel(eng::Node& parent, const Rect2f& rect, const Color& fill, float border, float radius) {
    auto* p = parent.make_child<Panel>();
    StyleBox box = StyleBox::flat(fill);
    box.border_color = INK;
    box.set_border_width_all(border);
    box.set_corner_radius_all(radius);
    p->add_theme_stylebox_override("panel", eng::make_style_box(box));
    p->set_position(rect.position);
    p->set_size(rect.size);
    return p;
}

// Adds a control that draws one string, starting at a height equal to the font size, so that the
// text hangs below the given point instead of standing above it.
Control* text(eng::Node& parent, const Vec2f& at, const std::string& s, int size, const Color& color) {
    auto* c = parent.make_child<Control>();
    c->set_position(at);
    // The string is captured by value because the callback runs later, when the caller's argument
    // may be gone.
    c->set_draw_callback([s, size, color](eng::Canvas& canvas) {
        canvas.draw_string(eng::Font(), Vec2f(0, static_cast<float>(size)), s, eng::HorizontalAlignment::LEFT, -1,
                           size, color);
    });
    return c;
}

TEST(ScreenRenderer, RedrawsOnlyWhenSomethingOnScreenChanged) {
    SceneTree tree;
    tree.set_viewport_size(Vec2f(64, 32));
    Panel* p = panel(*tree.root(), Rect2f(0, 0, 10, 10), RED, 0, 0);
    ScreenRenderer screen(tree);
    tree.run_frame();
    EXPECT_TRUE(screen.render());
    tree.run_frame();
    EXPECT_FALSE(screen.render());
    EXPECT_FALSE(screen.render());
    p->set_modulate(Color(1, 1, 1, 0.5));
    tree.run_frame();
    EXPECT_TRUE(screen.render());
    // Passing true draws even though nothing has changed since the last call.
    EXPECT_TRUE(screen.render(true));
    // Counts the three calls that drew; the two that returned false add nothing.
    EXPECT_EQ(screen.draw_count(), 3);
    EXPECT_EQ(screen.image().width(), 64);
}

// A window turned between landscape and portrait draws each size into the memory of the largest so far;
// every picture must come out as a renderer made at that size draws it, and a picture someone still
// holds keeps its pixels.
TEST(ScreenRenderer, ResizingBackAndForthDrawsEachSizeAsAFreshRenderer) {
    SceneTree tree;
    Panel* a = panel(*tree.root(), Rect2f(4, 4, 40, 30), PAPER, 2, 6);
    panel(*tree.root(), Rect2f(30, 20, 24, 50), BLUE, 1, 3);
    ScreenRenderer screen(tree);
    screen.set_background(MAT);
    // The order matters: 45x80 is narrower but taller than the first size, 96x54 comes back after
    // it, 30x20 fits inside the earlier ones, and 120x70 is wider than all before.
    const Vec2f sizes[] = {Vec2f(96, 54), Vec2f(45, 80), Vec2f(96, 54), Vec2f(30, 20), Vec2f(120, 70)};
    cairo_surface_t* kept = nullptr;
    eng::Image kept_pixels;
    for (const Vec2f& size : sizes) {
        tree.set_viewport_size(size);
        // The panel's alpha changes with the width, 1.0 above 50 and 0.6 below, so pixels left
        // over from another size would show up as differences.
        a->set_modulate(Color(1, 1, 1, size.x > 50 ? 1.0 : 0.6));
        tree.run_frame();
        ASSERT_TRUE(screen.render());
        if (!kept) {
            // Takes a reference of its own to the first surface, which keeps it alive while the
            // renderer moves on; the pixels are copied at once to compare with at the end.
            kept = cairo_surface_reference(screen.surface());
            kept_pixels = eng::SurfaceConversion::to_image(kept);
        }
        ScreenRenderer fresh(tree);
        fresh.set_background(MAT);
        // Forced, so the new renderer draws whether or not the tree reports a change.
        ASSERT_TRUE(fresh.render(true));
        EXPECT_EQ(screen.image().bytes(), fresh.image().bytes()) << size.x << "x" << size.y;
    }
    EXPECT_EQ(eng::SurfaceConversion::to_image(kept).bytes(), kept_pixels.bytes());
    // Gives back the reference taken in the first round, after the last read of the surface.
    cairo_surface_destroy(kept);
}

TEST(ScreenRenderer, ContentScaleDrawsLogicalPixelsLarger) {
    SceneTree tree;
    tree.set_viewport_size(Vec2f(64, 36));
    panel(*tree.root(), Rect2f(0, 0, 10, 10), Color(1, 0, 0, 1), 0, 0);
    ScreenRenderer screen(tree);
    // The 64x36 viewport fills 128x72 output pixels at scale 2, so the 10x10 panel covers pixels 0
    // to 19. Pixel 19 is therefore still red and pixel 20 shows the black background.
    screen.set_output(128, 72, 2.0);
    screen.render();
    const eng::Image img = screen.image();
    ASSERT_EQ(img.width(), 128);
    EXPECT_EQ(img.get_pixel(19, 19), (eng::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(img.get_pixel(20, 20), (eng::Rgba8{0, 0, 0, 255}));
}

TEST(ScreenRenderer, WritesThePictureAsPng) {
    SceneTree tree;
    tree.set_viewport_size(Vec2f(8, 8));
    panel(*tree.root(), Rect2f(0, 0, 4, 4), Color(0, 1, 0, 1), 0, 0);
    testing_support::TempDir dir;
    ScreenRenderer screen(tree);
    EXPECT_FALSE(screen.write_png(dir.file("before.png")));  // nothing drawn yet
    screen.render();
    ASSERT_TRUE(screen.write_png(dir.file("shot.png")));
    // Reads the file back through the decoder, so the check covers the stored pixels and not just
    // the success of the write.
    const eng::Image back = eng::PngCodec::read_file(dir.file("shot.png"), eng::PixelFormat::RGBA8);
    EXPECT_EQ(back.get_pixel(1, 1), (eng::Rgba8{0, 255, 0, 255}));
}

// A small screen: a paper panel whose clip_contents cuts an overhanging child, a tilted stamp turned
// about its centre, a faded group whose modulate reaches its children, and text on top.
TEST(ScreenRenderer, GoldenPanelsClippingRotationAndModulate) {
    SceneTree tree;
    tree.set_viewport_size(Vec2f(360, 220));
    eng::Node& root = *tree.root();
    panel(root, Rect2f(0, 0, 360, 220), MAT, 0, 0);

    Panel* card = panel(root, Rect2f(16, 16, 180, 120), PAPER, 3, 7);
    card->set_clip_contents(true);
    // Placed at (120, 60) in a 180x120 card, the 100x100 child has only its first 60x60 pixels
    // inside. The radius of 50 makes it a circle.
    panel(*card, Rect2f(120, 60, 100, 100), BLUE, 3, 50);  // runs past the card's corner
    text(*card, Vec2f(12, 10), "裁剪 Clip ✓", 20, INK);

    Panel* stamp = panel(root, Rect2f(220, 30, 120, 40), Color(0, 0, 0, 0), 3, 6);
    {
        StyleBox box = StyleBox::flat(Color(RED.r, RED.g, RED.b, 0.12));
        box.border_color = RED;
        box.set_border_width_all(3);
        box.set_corner_radius_all(6);
        // Replaces the style that the helper set under the same name, since the helper's border is
        // ink and this stamp needs a red one.
        stamp->add_theme_stylebox_override("panel", eng::make_style_box(box));
    }
    // Half of 120x40, which puts the turning point at the centre; the text is a child and tilts
    // with the panel.
    stamp->set_pivot_offset(Vec2f(60, 20));
    stamp->set_rotation_degrees(-10);
    text(*stamp, Vec2f(26, 7), "已 完 工", 20, RED);

    Panel* faded = panel(root, Rect2f(210, 110, 130, 90), PAPER, 2, 12);
    // Set on the parent alone; the red disc and the text added below must fade with it.
    faded->set_modulate(Color(1, 1, 1, 0.45));
    panel(*faded, Rect2f(10, 10, 50, 50), RED, 2, 999);
    text(*faded, Vec2f(66, 26), "→ 淡", 22, INK);

    text(root, Vec2f(20, 160), "涨 +120 — 跌 −35 … ⚠", 22, Color(0.94, 0.88, 0.72));

    tree.run_frame();
    ScreenRenderer screen(tree);
    screen.render();
    EXPECT_TRUE(ImageCompare::matches_golden(screen.image(), "screen_panels_clip_rotation"));
}

}  // namespace
