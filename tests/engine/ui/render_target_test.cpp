/*
 * Exercises off-screen render targets: nodes placed under a target are drawn into its picture, and
 * its output texture then feeds sprites, controls, materials or the cached cairo surface. In the
 * usual path a test asks for an update, runs one tree frame and reads back texels, versions or
 * render counts; targets outside a tree are driven by render_now instead. Nodes replay their
 * recorded drawing until queue_redraw is called, so changed content needs both a redraw and an
 * update request. Tests that add shaders put them in a shared registry under a name and take them
 * out again at the end.
 */
#include "engine/ui/render_target.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/control.h"
#include "engine/ui/material.h"
#include "engine/ui/material_evaluator.h"
#include "engine/ui/node2d.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/screen_renderer.h"
#include "engine/ui/shader_inputs.h"
#include "engine/ui/shader_registry.h"
#include "engine/ui/shader_row.h"
#include "engine/ui/sprite2d.h"
#include "engine/ui/surface_conversion.h"
#include "engine/ui/texture_surface_cache.h"
#include "engine/ui/texture_sampler.h"
#include "support/image_compare.h"
#include "ui_render_helpers.h"

namespace {

using eng::Color;
using eng::Node2D;
using eng::Rect2f;
using eng::RenderTarget;
using eng::SceneTree;
using eng::Sprite2D;
using eng::Texture;
using eng::Vec2f;
using testing_support::ImageCompare;
using ui_testing::PAPER;
using ui_testing::INK;
using ui_testing::PI;

// One filled circle in the painter's own coordinates; an alpha below 1 blends it over what the
// target already holds.
struct Stamp {
    Vec2f at;
    float radius;
    Color color;
};

// A painter in the manner of the scratch mask: draws the stamps queued since its last render, then
// forgets them; the target keeps what was drawn when it is never cleared.
class StampPainter : public Node2D {
public:
    // Both calls are needed: queue_redraw makes _draw run again to take up the new stamp, and
    // request_update makes the target render a pass. The target passed in has to be the one the
    // painter sits under, or the stamp waits for some other update. Several stamps may be queued
    // before one frame and are then drawn together in order.
    void queue_stamp(const Stamp& s, RenderTarget& target) {
        _queue.push_back(s);
        queue_redraw();
        target.request_update();
    }

protected:
    void _draw(eng::Canvas& canvas) override {
        for (const Stamp& s : _queue) canvas.draw_circle(s.at, s.radius, s.color);
        // Emptied so that the next _draw records just the newer stamps. In a target that is not
        // cleared, a leftover half-transparent stamp would otherwise blend a second time and come
        // out brighter.
        _queue.clear();
    }

private:
    // Holds the stamps between queue_stamp and the next _draw, in drawing order.
    std::vector<Stamp> _queue;
};

// A control that shows a texture stretched over its rectangle, with an optional material.
class Picture : public eng::Control {
public:
    // A plain field, so assigning it does not ask for a redraw; add_picture does that after
    // setting it.
    Texture texture;
    eng::MaterialRef material;

protected:
    void _draw(eng::Canvas& canvas) override {
        // The rectangle starts at zero because drawing is relative to the control, and white
        // leaves the texture's colours as they are.
        canvas.draw_texture_rect(texture, Rect2f(Vec2f(), size()), Color(1, 1, 1, 1), material);
    }
};

// Returns the new child so that a caller can go on to set its material.
Picture* add_picture(eng::Node& parent, const Texture& texture, const Rect2f& rect) {
    auto* p = parent.make_child<Picture>();
    p->texture = texture;
    p->set_position(rect.position);
    p->set_size(rect.size);
    p->queue_redraw();
    return p;
}

// A 32x32 sprite picture: a jade square with an ink border and a gold corner mark (shows rotation).
Texture marked_square() {
    std::vector<uint8_t> px;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The border is three pixels on each side: columns and rows 0 to 2 and 29 to 31. The
            // mark covers 5 to 12 both ways, an 8x8 patch near the top left with two jade pixels
            // between it and the border. Being off centre, it tells the four quarter turns apart.
            const bool border = x < 3 || y < 3 || x > 28 || y > 28;
            const bool mark = x > 4 && x < 13 && y > 4 && y < 13;
            eng::Rgba8 c = border ? eng::Rgba8{27, 27, 27, 255}
                           : mark ? eng::Rgba8{227, 165, 44, 255}
                                  : eng::Rgba8{92, 183, 116, 255};
            // Pixels go in row by row, four bytes each in RGBA order, which gives 32 * 32 * 4 =
            // 4096 bytes.
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    }
    return Texture::from_bytes(32, 32, eng::PixelFormat::RGBA8, px);
}

