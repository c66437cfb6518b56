// Row shaders on the evaluator: the picture never depends on how the work is split, it agrees with the
// per-texel form, only what changed is shaded again, and a texture drawn small is shaded small.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "bench/shell_like_shader.h"
#include "engine/ui/cairo_canvas.h"
#include "engine/ui/material_evaluator.h"
#include "engine/ui/shader_inputs.h"
#include "engine/ui/shader_row.h"
#include "engine/ui/surface_conversion.h"
#include "engine/ui/worker_pool.h"

namespace {

using eng::Color;
using eng::Image;
using eng::Material;
using eng::MaterialEvaluator;
using eng::PixelRect;
using eng::ShaderRegistry;
using eng::Texture;
using eng::Vec2f;

// A size mismatch answers 256, one more than two bytes can ever differ, so it fails whatever
// tolerance the caller allows. Both images are read as four bytes per pixel.
int max_channel_difference(const Image& a, const Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return 256;
    int worst = 0;
    for (int64_t i = 0; i < a.width() * a.height() * 4; ++i) worst = std::max(worst, std::abs(a.data()[i] - b.data()[i]));
    return worst;
}

// The sizes are compared first, and the short circuit keeps std::equal from reading past the end
// of a smaller b. Equality is bit for bit, so even the colour under a fully transparent pixel
// counts.
bool same_bytes(const Image& a, const Image& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.data(), a.data() + a.width() * a.height() * 4, b.data());
}

class ShellLikeRows : public ::testing::Test {
protected:
    // The registry is reached through static calls and outlives each fixture, so what is
    // registered here has to be taken out again in TearDown or it would be seen by later tests.
    void SetUp() override {
        ShaderRegistry::register_shader(shell_like::ROWS, shell_like::rows_program());
        ShaderRegistry::register_shader(shell_like::TEXELS, shell_like::texels_program());
    }
    void TearDown() override {
        ShaderRegistry::unregister_shader(shell_like::ROWS);
        ShaderRegistry::unregister_shader(shell_like::TEXELS);
    }
    // Each test gets a fixture of its own, so a test that repaints this picture cannot affect the
    // next one.
    Texture shell = shell_like::shell_picture();
};

// One thread and the maximum number split the same picture differently. A row function that
// depended on where its part begins would show up as a byte difference.
TEST_F(ShellLikeRows, WholeRegionAndThreadCountsGiveTheSameBytes) {
    Texture mask = Texture::create(shell_like::paint_mask(shell_like::some_discs()));
    auto material = shell_like::live_material(shell_like::ROWS, shell, mask);
    MaterialEvaluator one;
    one.set_thread_count(1);
    MaterialEvaluator many;
    many.set_thread_count(MaterialEvaluator::MAX_THREADS);
    const Texture a = one.shade(material, shell);
    const Texture b = many.shade(material, shell);
    ASSERT_EQ(a.width(), 512);
    EXPECT_TRUE(same_bytes(*a.image(), *b.image()));

    // A stroke paints inside a 110x110 square: both evaluators shade only around it.
    const PixelRect stroke = PixelRect::from_edges(150, 120, 260, 230);
    // The rectangle given with the new picture is the only statement of what changed. It has to
    // cover every pixel that differs from the old picture, because results outside its grown area
    // are kept.
    mask.set_image(shell_like::paint_mask({{205, 175, 50}, {240, 140, 12}}, mask.image()), stroke);
    // shaded_pixels() adds up over the evaluator's life, so the count is noted before the second
    // shade and subtracted afterwards.
    const int64_t pixels = one.shaded_pixels();
    // The version must be read before shading again: a later shade of the same material updates
    // the texture behind this handle, and a.version() would then already be the new one.
    const int64_t before = a.version();
    const Texture a2 = one.shade(material, shell);
    const Texture b2 = many.shade(material, shell);
    EXPECT_EQ(one.region_evaluations(), 1u);
    EXPECT_EQ(many.region_evaluations(), 1u);
    EXPECT_EQ(one.shaded_pixels() - pixels, 114 * 114);  // grown by the mask radius, the bilinear reach and a margin
    // The stroke's edges of 150, 120, 260 and 230 each move out by 2, which gives 148, 118, 262
    // and 232, a square of 114 on a side.
    EXPECT_EQ(a2.changed_since(before), PixelRect::from_edges(148, 118, 262, 232));  // the result says what it redid
    EXPECT_TRUE(same_bytes(*a2.image(), *b2.image()));

    // A fresh whole evaluation of the changed inputs gives the same bytes again.
    MaterialEvaluator fresh;
    // Three threads give yet another split, and an evaluator with no earlier result has to shade
    // everything. Equal bytes show that the patched picture has no seam where old and new pixels
    // meet.
    fresh.set_thread_count(3);
    auto again = shell_like::live_material(shell_like::ROWS, shell, mask);
    EXPECT_TRUE(same_bytes(*fresh.shade(again, shell).image(), *a2.image()));
}

