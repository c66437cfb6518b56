// The screen renderer redraws only what changed: after every kind of change its kept picture equals a
// full redraw of the same tree byte for byte, and the redrawn rectangles stay near what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/image.h"
#include "engine/ui/control.h"
#include "engine/ui/damage_tracker.h"
#include "engine/ui/panel.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/screen_renderer.h"
#include "engine/ui/texture_rect.h"
#include "ui_render_helpers.h"

namespace {

using eng::Color;
using eng::Control;
using eng::Panel;
using eng::PixelRect;
using eng::Rect2f;
using eng::SceneTree;
using eng::ScreenRenderer;
using eng::StyleBox;
using eng::Vec2f;
using ui_testing::BLUE;
using ui_testing::INK;
using ui_testing::JADE;
using ui_testing::MAT;
using ui_testing::PAPER;
using ui_testing::RED;

// Adds a panel under parent and returns a plain pointer that does not own it, so the pointer is
// good only while the node lives. The border is fixed at 2 wide in INK. The shadow is offset by
// half its size: a shadow of 4 shifts 2 right and 2 down and so reaches further on those sides.
Panel* panel(eng::Node& parent, const Rect2f& rect, const Color& fill, float radius = 0, float shadow = 0) {
    auto* p = parent.make_child<Panel>();
    StyleBox box = StyleBox::flat(fill);
    box.border_color = INK;
    box.set_border_width_all(2);
    box.set_corner_radius_all(radius);
    box.shadow_size = shadow;
    box.shadow_offset = Vec2f(shadow / 2, shadow / 2);
    p->add_theme_stylebox_override("panel", eng::make_style_box(box));
    p->set_position(rect.position);
    p->set_size(rect.size);
    return p;
}

// Replaces the panel's style override with a new square, shadowless box. Use it on panels made
// without radius or shadow; on others it would change the outline as well as the fill. Place and
// size stay as they are.
void restyle(Panel* p, const Color& fill) {
    StyleBox box = StyleBox::flat(fill);
    box.border_color = INK;
    box.set_border_width_all(2);
    p->add_theme_stylebox_override("panel", eng::make_style_box(box));
}

std::shared_ptr<eng::Image> checker(int w, int h, int shift) {
    auto img = std::make_shared<eng::Image>(w, h, eng::PixelFormat::RGBA8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Squares are 4 pixels wide, and shift slides the pattern sideways. At x = 2, y = 0 a
            // shift of 0 gives 0 / 4 = 0, an "on" pixel, while a shift of 2 gives 4 / 4 = 1, an
            // "off" one, so the two pictures really differ.
            const bool on = ((x + shift) / 4 + y / 4) % 2 == 0;
            img->set_pixel(x, y, on ? eng::Rgba8{40, 160, 90, 255} : eng::Rgba8{230, 220, 190, 255});
        }
    return img;
}

// A small screen: a mat ruled with grid lines, a card with a shadow that clips an overhanging round child
// and holds a small chip, a tilted stamp, a faded rounded group, a text, a picture that changes in place
// and two overlapping square siblings.
struct Screen {
    SceneTree tree;
    // These pointers lead into nodes of the tree. Freeing card takes chip and overhang with it, so
    // a change that uses one of the three has to run before the card goes.
    Panel* card = nullptr;
    Panel* chip = nullptr;
    Panel* overhang = nullptr;
    Panel* stamp = nullptr;
    Panel* faded = nullptr;
    Panel* low = nullptr;
    Panel* high = nullptr;
    Control* caption = nullptr;
    // The caption's draw callback reads this string when it runs, so a new text also needs
    // queue_redraw on caption.
    std::string caption_text = "Jade 翡翠 +120";
    eng::TextureRect* picture = nullptr;
    // The handle the picture was given; the tests swap its image and then notify the picture node.
    eng::Texture texture;