// Builds a w by h texture of one colour, for cases where changes in the result must come from a
// mask, a scale or a shader and not from the picture itself.
Texture solid(eng::Rgba8 c, int w, int h) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    return Texture::from_bytes(w, h, eng::PixelFormat::RGBA8, px);
}

// Looks up the image at the moment of the call, so a Texture taken before a render shows the newer
// pixels afterwards.
eng::Rgba8 texel(const Texture& t, int x, int y) { return t.image()->get_pixel(x, y); }

TEST(RenderTarget, UpdateOnceRendersOnePassPerRequest) {
    SceneTree tree;
    auto* target = tree.root()->make_child<RenderTarget>("Mask", 16, 8);
    target->make_child<Node2D>();
    tree.run_frame();
    EXPECT_EQ(target->render_count(), 0);  // DISABLED until asked

    target->request_update();
    // A second request before the frame is folded into the first, so one pass follows, not two.
    target->request_update();
    tree.run_frame();
    EXPECT_EQ(target->render_count(), 1);
    EXPECT_EQ(target->update_mode(), RenderTarget::UpdateMode::DISABLED);
    // The pass has put the mode back to DISABLED, so a further frame leaves the count at 1.
    tree.run_frame();
    EXPECT_EQ(target->render_count(), 1);
    // Setting the mode to ONCE directly has the same effect as request_update.
    target->set_update_mode(RenderTarget::UpdateMode::ONCE);
    tree.run_frame();
    EXPECT_EQ(target->render_count(), 2);
}