TEST_F(ShellLikeRows, RowsAgreeWithThePerTexelFormWithinOneLevel) {
    const Texture mask = Texture::create(shell_like::paint_mask(shell_like::some_discs()));
    const Texture logic = shell_like::logic_mask(shell_like::some_discs());
    // A binding builds its material from a shader id, so both forms of the shader run on identical
    // inputs and differ only in how they are written.
    struct Binding {
        const char* name;
        std::function<std::shared_ptr<Material>(const char*)> make;
    };
    const Binding bindings[] = {
        {"scratching", [&](const char* id) { return shell_like::live_material(id, shell, mask); }},
        {"opened mask", [&](const char* id) { return shell_like::thumbnail_material(id, shell, logic); }},
    };
    MaterialEvaluator ev;
    for (const Binding& b : bindings) {
        const auto rows = ev.evaluate(*b.make(shell_like::ROWS), shell);
        const auto texels = ev.evaluate(*b.make(shell_like::TEXELS), shell);
        ASSERT_TRUE(rows && texels) << b.name;
        // One level is allowed because the two forms may round differently; a larger gap means
        // they compute different things.
        EXPECT_LE(max_channel_difference(*rows, *texels), 1) << b.name;
        // Something opened and something stayed shell, so the comparison covers both.
        const eng::Rgba8 open = rows->get_pixel(200, 150);
        const eng::Rgba8 closed = rows->get_pixel(256, 70);
        // The alpha limits of 40 and 200 lie far apart, so two blank pictures, which would agree
        // perfectly, cannot pass.
        EXPECT_LT(open.a, 40) << b.name;
        EXPECT_GT(closed.a, 200) << b.name;
    }
}

// 160 of 512 is exactly 5/16, so the requested size is already a step of the size ladder and is
// shaded without rounding.
TEST_F(ShellLikeRows, ADrawnThumbnailIsShadedAtItsSize) {
    const Texture logic = shell_like::logic_mask(shell_like::some_discs());
    auto material = shell_like::thumbnail_material(shell_like::ROWS, shell, logic);
    MaterialEvaluator ev;
    const Texture small = ev.shade(material, shell, Vec2f(160, 120));
    ASSERT_EQ(small.width(), 160);
    ASSERT_EQ(small.height(), 120);
    EXPECT_EQ(ev.shaded_pixels(), 160 * 120);
    Image plain(160, 120, eng::PixelFormat::RGBA8);
    // The reference is filled by a plain loop over the whole 160x120 area, without the evaluator,
    // so an error in its splitting or scaling cannot appear on both sides of the comparison.
    shell_like::plain_loop(*material, shell, plain, 0, 0, 160, 120);
    EXPECT_LE(max_channel_difference(*small.image(), plain), 1);
    // Drawn full size the same material is a second result; the small one is kept beside it.
    EXPECT_EQ(ev.shade(material, shell).width(), 512);
    // 158 of 512 is 4.94 sixteenths and 119 of 384 is 4.96, so both round up to 5 and lead back to
    // the 160x120 result. The same handle returns and the evaluation count stays at two.
    EXPECT_EQ(ev.shade(material, shell, Vec2f(158, 119)), small);
    EXPECT_EQ(ev.evaluations(), 2u);
}

