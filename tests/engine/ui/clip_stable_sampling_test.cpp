// A picture redrawn in part, under one damage rectangle, comes out inside it byte for byte as the whole
// draw makes it: scaled up and down, moved by fractions of a pixel, faded, flipped, under a clip and a
// nested transform, with the filters the canvas offers.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "engine/core/image.h"
#include "engine/ui/cairo_canvas.h"
#include "engine/ui/clip_stable_sampling.h"
#include "engine/ui/surface_conversion.h"
#include "engine/ui/texture.h"

namespace {

using eng::CairoCanvas;
using eng::Color;
using eng::PixelRect;
using eng::Rect2f;
using eng::Transform2D;
using eng::Vec2f;

// Size of both surfaces; the damage rectangles are drawn from, and cut to, this area.
constexpr int W = 480;
constexpr int H = 320;

// Random colours with a fixed alpha pattern. The generator is taken by reference, so each picture
// advances the sequence that the caller's later choices come from.
eng::Texture noise_picture(std::mt19937& rng, int w, int h) {
    auto img = std::make_shared<eng::Image>(w, h, eng::PixelFormat::RGBA8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The transparent case is tested first: (0, 0) satisfies both conditions and gets 0,
            // (5, 0) gets 120 and (1, 0) gets 255. Neighbouring texels thus often differ sharply
            // in alpha, and a filter that weighs them differently shows in the bytes.
            const uint8_t a = (x + 2 * y) % 7 == 0 ? 0 : ((x * 3 + y) % 5 == 0 ? 120 : 255);
            img->set_pixel(x, y, eng::Rgba8{uint8_t(rng() % 256), uint8_t(rng() % 256), uint8_t(rng() % 256), a});
        }
    return eng::Texture::create(img);
}

struct Draw {
    eng::Texture texture;
    Rect2f rect;
    Transform2D outer;  // pushed around the draw
    Rect2f clip;        // pushed inside `outer` (empty: none)
    double alpha = 1.0;
    eng::TextureFilter filter = eng::TextureFilter::LINEAR;
};

// Both the whole and the damaged draw go through here, so the damage rectangle is the only
// difference between them. The clip is pushed after `outer` and so is given in its coordinates;
// pop_all() undoes the pushes whether or not there was a clip.
void paint(CairoCanvas& canvas, const Draw& d) {
    canvas.push_transform(d.outer);
    if (d.clip.size.x > 0) canvas.push_clip(d.clip);
    canvas.draw_texture_rect(d.texture, d.rect, Color(1, 1, 1, d.alpha), nullptr, d.filter);
    canvas.pop_all();
}

// Compares only the bytes of `r`, at 4 bytes a pixel, and names the first row that differs. The
// stride of `a` serves both surfaces, so they must have the same size and format; `r` must lie
// inside them, and both must be flushed before their memory is read.
bool same_inside(cairo_surface_t* a, cairo_surface_t* b, const PixelRect& r, std::string& where) {
    const int stride = cairo_image_surface_get_stride(a);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    for (int y = r.y; y < r.bottom(); ++y) {
        const size_t at = static_cast<size_t>(y) * stride + static_cast<size_t>(r.x) * 4;
        if (std::memcmp(pa + at, pb + at, static_cast<size_t>(r.width) * 4) != 0) {
            where = "row " + std::to_string(y);
            return false;
        }
    }
    return true;
}

TEST(ClipStableSampling, APictureRedrawnUnderADamageRectangleMatchesTheWholeDraw) {
    std::mt19937 rng(55);
    // Draws from the one seeded generator, so adding or removing a call changes the pictures and
    // rectangles that follow.
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    eng::SurfaceRef whole = eng::SurfaceConversion::make_surface(W, H);
    eng::SurfaceRef part = eng::SurfaceConversion::make_surface(W, H);
    const Color ground(0.2, 0.45, 0.3, 0.9);
    struct Kind {
        const char* name;
        double scale_lo, scale_hi;
        bool flip, turned_outer, clip;
        double alpha;
        eng::TextureFilter filter;
    };
    // For "all but unit" the longest side is 167 px, and 167 * 0.003 is about 0.5, so the size
    // changes by half a pixel at the most.
    const Kind kinds[] = {
        {"upscaled", 1.2, 4.0, false, false, false, 1.0, eng::TextureFilter::LINEAR},
        {"downscaled", 0.3, 0.95, false, false, false, 1.0, eng::TextureFilter::LINEAR},
        {"all but unit", 0.997, 1.003, false, false, false, 1.0, eng::TextureFilter::LINEAR},
        {"faded", 0.5, 3.0, false, false, false, 0.6, eng::TextureFilter::LINEAR},
        {"under a clip", 0.5, 3.0, false, false, true, 1.0, eng::TextureFilter::LINEAR},
        {"scaled outer transform", 0.5, 3.0, false, true, true, 0.8, eng::TextureFilter::LINEAR},
        {"flipped", 0.5, 3.0, true, false, false, 1.0, eng::TextureFilter::LINEAR},
        {"nearest", 0.4, 3.0, false, false, false, 1.0, eng::TextureFilter::NEAREST},
    };
    for (const Kind& kind : kinds) {
        for (int picture = 0; picture < 6; ++picture) {
            Draw d;
            const int tw = 8 + static_cast<int>(rng() % 160), th = 8 + static_cast<int>(rng() % 120);
            d.texture = noise_picture(rng, tw, th);
            const double sx = real(kind.scale_lo, kind.scale_hi), sy = real(kind.scale_lo, kind.scale_hi);
            d.rect = Rect2f(static_cast<float>(real(-40, W - 60)), static_cast<float>(real(-30, H - 40)),
                            static_cast<float>(tw * sx), static_cast<float>(th * sy));
            // Moves the origin to the right edge and negates the width: x 100 with width 50
            // becomes x 150 with width -50, covering the same columns mirrored.
            if (kind.flip) d.rect = Rect2f(d.rect.position + Vec2f(d.rect.size.x, 0), Vec2f(-d.rect.size.x, d.rect.size.y));
            d.outer = Transform2D::translation(Vec2f(static_cast<float>(real(-3, 3)), static_cast<float>(real(-3, 3))));
            if (kind.turned_outer) {
                const float k = static_cast<float>(real(0.6, 1.7));
                // One factor for both axes and no rotation, so the clip stays an upright rectangle
                // on the surface.
                d.outer = d.outer * Transform2D::scaling(Vec2f(k, k)) *
                          Transform2D::translation(Vec2f(static_cast<float>(real(0, 9)), static_cast<float>(real(0, 9))));
            }
            // Covers 20% to 90% of the picture: x 50 with width 100 gives a clip from 70 to 140.
            // No kind combines it with a flip, whose negative width paint() would take as no clip.
            if (kind.clip) d.clip = Rect2f(d.rect.position + d.rect.size * 0.2f, d.rect.size * 0.7f);
            d.alpha = kind.alpha;
            d.filter = kind.filter;
            {
                // The reference is drawn once for each picture, without damage, and the twelve
                // partial draws below are compared with it.
                CairoCanvas canvas(whole.get());
                canvas.clear(ground);
                paint(canvas, d);
            }
            cairo_surface_flush(whole.get());
            for (int k = 0; k < 12; ++k) {
                const int x = static_cast<int>(rng() % W), y = static_cast<int>(rng() % H);
                // The start lies on the surface and each side is at least 1, so the cut rectangle
                // is never empty: x 470 with width 140 keeps 10 columns.
                const PixelRect damage = PixelRect{x, y, 1 + static_cast<int>(rng() % 140), 1 + static_cast<int>(rng() % 100)}
                                             .intersected(PixelRect::of_size(W, H));
                CairoCanvas canvas(part.get());
                // Clearing before the damage begins covers the whole surface, so nothing from the
                // previous round remains under this one.
                canvas.clear(ground);
                canvas.begin_damage(damage);
                paint(canvas, d);
                canvas.end_damage();
                cairo_surface_flush(part.get());
                std::string where;
                SCOPED_TRACE(::testing::Message() << kind.name << " picture " << picture << " damage " << damage.x << ","
                                                  << damage.y << " " << damage.width << "x" << damage.height);
                // Equal bytes alone are not enough: the canvas must also claim the match, since a
                // draw it counts as unmatched would ask for a whole frame.
                EXPECT_EQ(canvas.unmatched_draws(), 0);
                EXPECT_TRUE(same_inside(whole.get(), part.get(), damage, where)) << where;
            }
        }
    }
}

// A turned clip leaves the whole draw's area unknown: the draw is counted as unmatched, so the renderer
// can draw the frame whole instead.
TEST(ClipStableSampling, AScaledPictureUnderATurnedClipIsReportedUnmatched) {
    std::mt19937 rng(7);
    eng::SurfaceRef surface = eng::SurfaceConversion::make_surface(W, H);
    CairoCanvas canvas(surface.get());
    canvas.begin_damage(PixelRect{100, 100, 30, 30});
    canvas.push_transform(Transform2D::rotation(0.3f));
    canvas.push_clip(Rect2f(0, 0, 400, 300));
    // Cancels the first rotation for the picture, which is upright again up to rounding, while the
    // clip pushed in between stays turned.
    canvas.push_transform(Transform2D::rotation(-0.3f));
    // Scaled by 2.75 and 2.25, and its rectangle spans the whole damage area from 100 to 130 on
    // both axes.
    canvas.draw_texture_rect(noise_picture(rng, 40, 40), Rect2f(80.3f, 70.6f, 110.0f, 90.0f), Color(1, 1, 1, 1));
    canvas.pop_all();
    canvas.end_damage();
    EXPECT_EQ(canvas.unmatched_draws(), 1);
}

}  // namespace