    Screen() {
        tree.set_viewport_size(Vec2f(320, 200));
        eng::Node& root = *tree.root();
        panel(root, Rect2f(0, 0, 320, 200), MAT, 0);
        auto* grid = root.make_child<Control>();
        grid->set_size(Vec2f(320, 200));
        grid->set_draw_callback([](eng::Canvas& canvas) {
            for (int i = 0; i < 20; ++i) {
                // Every fourth line is 2 wide on a whole pixel, the others 1 wide on a half pixel.
                // Both fill whole pixels at scale 1: the line at 64 covers 63 to 65, the one at
                // 16.5 covers 16 to 17.
                const float at = static_cast<float>(i) * 16.0f + (i % 4 == 0 ? 0.0f : 0.5f);
                canvas.draw_line(Vec2f(at, 0), Vec2f(at, 200), INK, i % 4 == 0 ? 2.0f : 1.0f);
                canvas.draw_line(Vec2f(0, at), Vec2f(320, at), INK, i % 4 == 0 ? 2.0f : 1.0f);
            }
        });
        card = panel(root, Rect2f(10, 10, 120, 80), PAPER, 0, 4);
        // The overhang reaches 80 + 70 = 150 across and 40 + 70 = 110 down inside a 120 x 80 card,
        // so clipping cuts it on two sides.
        card->set_clip_contents(true);
        chip = panel(*card, Rect2f(8, 8, 20, 14), JADE);
        overhang = panel(*card, Rect2f(80, 40, 70, 70), BLUE, 30);
        stamp = panel(root, Rect2f(150, 20, 90, 30), Color(RED.r, RED.g, RED.b, 0.3), 6);
        // Half of 90 x 30, so the stamp turns about its own centre.
        stamp->set_pivot_offset(Vec2f(45, 15));
        stamp->set_rotation_degrees(-12);
        faded = panel(root, Rect2f(150, 70, 80, 60), PAPER, 6);
        faded->set_modulate(Color(1, 1, 1, 0.5));
        panel(*faded, Rect2f(10, 10, 30, 30), RED, 15);
        // Low covers 20 to 80 by 120 to 170 and high 50 to 110 by 140 to 190. They share 50 to 80
        // by 140 to 170, where a change of order or z shows.
        low = panel(root, Rect2f(20, 120, 60, 50), JADE);
        high = panel(root, Rect2f(50, 140, 60, 50), BLUE);
        caption = root.make_child<Control>();
        caption->set_position(Vec2f(120, 150));
        // The callback keeps this, so a Screen has to stay at the address where it was built.
        caption->set_draw_callback([this](eng::Canvas& canvas) {
            canvas.draw_string(eng::Font(), Vec2f(0, 18), caption_text, eng::HorizontalAlignment::LEFT, -1, 18, INK);
        });
        texture = eng::Texture::create(checker(40, 40, 0));
        auto layer = eng::TextureRect::make_layer("Picture");
        picture = static_cast<eng::TextureRect*>(root.add_child(std::move(layer)));
        picture->set_texture(texture);
        picture->set_position(Vec2f(260, 130));
        picture->set_size(Vec2f(40, 40));
        tree.run_frame();
    }
};

// Sizes are compared first and the && stops there on a mismatch, so memcmp does not read past the
// smaller picture. Four bytes per pixel are compared, alpha included.
bool same_pixels(const ScreenRenderer& a, const ScreenRenderer& b) {
    const eng::Image x = a.image();
    const eng::Image y = b.image();
    return x.width() == y.width() && x.height() == y.height() &&
           std::memcmp(x.data(), y.data(), static_cast<size_t>(x.width() * x.height() * 4)) == 0;
}

// One edit of a Screen. Apply only makes the edit; running the frame, rendering and comparing are
// left to the test.
struct Change {
    const char* name;
    std::function<void(Screen&)> apply;
    // Logical rectangle the redraw must stay inside (empty: no bound checked).
    Rect2f within;
};

// The order matters, since each change works on what the earlier ones left: hide comes before
// show, and the card is freed after the changes that use its children. The bounds allow a few
// pixels round the old and new places. The moved panel spans 50 to 120 by 130 to 190 in all, which
// with 4 on each side gives 46, 126, 78 x 68. The list is built once and used at both scales, so
// the lambdas keep no state of their own.
const std::vector<Change>& changes() {
    static const std::vector<Change> list = {
        {"recolour a panel", [](Screen& s) { restyle(s.low, RED); }, Rect2f(16, 116, 68, 58)},
        {"recolour a chip on the shadowed card", [](Screen& s) { restyle(s.chip, RED); }, Rect2f(14, 14, 28, 22)},
        {"move a panel", [](Screen& s) { s.high->set_position(Vec2f(60, 130)); }, Rect2f(46, 126, 78, 68)},
        {"hide a parent with a child", [](Screen& s) { s.faded->hide(); }, Rect2f(146, 66, 88, 68)},
        {"show it again", [](Screen& s) { s.faded->show(); }, Rect2f(146, 66, 88, 68)},
        {"fade a parent", [](Screen& s) { s.faded->set_modulate(Color(1, 0.8, 0.8, 0.8)); }, Rect2f(146, 66, 88, 68)},
        {"reorder overlapping siblings", [](Screen& s) { s.tree.root()->move_child(s.low, -1); }, Rect2f()},
        {"raise by z", [](Screen& s) { s.high->set_z_index(0); s.low->set_z_index(3); }, Rect2f()},
        {"scroll a clipped child", [](Screen& s) { s.overhang->set_position(Vec2f(20, 20)); }, Rect2f(4, 4, 136, 100)},
        {"turn the stamp", [](Screen& s) { s.stamp->set_rotation_degrees(20); }, Rect2f()},
        {"new text", [](Screen& s) { s.caption_text = "Jade −35"; s.caption->queue_redraw(); }, Rect2f(110, 140, 150, 45)},
        {"change part of a picture",
         [](Screen& s) {
             // The edit goes into a copy, so the image the texture already holds stays as it was
             // until set_image replaces it.
             auto img = std::make_shared<eng::Image>(*s.texture.image());
             for (int y = 10; y < 14; ++y)
                 for (int x = 10; x < 14; ++x) img->set_pixel(x, y, eng::Rgba8{200, 40, 40, 255});
             // The rectangle must cover every texel the loop wrote, here 10 to 13 both ways; a
             // smaller one would leave changed texels unannounced.
             s.texture.set_image(img, PixelRect{10, 10, 4, 4});
             s.picture->notify_picture_changed();
         },
         Rect2f(256, 126, 48, 48)},
        {"replace the picture",
         [](Screen& s) {
             // No rectangle is given here, so the change is not narrowed to a part of the picture.
             s.texture.set_image(checker(40, 40, 2));
             s.picture->notify_picture_changed();
         },
         Rect2f(256, 126, 48, 48)},
        {"free a node", [](Screen& s) { s.card->queue_free(); }, Rect2f(2, 2, 140, 100)},
        {"resize the window", [](Screen& s) { s.tree.set_viewport_size(Vec2f(300, 190)); }, Rect2f()},
    };
    return list;
}

// Each change in turn on one screen, at scale 1 and 2: the kept picture equals a full redraw.
TEST(DamageRedraw, EveryKindOfChangeKeepsThePictureOfAFullRedraw) {
    for (double scale : {1.0, 2.0}) {
        // A new Screen for each scale, because the list ends with the card freed and the window
        // shrunk.
        Screen s;
        ScreenRenderer partial(s.tree);
        ScreenRenderer full(s.tree);
        // Reads the viewport anew on each call, as the last change resizes it: at scale 2 the
        // output goes from 640 x 400 to 600 x 380.
        auto size = [&](ScreenRenderer& r) {
            const Vec2f v = s.tree.viewport_size();
            r.set_output(static_cast<int>(v.x * scale), static_cast<int>(v.y * scale), scale);
        };
        size(partial);
        // Gives the partial renderer a kept picture before the first change; without it the first
        // comparison would not test a partial redraw.
        partial.render();
        for (const Change& change : changes()) {
            SCOPED_TRACE(std::string(change.name) + " at scale " + std::to_string(scale));
            change.apply(s);
            // The frame runs between the edit and the render, so queued work such as queue_free
            // and queue_redraw is carried out before either renderer looks at the tree.
            s.tree.run_frame();
            size(partial);
            size(full);
            // Each change must lead to some drawing. The other renderer is then forced to redraw
            // everything and serves as the reference.
            ASSERT_TRUE(partial.render());
            full.render(true);
            EXPECT_TRUE(same_pixels(partial, full));
            if (change.within.size.x > 0) {
                // Damage is in output pixels and the bound in logical units, hence the scaling.
                // The chip's 14, 14, 28 x 22 becomes 28, 28 to 84, 72 at scale 2.
                const PixelRect bound = partial.last_damage_bounds();
                SCOPED_TRACE(::testing::Message() << "redrawn " << bound.x << "," << bound.y << " " << bound.width << "x" << bound.height);
                const Rect2f w = change.within;
                EXPECT_GE(bound.x, static_cast<int>(w.position.x * scale));
                EXPECT_GE(bound.y, static_cast<int>(w.position.y * scale));
                EXPECT_LE(bound.right(), static_cast<int>((w.position.x + w.size.x) * scale));
                EXPECT_LE(bound.bottom(), static_cast<int>((w.position.y + w.size.y) * scale));
            }
        }
    }
}

// A picture shown scaled at a fraction of a pixel, cut by a clipping parent: a change of a few texels
// redraws only around them, and the kept picture still equals a full redraw.
TEST(DamageRedraw, ASmallChangeInAScaledPictureRedrawsOnlyItsPart) {
    struct Case {
        const char* name;
        Rect2f shown;  // where the 40 x 40 picture is shown
        float alpha;
    };
    // Places are relative to the clipping frame. Fractions in position and size keep texel edges
    // off the pixel grid, where rounding a damage rectangle too tightly would leave stale pixels.
    const Case cases[] = {
        {"enlarged", Rect2f(20.4f, 10.7f, 71.3f, 93.9f), 1.0f},
        {"reduced", Rect2f(130.25f, 30.6f, 27.7f, 31.1f), 1.0f},
        {"enlarged and faded", Rect2f(180.5f, 20.3f, 120.9f, 150.2f), 0.7f},
        {"past the clip", Rect2f(-30.6f, 60.2f, 150.3f, 160.8f), 1.0f},
    };
    // In texels, near the corners and the middle. In "past the clip" a texel is about 3.76 wide,
    // so the first spot ends near -30.6 + 6 * 3.76 = -8, left of the frame and hidden.
    const PixelRect spots[] = {{2, 2, 4, 4}, {18, 20, 4, 4}, {34, 3, 4, 4}, {5, 33, 4, 4}};
    for (const Case& c : cases) {
        for (double scale : {1.0, 1.5}) {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
            SceneTree tree;
            tree.set_viewport_size(Vec2f(320, 200));
            panel(*tree.root(), Rect2f(0, 0, 320, 200), MAT);
            auto* frame = tree.root()->make_child<Control>();
            frame->set_position(Vec2f(6, 4));
            frame->set_size(Vec2f(300, 180));
            frame->set_clip_contents(true);
            eng::Texture texture = eng::Texture::create(checker(40, 40, 1));
            auto* picture = static_cast<eng::TextureRect*>(frame->add_child(eng::TextureRect::make_layer("Picture")));
            picture->set_texture(texture);
            picture->set_position(c.shown.position);
            picture->set_size(c.shown.size);
            picture->set_modulate(Color(1, 1, 1, c.alpha));
            tree.run_frame();
            ScreenRenderer partial(tree);
            ScreenRenderer full(tree);
            for (ScreenRenderer* r : {&partial, &full}) r->set_output(static_cast<int>(320 * scale), static_cast<int>(200 * scale), scale);
            partial.render();
            for (const PixelRect& spot : spots) {
                // Starts from the current image, so the spots add up and a stale earlier one would
                // still be noticed.
                auto img = std::make_shared<eng::Image>(*texture.image());
                for (int y = spot.y; y < spot.bottom(); ++y)
                    for (int x = spot.x; x < spot.right(); ++x) img->set_pixel(x, y, eng::Rgba8{200, 40, 40, 255});
                texture.set_image(img, spot);
                picture->notify_picture_changed();
                tree.run_frame();
                partial.render();  // nothing to draw where the clip hides the spot
                full.render(true);
                EXPECT_TRUE(same_pixels(partial, full));
                // The changed texels with one around them for the filter, in output pixels, and the margin.
                const double k = scale * std::max(c.shown.size.x, c.shown.size.y) / 40.0;
                // Spots are square, so one reach serves width and height, and k takes the stronger
                // stretch. For "enlarged" at scale 1, k is 93.9 / 40 = 2.35 and six texels come to
                // about 14 pixels before the margin, far below the picture's 71 x 94.
                const double reach = (spot.width + 2) * k + 2 * (eng::DamageTracker::EDGE_MARGIN + 2);
                const PixelRect bound = partial.last_damage_bounds();
                EXPECT_LE(bound.width, reach);
                EXPECT_LE(bound.height, reach);
            }
        }
    }
}

// One item drawing round and slanted shapes far apart, with a small panel between them: a change of the
// panel redraws only the panel, and a change of the item redraws its shapes' places, not all it spans.
TEST(DamageRedraw, AnItemOfScatteredShapesRedrawsOnlyTheirPlaces) {
    SceneTree tree;
    tree.set_viewport_size(Vec2f(320, 200));
    panel(*tree.root(), Rect2f(0, 0, 320, 200), MAT);
    auto* scatter = tree.root()->make_child<Control>();
    scatter->set_size(Vec2f(320, 200));
    Vec2f moving(24, 24);
    // Captured by reference: assigning moving shows nothing until queue_redraw has the callback
    // run again.
    scatter->set_draw_callback([&moving](eng::Canvas& canvas) {
        canvas.draw_circle(moving, 12, RED);
        canvas.draw_circle(Vec2f(290, 172), 14, BLUE);
        canvas.draw_line(Vec2f(250, 20), Vec2f(290, 50), INK, 3.0f, true);
    });
    // Lies inside the 320 x 200 rectangle of the scattered item but clear of its shapes, so
    // restyling it should not bring in the whole item.
    Panel* tag = panel(*tree.root(), Rect2f(130, 90, 40, 20), PAPER);
    tree.run_frame();
    ScreenRenderer partial(tree);
    ScreenRenderer full(tree);
    partial.render();
    // Adds up the separate rectangles, since their common bounds would also count the untouched
    // space between them.
    auto redrawn = [&] {
        int64_t area = 0;
        for (const PixelRect& r : partial.last_damage()) area += r.area();
        return area;
    };

    restyle(tag, RED);
    tree.run_frame();
    ASSERT_TRUE(partial.render());
    full.render(true);
    EXPECT_TRUE(same_pixels(partial, full));
    // The 40 x 20 tag with 4 pixels on each side.
    EXPECT_LE(redrawn(), 48 * 28);

    // The circle's old and new places together cover 12 to 42 by 12 to 40. One box round all the
    // shapes would be about 292 x 174 = 50808 pixels, well over the limit of 12800 below.
    moving = Vec2f(30, 28);
    scatter->queue_redraw();
    tree.run_frame();
    ASSERT_TRUE(partial.render());
    full.render(true);
    EXPECT_TRUE(same_pixels(partial, full));
    // The two circles and the line, old and new: far less than the window the item spans.
    EXPECT_LE(redrawn(), 320 * 200 / 5);
}

TEST(DamageRedraw, ALookRecordedAgainRedrawsOnlyItsPlaceAndAQuietFrameNothing) {
    Screen s;
    ScreenRenderer screen(s.tree);
    ASSERT_TRUE(screen.render());
    s.low->set_position(s.low->position());  // no move
    restyle(s.high, BLUE);                   // the same look recorded again
    s.tree.run_frame();
    // Taken before the render, so the limit of one more draw at the end covers this render and
    // leaves none for the quiet frame.
    const int64_t draws = screen.draw_count();
    screen.render();
    // The look recorded again redraws its own place, nothing else.
    EXPECT_LE(screen.last_damage_bounds().area(), 70LL * 60LL);
    // Nothing was edited since the last render, so render has to report that it drew nothing.
    s.tree.run_frame();
    EXPECT_FALSE(screen.render());
    EXPECT_LE(screen.draw_count(), draws + 1);
}

}  // namespace