// Both sides share one scale: the larger drawn fraction, rounded up to a sixteenth and kept
// between 1/16 and 1, so the aspect ratio survives. For 92x69 the fraction is 2.875 sixteenths,
// which becomes 3 and gives 96x72. Rounding up means a picture is not shaded smaller than drawn
// unless the texture itself is smaller.
TEST(MaterialEvaluator, ShadingSizeRoundsUpToSixteenthsOfTheTexture) {
    struct Case {
        Vec2f drawn;
        int w;
        int h;
    };
    const Case cases[] = {
        {Vec2f(160, 120), 160, 120},    // exactly 5/16
        {Vec2f(161, 60), 192, 144},     // the larger side rules, rounded up to 6/16
        {Vec2f(92, 69), 96, 72},
        {Vec2f(1, 1), 32, 24},          // never below a sixteenth
        {Vec2f(500, 384), 512, 384},    // one side at full size
        {Vec2f(2000, 1500), 512, 384},  // drawn larger: the texture's size
        {Vec2f(-160, 120), 160, 120},   // mirrored
        {Vec2f(NAN, NAN), 512, 384},
    };
    for (const Case& c : cases) {
        // The sign of a drawn size is ignored, since mirroring needs as many texels, and a size
        // that is not a number falls back to the full texture.
        const auto [w, h] = MaterialEvaluator::shading_size(512, 384, c.drawn);
        EXPECT_EQ(w, c.w) << c.drawn.x << "x" << c.drawn.y;
        EXPECT_EQ(h, c.h) << c.drawn.x << "x" << c.drawn.y;
    }
}

// A small row shader: the source texel times the mean of a 3x3 box of the mask's red, times a tint; it
// also reads a "noise" texture without declaring how far.
void register_box_shader() {
    // Prepare reads the uniforms and binds the channels once, then hands back the function that
    // fills whole rows. Work that does not vary by row belongs in the outer part.
    eng::ShaderProgram program;
    program.prepare = [](const Material& m, eng::ShaderInputs& in) -> eng::RowFunction {
        // One texel expressed in UV units, for example 1/40 across and 1/30 down for a 40x30
        // picture.
        const Vec2f step(1.0f / static_cast<float>(in.width()), 1.0f / static_cast<float>(in.height()));
        const auto mask = in.channel("mask", eng::ChannelPlane::RED);
        // Some tests never set this texture, so the shader also has to work with the channel
        // unbound.
        const auto noise = in.channel("noise", eng::ChannelPlane::RED, eng::TextureWrap::REPEAT);
        const Color tint = m.get_color("tint", Color(1, 1, 1, 1));
        // The source is read only at the texel being shaded, hence a radius of zero. A declared
        // radius must be no smaller than the real reach, or a region evaluation would leave stale
        // pixels around a change.
        in.declare_radius(eng::ShaderInputs::SOURCE, Vec2f());
        // The box below reads one texel to each side, which is exactly the step declared here.
        in.declare_radius("mask", step);
        // Everything is captured by value because the row function runs after prepare has
        // returned; references to step, tint or the channels would dangle.
        return [=](eng::ShaderRow& row) {
            // Three separate buffers are needed: sum has to survive while tmp is overwritten by
            // each of the nine samples, and grain is added at the end.
            float* sum = row.buffer(0);
            float* tmp = row.buffer(1);
            float* grain = row.buffer(2);
            const int n = row.count();
            // The samples are accumulated, so the buffer is cleared first instead of relying on
            // what it holds.
            for (int i = 0; i < n; ++i) sum[i] = 0.0f;
            for (int j = -1; j <= 1; ++j) {
                for (int k = -1; k <= 1; ++k) {
                    row.sample(mask, tmp, Vec2f(k * step.x, j * step.y));
                    for (int i = 0; i < n; ++i) sum[i] += tmp[i];
                }
            }
            row.sample(noise, grain, Vec2f(), Vec2f(2, 2));
            for (int c = 0; c < 3; ++c) {
                // Dividing by nine turns the sum into a mean. With source 180, mask 100, tint 0.5
                // and noise 30 a byte comes to 180 * 100/255 * 0.5 + 3, about 38. Only the red
                // part of the tint is used, and it scales all three colour channels.
                for (int i = 0; i < n; ++i) row.out(c)[i] = row.texel(c)[i] * sum[i] / 9.0f * float(tint.r) + grain[i] * 0.1f;
            }
            for (int i = 0; i < n; ++i) row.out(3)[i] = row.texel(3)[i];
        };
    };
    ShaderRegistry::register_shader("tests/rows_box", program);
}