TEST(RenderTarget, OutputTextureKeepsItsIdAndFollowsEveryRender) {
    SceneTree tree;
    auto* target = tree.root()->make_child<RenderTarget>("Field", 8, 8);
    target->set_transparent_background(true);
    auto* dot = target->make_child<Node2D>();
    dot->set_draw_callback([](eng::Canvas& c) { c.draw_rect(Rect2f(0, 0, 4, 4), Color(1, 0, 0, 1)); });
    // Taken before any render and kept to the end: the same handle has to show the first render
    // and later the new size, without being fetched again.
    const Texture out = target->texture();
    const int64_t version = out.version();
    EXPECT_EQ(out.size(), Vec2f(8, 8));
    EXPECT_EQ(texel(out, 0, 0).a, 0);  // a cleared picture before the first render

    target->request_update();
    tree.run_frame();
    EXPECT_EQ(target->texture().id(), out.id());
    // The id stays while the version grows, which lets users of the texture notice new pixels
    // behind an unchanged id.
    EXPECT_GT(out.version(), version);
    // The rectangle covers 0 to 4 both ways, so (1, 1) is red while (6, 6) still has the
    // transparent background.
    EXPECT_EQ(texel(out, 1, 1), (eng::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(texel(out, 6, 6).a, 0);

    target->set_size(12, 10);  // a new size starts cleared
    EXPECT_EQ(out.size(), Vec2f(12, 10));
    EXPECT_EQ(texel(out, 1, 1).a, 0);
}

TEST(RenderTarget, OpaqueTargetsClearToBlackAndSizesStayInRange) {
    // Sides out of range are brought to the nearest limit: 0 becomes 1 and 99999 becomes MAX_SIDE.
    RenderTarget target("Opaque", 0, 99999);
    EXPECT_EQ(target.width(), 1);
    EXPECT_EQ(target.height(), RenderTarget::MAX_SIDE);
    target.set_size(4, 4);
    target.render_now();  // outside any tree
    EXPECT_EQ(texel(target.texture(), 2, 2), (eng::Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(target.render_count(), 1);
}

// On-demand targets start as their clear colour (a transparent one skips the clearing and copying it
// does not need), both in the output picture and in the surface drawn from it, and stay right after
// renders and a new size.
TEST(RenderTarget, OnDemandTargetsStartAndResizeAsTheirClearColour) {
    // One combination of background and clear mode; the loop takes each through the same four
    // steps of made, rendered, resized and rendered again.
    struct Case {
        bool transparent;
        RenderTarget::ClearMode clear;
    };
    const Case cases[] = {{true, RenderTarget::ClearMode::ALWAYS},
                          {true, RenderTarget::ClearMode::NEVER},
                          {false, RenderTarget::ClearMode::ALWAYS}};
    for (const Case& c : cases) {
        // The target is not put into a tree, so no frame reaches it and render_now does the
        // drawing.
        auto target = RenderTarget::make_on_demand("Bake", 6, 4, c.transparent, c.clear);
        const eng::Rgba8 clear = c.transparent ? eng::Rgba8{0, 0, 0, 0} : eng::Rgba8{0, 0, 0, 255};
        // Compares the output with the expected picture, the clear colour plus an optional 2x2 red
        // dot, and then the cached surface with one converted afresh. The texture check alone
        // would miss a cached surface left over from before a render or a resize.
        auto check = [&](int w, int h, bool dot, const char* when) {
            const Texture& out = target->texture();
            ASSERT_EQ(out.size(), Vec2f(static_cast<float>(w), static_cast<float>(h))) << when;
            // Mismatches are counted so that a wrong picture gives one message instead of one for
            // each pixel.
            int wrong = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const bool in_dot = dot && x < 2 && y < 2;
                    wrong += texel(out, x, y) != (in_dot ? eng::Rgba8{255, 0, 0, 255} : clear);
                }
            }
            EXPECT_EQ(wrong, 0) << when << " transparent " << c.transparent;
            const eng::SurfaceRef drawn = eng::TextureSurfaceCache::shared().surface(out, Color(1, 1, 1, 1));
            const eng::SurfaceRef fresh = eng::SurfaceConversion::to_surface(*out.image(), Color(1, 1, 1, 1));
            ASSERT_TRUE(drawn && fresh);
            // Cairo asks for a flush before a surface's memory is read directly, so that pending
            // drawing has reached it.
            cairo_surface_flush(drawn.get());
            // Covers stride times height bytes, so it relies on both surfaces having the same row
            // layout.
            EXPECT_TRUE(std::equal(cairo_image_surface_get_data(drawn.get()),
                                   cairo_image_surface_get_data(drawn.get()) + cairo_image_surface_get_stride(drawn.get()) * h,
                                   cairo_image_surface_get_data(fresh.get())))
                << when << " transparent " << c.transparent;
        };
        check(6, 4, false, "made");
        auto* dot = target->make_child<Node2D>();
        dot->set_draw_callback([](eng::Canvas& canvas) { canvas.draw_rect(Rect2f(0, 0, 2, 2), Color(1, 0, 0, 1)); });
        target->render_now();
        check(6, 4, true, "rendered");
        // The new size drops the old picture: the dot must be gone until the next render, even
        // with ClearMode::NEVER.
        target->set_size(5, 3);
        check(5, 3, false, "resized");
        target->render_now();
        check(5, 3, true, "rendered again");
    }
}

TEST(RenderTarget, TargetsInsideContentRenderFirstAndTheScreenSkipsContent) {
    SceneTree tree;
    auto* outer = tree.root()->make_child<RenderTarget>("Outer", 8, 8);
    auto* inner = outer->make_child<RenderTarget>("Inner", 8, 8);
    auto* red = inner->make_child<Node2D>();
    red->set_draw_callback([](eng::Canvas& c) { c.draw_rect(Rect2f(0, 0, 8, 8), Color(1, 0, 0, 1)); });
    auto* copy = outer->make_child<Sprite2D>();
    // With centring off, the sprite's top left corner is at the origin and the 8x8 picture covers
    // the whole outer target.
    copy->set_centered(false);
    copy->set_texture(inner->texture());
    // The outer target is asked first on purpose. It still has to render after the inner one in
    // the same frame, or the sprite would copy the inner target's black starting picture instead
    // of red.
    outer->request_update();
    inner->request_update();
    tree.run_frame();
    EXPECT_EQ(inner->render_count(), 1);
    EXPECT_EQ(outer->render_count(), 1);
    EXPECT_EQ(texel(outer->texture(), 4, 4), (eng::Rgba8{255, 0, 0, 255}));

    // The main screen does not draw a target's content in place.
    const eng::Image screen = eng::ScreenRenderer::render_to_image(tree, Color(0, 0, 1, 1));
    // Blue is the background passed to the screen renderer; red here would mean that the nodes
    // under the targets were drawn on the screen too.
    EXPECT_EQ(screen.get_pixel(4, 4), (eng::Rgba8{0, 0, 255, 255}));
}

TEST(RenderTarget, ReparentedTargetKeepsItsPictureAndRendersInItsNewPlace) {
    SceneTree tree;
    auto* screen_a = tree.root()->make_child<eng::Node>("ScreenA");
    auto* cache = tree.root()->make_child<eng::Node>("BakeCache");
    auto* target = screen_a->make_child<RenderTarget>("Bake", 4, 4);
    auto* fill = target->make_child<Node2D>();
    Color color(0, 1, 0, 1);
    // The colour is captured by reference, so the later assignment reaches the callback, though
    // only once queue_redraw makes it run again.
    fill->set_draw_callback([&color](eng::Canvas& c) { c.draw_rect(Rect2f(0, 0, 4, 4), color); });
    target->request_update();
    tree.run_frame();
    // The move comes before queue_free on the old parent, since a target still under that parent
    // would go away with it.
    ASSERT_TRUE(target->reparent(cache));
    screen_a->queue_free();
    // No update was requested for this frame, so the green read next is the picture from the first
    // render, carried through the move.
    tree.run_frame();
    EXPECT_EQ(texel(target->texture(), 0, 0), (eng::Rgba8{0, 255, 0, 255}));
    color = Color(0, 0, 1, 1);
    fill->queue_redraw();
    target->request_update();
    tree.run_frame();
    EXPECT_EQ(target->render_count(), 2);
    EXPECT_EQ(texel(target->texture(), 0, 0), (eng::Rgba8{0, 0, 255, 255}));
}

TEST(RenderTarget, OutputFeedsMaterialsThatReShadeAfterEachRender) {
    // The outer function runs once for a material and sets up the sampler; the inner one runs for
    // each pixel. The sampler is captured by value because the inner function outlives the call
    // that made it.
    eng::ShaderRegistry::register_shader("tests/alpha_from_mask", [](const eng::Material& m) {
        eng::TextureSampler mask(m.get_texture("mask"));
        return [mask](const eng::PixelInput& in) {
            Color c = in.texel;
            // The mask's red value scales the alpha: 0 hides the pixel and 1 leaves it as it was.
            c.a *= mask.sample_red(in.uv);
            return c;
        };
    });
    SceneTree tree;
    auto* target = tree.root()->make_child<RenderTarget>("Mask", 4, 4);
    target->set_clear_mode(RenderTarget::ClearMode::NEVER);
    auto* painter = target->make_child<StampPainter>();
    auto material = std::make_shared<eng::Material>("tests/alpha_from_mask");
    material->set_texture("mask", target->texture());
    const Texture shell = solid({200, 190, 180, 255}, 4, 4);
    eng::MaterialEvaluator& ev = eng::MaterialEvaluator::shared();
    EXPECT_EQ(texel(ev.shade(material, shell), 1, 1).a, 0);  // black mask: fully hidden

    // A radius of 6 around (2, 2) covers the 4x4 mask completely, as its corners are less than 3
    // away, so no antialiased edge disturbs the exact comparison.
    painter->queue_stamp({Vec2f(2, 2), 6, Color(1, 1, 1, 1)}, *target);
    tree.run_frame();
    // The material and the shell are the same objects as in the first call; only the mask's
    // content is new, so a result reused from before would still be transparent.
    EXPECT_EQ(texel(ev.shade(material, shell), 1, 1), (eng::Rgba8{200, 190, 180, 255}));
    eng::ShaderRegistry::unregister_shader("tests/alpha_from_mask");
}

// Each publish says where the picture differs from the one before, so a row material reading the output
// shades only around a stamp, and a render that changes nothing shades nothing.
TEST(RenderTarget, PublishesWhereItChangedAndMaterialsShadeOnlyThere) {
    eng::ShaderProgram program;
    program.prepare = [](const eng::Material& m, eng::ShaderInputs& in) -> eng::RowFunction {
        const auto mask = in.channel("mask", eng::ChannelPlane::RED);
        // A zero radius declares that each output pixel reads the mask at its own place only,
        // which lets a change in the mask be shaded as a small region.
        in.declare_radius("mask", Vec2f());
        (void)m;
        return [mask](eng::ShaderRow& row) {
            // The alpha output first receives the mask's red samples and is then multiplied by the
            // texel's alpha, so it needs no extra buffer. The three colour planes are copied
            // unchanged.
            row.sample(mask, row.out(3));
            for (int i = 0; i < row.count(); ++i) row.out(3)[i] *= row.texel(3)[i];
            for (int c = 0; c < 3; ++c) std::copy(row.texel(c), row.texel(c) + row.count(), row.out(c));
        };
    };
    eng::ShaderRegistry::register_shader("tests/rows_alpha_from_mask", program);
    SceneTree tree;
    auto* target = tree.root()->make_child<RenderTarget>("Mask", 64, 48);
    target->set_clear_mode(RenderTarget::ClearMode::NEVER);
    auto* painter = target->make_child<StampPainter>();
    auto material = std::make_shared<eng::Material>("tests/rows_alpha_from_mask");
    material->set_texture("mask", target->texture());
    const Texture shell = solid({200, 190, 180, 255}, 64, 48);
    // A separate evaluator, not the shared one, so the counts below include no work from other
    // tests.
    eng::MaterialEvaluator ev;
    // The first shading covers the full picture, 64 * 48 = 3072 pixels, and is the starting point
    // for the partial one.
    ev.shade(material, shell);

    const int64_t before = target->texture().version();
    painter->queue_stamp({Vec2f(20, 16), 4, Color(1, 1, 1, 1)}, *target);
    tree.run_frame();
    const auto changed = target->texture().changed_since(before);
    ASSERT_TRUE(changed);
    // A stamp at (20, 16) with radius 4 spans 16 to 24 across and 12 to 20 down; one more pixel is
    // allowed on each side for soft edges.
    EXPECT_TRUE(changed->x >= 15 && changed->x <= 16 && changed->right() >= 24 && changed->right() <= 25) << changed->x;
    EXPECT_TRUE(changed->y >= 11 && changed->y <= 12 && changed->bottom() >= 20 && changed->bottom() <= 21) << changed->y;
    const Texture shown = ev.shade(material, shell);
    EXPECT_EQ(ev.region_evaluations(), 1u);
    // The second shading adds the changed rectangle grown by one pixel on each side. For an 8x8
    // change that is 10 * 10 = 100 pixels, 3172 in total.
    EXPECT_EQ(ev.shaded_pixels(), 64 * 48 + int64_t(changed->width + 2) * (changed->height + 2));
    EXPECT_EQ(texel(shown, 20, 16), (eng::Rgba8{200, 190, 180, 255}));
    // A new evaluator shades everything from scratch, and the partly updated picture must match it
    // byte for byte, with no seam at the edge of the region.
    const auto whole = eng::MaterialEvaluator().evaluate(*material, shell);
    EXPECT_TRUE(std::equal(whole->data(), whole->data() + 64 * 48 * 4, shown.image()->data()));

    // Cleared and drawn again, the stamp's recording gives the same pixels.
    const int64_t unchanged = target->texture().version();
    // The painter's queue is empty by now, but without queue_redraw its recording is replayed over
    // the cleared background.
    target->set_clear_mode(RenderTarget::ClearMode::ALWAYS);
    target->request_update();
    tree.run_frame();
    EXPECT_EQ(target->render_count(), 2);
    // An empty rectangle means the versions are known and equal in content, unlike a result
    // holding no value, which the earlier ASSERT_TRUE rules out.
    EXPECT_EQ(target->texture().changed_since(unchanged), eng::PixelRect{});
    ev.shade(material, shell);
    // Still two, the full shading and the region around the stamp: a render that yields the same
    // pixels causes no third.
    EXPECT_EQ(ev.evaluations(), 2u);
    eng::ShaderRegistry::unregister_shader("tests/rows_alpha_from_mask");
}

// The picture the canvas draws a target's output from follows every render, also when it is brought up
// to date in place.
TEST(RenderTarget, TheDrawnPictureFollowsEachPublish) {
    SceneTree tree;
    auto* target = tree.root()->make_child<RenderTarget>("Mask", 64, 48);
    target->set_clear_mode(RenderTarget::ClearMode::NEVER);
    auto* painter = target->make_child<StampPainter>();
    // Asks the shared cache on each call, as drawing would, and compares the result with a full
    // conversion of the current image. The null checks come first so that std::equal is not given
    // a missing surface.
    auto drawn_as_published = [&] {
        const eng::SurfaceRef drawn = eng::TextureSurfaceCache::shared().surface(target->texture(), Color(1, 1, 1, 1));
        const eng::SurfaceRef fresh = eng::SurfaceConversion::to_surface(*target->texture().image(), Color(1, 1, 1, 1));
        return drawn && fresh &&
               std::equal(cairo_image_surface_get_data(drawn.get()),
                          cairo_image_surface_get_data(drawn.get()) + cairo_image_surface_get_stride(drawn.get()) * 48,
                          cairo_image_surface_get_data(fresh.get()));
    };
    // The spots lie more than 25 pixels apart with a radius of 4, so each frame changes its own
    // patch while the earlier stamps must stay in the cached surface.
    const Vec2f spots[] = {Vec2f(20, 16), Vec2f(44, 30), Vec2f(8, 40)};
    for (const Vec2f& at : spots) {
        painter->queue_stamp({at, 4, Color(1, 1, 1, 1)}, *target);
        tree.run_frame();
        EXPECT_TRUE(drawn_as_published());
        EXPECT_EQ(texel(target->texture(), static_cast<int>(at.x), static_cast<int>(at.y)), (eng::Rgba8{255, 255, 255, 255}));
    }
    EXPECT_EQ(target->render_count(), 3);
}

// A never-cleared opaque target accumulates two passes of stamps; a cleared one shows only the last.
TEST(RenderTarget, GoldenNeverClearedTargetAccumulatesTwoPasses) {
    SceneTree tree;
    tree.set_viewport_size(Vec2f(280, 120));
    RenderTarget* targets[2];
    StampPainter* painters[2];
    for (int i = 0; i < 2; ++i) {
        targets[i] = tree.root()->make_child<RenderTarget>(i == 0 ? "Accumulating" : "Cleared", 128, 96);
        targets[i]->set_clear_mode(i == 0 ? RenderTarget::ClearMode::NEVER : RenderTarget::ClearMode::ALWAYS);
        painters[i] = targets[i]->make_child<StampPainter>();
        // The pictures start at x = 8 and x = 144, each 128 wide, which leaves gaps of 8 in the
        // 280-wide viewport. They are added once, before any render, and follow the targets
        // through the texture.
        add_picture(*tree.root(), targets[i]->texture(), Rect2f(8 + 136.0f * i, 12, 128, 96));
    }
    for (int i = 0; i < 2; ++i) {
        painters[i]->queue_stamp({Vec2f(36, 40), 22, Color(1, 1, 1, 1)}, *targets[i]);
        painters[i]->queue_stamp({Vec2f(58, 58), 12, Color(1, 1, 1, 0.5)}, *targets[i]);
    }
    tree.run_frame();
    for (int i = 0; i < 2; ++i) {
        painters[i]->queue_stamp({Vec2f(90, 50), 18, Color(1, 1, 1, 1)}, *targets[i]);
        painters[i]->queue_stamp({Vec2f(58, 58), 12, Color(1, 1, 1, 0.5)}, *targets[i]);  // blends over the first
    }
    tree.run_frame();
    EXPECT_EQ(targets[0]->render_count(), 2);
    // (36, 40) is the centre of a stamp from the first pass alone: it stays white where nothing is
    // cleared and is black again in the other target.
    EXPECT_EQ(texel(targets[0]->texture(), 36, 40), (eng::Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(texel(targets[1]->texture(), 36, 40), (eng::Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(texel(targets[0]->texture(), 90, 50), (eng::Rgba8{255, 255, 255, 255}));
    // (58, 66) lies inside the half-transparent stamp and outside the others. One layer over black
    // gives about 128, and a second brings the accumulating target to about 191.
    EXPECT_GT(texel(targets[0]->texture(), 58, 66).r, texel(targets[1]->texture(), 58, 66).r);

    eng::ScreenRenderer screen(tree);
    screen.set_background(PAPER);
    ASSERT_TRUE(screen.render());
    EXPECT_TRUE(ImageCompare::matches_golden(screen.image(), "render_target_accumulate"));
}

// Sprites in a transparent target: z order against child order, rotation, uniform scale, modulate and a
// material; the target's output shown on screen.
TEST(RenderTarget, GoldenSpritesWithZOrderRotationScaleModulateAndMaterial) {
    eng::ShaderRegistry::register_shader("tests/vertical_fade_tint", [](const eng::Material& m) {
        // The defaults, a white tint and no fade, leave a texel unchanged when a material sets
        // neither value.
        const Color tint = m.get_color("tint", Color(1, 1, 1, 1));
        const double fade = m.get_float("fade", 0.0);
        return [tint, fade](const eng::PixelInput& in) {
            Color c = in.texel * tint;
            // The fade grows downwards: with 0.9, alpha is multiplied by 1 at the top, 0.55
            // halfway and 0.1 at the bottom.
            c.a *= 1.0 - fade * in.uv.y;
            return c;
        };
    });
    SceneTree tree;
    tree.set_viewport_size(Vec2f(340, 260));
    auto* target = tree.root()->make_child<RenderTarget>("JadeField", 160, 120);
    target->set_transparent_background(true);
    // Requested before the content exists, which works because the pass happens in run_frame,
    // after the sprites have been added.
    target->request_update();
    auto* content = target->make_child<Node2D>("Content");
    const Texture square = marked_square();

    auto* slab = content->make_child<Sprite2D>("Slab");  // added first, drawn under everything (z -10)
    slab->set_texture(solid({235, 240, 225, 255}, 8, 6));
    slab->set_position(Vec2f(80, 60));
    // Scaling 8x6 by 18 gives 144x108, which leaves a transparent margin of 8 and 6 pixels around
    // the slab in the 160x120 target.
    slab->set_uniform_scale(18);
    slab->set_z_index(-10);

    auto* top = content->make_child<Sprite2D>("Top");  // child order puts it before "Under"; z puts it last
    top->set_texture(square);
    top->set_position(Vec2f(70, 55));
    top->set_rotation(PI / 6);
    top->set_uniform_scale(1.5f);
    top->set_z_index(2);
    auto* under = content->make_child<Sprite2D>("Under");
    under->set_texture(square);
    under->set_position(Vec2f(92, 68));
    // An alpha of 0.8 lets the slab show through the reddened square, so the golden picture also
    // depends on blending order.
    under->set_modulate(Color(1, 0.55, 0.55, 0.8));
    under->set_uniform_scale(2);

    auto* shaded = content->make_child<Sprite2D>("Shaded");
    shaded->set_texture(square);
    shaded->set_position(Vec2f(130, 40));
    shaded->set_rotation(-PI / 8);
    auto material = std::make_shared<eng::Material>("tests/vertical_fade_tint");
    material->set_color("tint", Color(0.6, 0.8, 1.4));
    material->set_float("fade", 0.9);
    shaded->set_material(material);

    auto* missing = content->make_child<Sprite2D>("NoShader");  // an unregistered shader draws plainly
    missing->set_texture(square);
    missing->set_position(Vec2f(28, 90));
    missing->set_material(std::make_shared<eng::Material>("tests/not_registered"));

    add_picture(*tree.root(), target->texture(), Rect2f(10, 10, 160, 120));
    // The same output is drawn at twice its width and normal height, next to the unscaled copy
    // above it, so uneven stretching is covered as well.
    add_picture(*tree.root(), target->texture(), Rect2f(10, 138, 320, 120))->material = nullptr;  // stretched
    tree.run_frame();
    ASSERT_EQ(target->render_count(), 1);
    // The slab sits under the rotated square at its centre; the square's ink border is on top there.
    EXPECT_EQ(texel(target->texture(), 80, 60).a, 255);

    eng::ScreenRenderer screen(tree);
    screen.set_background(PAPER);
    screen.render();
    EXPECT_TRUE(ImageCompare::matches_golden(screen.image(), "render_target_sprites"));
    eng::ShaderRegistry::unregister_shader("tests/vertical_fade_tint");
}

}  // namespace