// L8 takes one byte per pixel. The width is widened before the multiplication so that the product
// is computed in size_t.
Texture grey(int w, int h, uint8_t value) {
    return Texture::from_bytes(w, h, eng::PixelFormat::L8, std::vector<uint8_t>(static_cast<size_t>(w) * h, value));
}

// The square is painted into a copy, so the picture the texture still holds stays as it was and
// the change arrives only through set_image. The right and bottom edges are exclusive: edges 10,
// 10, 14, 13 cover 4x3 pixels.
std::shared_ptr<Image> with_square(const Texture& t, const PixelRect& r, uint8_t value) {
    auto img = std::make_shared<Image>(*t.image());
    for (int y = r.y; y < r.bottom(); ++y) {
        for (int x = r.x; x < r.right(); ++x) img->set_pixel(x, y, eng::Rgba8{value, value, value, 255});
    }
    return img;
}

TEST(MaterialEvaluator, OnlyWhatChangedIsShadedAgain) {
    register_box_shader();
    struct Case {
        const char* what;
        // The change acts on the caller's handles. The material holds the same textures, so a new
        // picture set here reaches it without another set_texture.
        std::function<void(Material&, Texture& source, Texture& mask, Texture& noise)> change;
        size_t evaluations;  // 0, or 1
        bool region;
        int64_t pixels;  // shaded by the change
    };
    const int64_t ALL = 40 * 30;
    const Case cases[] = {
        {"nothing", [](Material&, Texture&, Texture&, Texture&) {}, 0, false, 0},
        {"the same uniform value again", [](Material& m, Texture&, Texture&, Texture&) { m.set_color("tint", Color(0.5, 1, 1)); },
         0, false, 0},
        {"a mask square", [](Material&, Texture&, Texture& mask, Texture&) {
             // The 4x3 square grows by 2 on each side to 8x7, so 56 pixels are shaded.
             mask.set_image(with_square(mask, PixelRect::from_edges(10, 10, 14, 13), 255), PixelRect::from_edges(10, 10, 14, 13));
         },
         1, true, (4 + 4) * (3 + 4)},  // a texel of radius and one of bilinear reach each side, less the exact edge, plus margins
        {"a mask square at the corner", [](Material&, Texture&, Texture& mask, Texture&) {
             // At the corner the growth is cut off at the left and top, so 2x2 becomes 4x4 and not
             // 6x6.
             mask.set_image(with_square(mask, PixelRect::from_edges(0, 0, 2, 2), 255), PixelRect::from_edges(0, 0, 2, 2));
         },
         1, true, 4 * 4},  // clamped reads past the edge need no more
        {"a mask picture with the same pixels", [](Material&, Texture&, Texture& mask, Texture&) {
             // An empty rectangle states that nothing differs, so the earlier result stands.
             mask.set_image(mask.image(), PixelRect{});
         },
         0, false, 0},
        {"a mask picture that says nothing of where", [](Material&, Texture&, Texture& mask, Texture&) {
             // Only one pixel differs, but without a rectangle the whole picture counts as
             // changed.
             mask.set_image(with_square(mask, PixelRect::from_edges(20, 20, 21, 21), 0));
         },
         1, false, ALL},
        {"a source square", [](Material&, Texture& source, Texture&, Texture&) {
             // With a radius of zero only the margin of one pixel is left, which turns the single
             // pixel into 3x3.
             source.set_image(with_square(source, PixelRect::from_edges(30, 5, 31, 6), 9), PixelRect::from_edges(30, 5, 31, 6));
         },
         1, true, 3 * 3},
        {"an input with no declared radius", [](Material&, Texture&, Texture&, Texture& noise) {
             // One noise texel could affect any output pixel as far as the evaluator can tell, so
             // it has to shade everything.
             noise.set_image(with_square(noise, PixelRect::from_edges(1, 1, 2, 2), 255), PixelRect::from_edges(1, 1, 2, 2));
         },
         1, false, ALL},
        {"a uniform", [](Material& m, Texture&, Texture&, Texture&) { m.set_color("tint", Color(0.8, 1, 1)); }, 1, false, ALL},
        {"a new mask texture", [](Material& m, Texture&, Texture&, Texture&) { m.set_texture("mask", grey(40, 30, 200)); },
         1, false, ALL},
    };
    // Every case builds its own textures, material and evaluator, so the counters start from zero
    // and the cases do not depend on their order.
    for (const Case& c : cases) {
        Texture source = Texture::from_bytes(40, 30, eng::PixelFormat::L8, std::vector<uint8_t>(1200, 180));
        Texture mask = grey(40, 30, 100);
        Texture noise = grey(8, 8, 30);
        auto m = std::make_shared<Material>("tests/rows_box");
        m->set_texture("mask", mask);
        m->set_texture("noise", noise);
        m->set_color("tint", Color(0.5, 1, 1));
        MaterialEvaluator ev;
        const Texture first = ev.shade(m, source);
        const int64_t version = first.version();
        c.change(*m, source, mask, noise);
        const Texture second = ev.shade(m, source);
        // The handle stays the same even after a whole evaluation, so whoever drew the first
        // result sees the new picture through it.
        EXPECT_EQ(second, first) << c.what;
        // The 1 is the first shade, before the change.
        EXPECT_EQ(ev.evaluations(), 1 + c.evaluations) << c.what;
        EXPECT_EQ(ev.region_evaluations(), c.region ? 1u : 0u) << c.what;
        EXPECT_EQ(ev.shaded_pixels(), ALL + c.pixels) << c.what;
        // The version rises exactly when something was shaded; a rise without new pixels would
        // make users of the result redo work for nothing.
        EXPECT_EQ(second.version() > version, c.evaluations > 0) << c.what;
        // Whatever was shaded again, the picture is the one a whole evaluation gives.
        MaterialEvaluator whole;
        EXPECT_TRUE(same_bytes(*second.image(), *whole.evaluate(*m, source))) << c.what;
    }
    ShaderRegistry::unregister_shader("tests/rows_box");
}

// Views make a new material for every binding; one over the same shader, uniforms and pictures gets the
// picture already made, even after the first material is gone, and each keeps its own handle.
TEST(MaterialEvaluator, ANewMaterialOverTheSameInputsSharesThePicture) {
    register_box_shader();
    const Texture source = grey(16, 12, 120);
    const Texture mask = grey(16, 12, 255);
    auto make = [&](double tint) {
        auto m = std::make_shared<Material>("tests/rows_box");
        m->set_texture("mask", mask);
        m->set_color("tint", Color(tint, 1, 1));
        return m;
    };
    MaterialEvaluator ev;
    auto first = make(0.5);
    const Texture a = ev.shade(first, source);
    auto second = make(0.5);
    const Texture b = ev.shade(second, source);
    EXPECT_EQ(ev.evaluations(), 1u);
    EXPECT_EQ(ev.reuses(), 1u);
    EXPECT_NE(a, b);
    // This compares the image pointers, so it asks for one shared picture and not merely for equal
    // pixels.
    EXPECT_EQ(a.image(), b.image());

    // The picture is shared at this point, so the new result has to go into another image; writing
    // in place would also change what the second material shows.
    first->set_color("tint", Color(0.9, 1, 1));  // the first changes; the second keeps its picture
    EXPECT_NE(ev.shade(first, source).image(), b.image());
    EXPECT_EQ(ev.shade(second, source).image(), b.image());
    EXPECT_EQ(ev.shade(make(0.7), source).image() == b.image(), false);  // other uniforms: shaded anew
    // The three evaluations are for the tints 0.5, 0.9 and 0.7.
    EXPECT_EQ(ev.evaluations(), 3u);

    // Holding the picture keeps its address in use, so the equal pointer found below cannot be a
    // new image that happened to land in the same place.
    const auto picture = b.image();
    second.reset();
    first.reset();
    EXPECT_EQ(ev.shade(make(0.5), source).image(), picture);
    EXPECT_EQ(ev.reuses(), 2u);
    ShaderRegistry::unregister_shader("tests/rows_box");
}

TEST(MaterialEvaluator, ACanvasShadesAMaterialAtTheSizeItDrawsIt) {
    register_box_shader();
    auto m = std::make_shared<Material>("tests/rows_box");
    m->set_texture("mask", grey(64, 48, 255));
    const Texture source = grey(64, 48, 200);
    // The canvas works on a raw pointer, so the surface is declared first and destroyed last.
    auto surface = eng::SurfaceConversion::make_surface(100, 100);
    eng::CairoCanvas canvas(surface.get());
    // The canvas shades through the shared evaluator, whose counters may hold work from other
    // tests, so it is cleared before the count and again afterwards.
    MaterialEvaluator::shared().clear();
    canvas.draw_texture_rect(source, eng::Rect2f(10, 10, 20, 15), Color(1, 1, 1, 1), m);
    // 20 of 64 is 5/16 of the texture: 20x15 texels shaded, then drawn.
    EXPECT_EQ(MaterialEvaluator::shared().shaded_pixels(), 20 * 15);
    // The rectangle spans 10 to 30 across and 10 to 25 down, so this pixel lies near its centre,
    // away from blended edges.
    const auto pixel = eng::SurfaceConversion::to_image(surface.get()).get_pixel(20, 17);
    // A white mask and the default tint leave the source's 200 as it is, and the unset noise adds
    // next to nothing.
    EXPECT_NEAR(pixel.r, 200, 2);
    canvas.pop_all();
    MaterialEvaluator::shared().clear();
    ShaderRegistry::unregister_shader("tests/rows_box");
}

TEST(WorkerPool, RunsEveryPartOnceAndRethrowsAfterTheJoin) {
    eng::WorkerPool pool(4);
    EXPECT_EQ(pool.thread_count(), 4);
    // Many short runs on one pool also exercise the hand-over between runs. 37 parts do not divide
    // evenly among 4 threads.
    for (int round = 0; round < 20; ++round) {
        std::vector<int> hits(37, 0);
        std::vector<int> seen_worker(37, -1);
        pool.run(37, [&](int index, int worker) {
            // Plain ints are enough: each part writes only its own element, and the vectors are
            // read after run() has returned.
            ++hits[index];
            seen_worker[index] = worker;
        });
        for (int i = 0; i < 37; ++i) {
            ASSERT_EQ(hits[i], 1);
            ASSERT_GE(seen_worker[i], 0);
            // The worker number stays below the thread count, so a part can use it to index
            // storage kept per thread.
            ASSERT_LT(seen_worker[i], 4);
        }
    }
    EXPECT_THROW(pool.run(9, [](int index, int) {
        if (index == 4) throw std::runtime_error("part failed");
    }),
                 std::runtime_error);
    // All parts add to this one counter, possibly at the same time, so unlike the vectors above it
    // has to be atomic.
    std::atomic<int> after{0};
    pool.run(3, [&](int, int) { ++after; });  // still usable after a failed run
    EXPECT_EQ(after, 3);
}

}  // namespace
