/*
 * Applies the game's colouring rules to the baked pictures on the CPU, so they can be looked at as
 * finished materials. Sprites, bases, cracks and shells each have a function that reads one
 * picture and returns an RGBA8 picture of the same size; the opened stone then puts a base, a
 * layer and a shell together. Base and layer are painted there as given, so any colouring must
 * come first, while the shell is tinted inside. The maths runs on doubles in 0..1 with straight
 * alpha, and values are clamped only when written back as bytes.
 */
#include "stone_art_preview.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "art_noise.h"
#include "cairo_surface.h"
#include "engine/core/numbers.h"

namespace art {

namespace {

using N = ArtNoise;

// Measured in pixels of a 512x384 shell; inner_alpha turns it into UV, so the rim keeps its share
// of a picture of another size.
constexpr double RIM_PX = 9.0;

double channel(uint8_t v) { return static_cast<double>(v) / 255.0; }
uint8_t byte(double v) { return static_cast<uint8_t>(std::lround(eng::clampf(v, 0.0, 1.0) * 255.0)); }

// Reads the first row of the ramp, blending neighbouring texels: with 256 texels, t = 0.5 lands at
// 127.5, halfway between texels 127 and 128. At t = 1 both indices are the last texel. Without a
// ramp the tone itself is returned as grey.
eng::Color ramp_at(const eng::Image& ramp, double t) {
    if (ramp.empty()) return eng::Color(t, t, t);
    const double x = eng::clampf(t, 0.0, 1.0) * static_cast<double>(ramp.width() - 1);
    const int64_t x0 = static_cast<int64_t>(std::floor(x));
    const int64_t x1 = std::min<int64_t>(x0 + 1, ramp.width() - 1);
    const eng::Rgba8 a = ramp.get_pixel(x0, 0);
    const eng::Rgba8 b = ramp.get_pixel(x1, 0);
    const double f = x - static_cast<double>(x0);
    return eng::Color(eng::lerp(channel(a.r), channel(b.r), f), eng::lerp(channel(a.g), channel(b.g), f),
                      eng::lerp(channel(a.b), channel(b.b), f));
}

// Shell alpha at a UV point; 0 outside the picture (as the shell function reads it).
double shell_alpha(const eng::Image& shell, double u, double v) {
    if (u < 0.0 || v < 0.0 || u > 1.0 || v > 1.0) return 0.0;
    // A coordinate of exactly 1 passes the test above and would give an index equal to the width,
    // hence the clamp.
    const int64_t x = eng::clampi(static_cast<int64_t>(u * shell.width()), 0, shell.width() - 1);
    const int64_t y = eng::clampi(static_cast<int64_t>(v * shell.height()), 0, shell.height() - 1);
    return channel(shell.get_pixel(x, y).a);
}

}  // namespace

eng::Image StoneArtPreview::remap(const eng::Image& sprite, const RemapInputs& in) {
    eng::Image out(sprite.width(), sprite.height(), eng::PixelFormat::RGBA8);
    for (int64_t y = 0; y < sprite.height(); ++y) {
        for (int64_t x = 0; x < sprite.width(); ++x) {
            const eng::Rgba8 p = sprite.get_pixel(x, y);
            const double a = channel(p.a);
            const double t = channel(p.r);
            if (a < in.edge_threshold) {
                out.set_pixel(x, y, eng::Rgba8{0, 0, 0, 0});
                continue;
            }
            // The smoothstep is 0 at the threshold itself, so the cut above leaves no visible
            // step. With a threshold of 0.1, the fade is complete at a = 0.22.
            const double alpha = in.max_alpha * std::pow(a, in.density_power) *
                                 N::smoothstep(in.edge_threshold, in.edge_threshold + 0.12, a);
            const eng::Color ramp = ramp_at(in.ramp, t);
            const double luma = 0.299 * ramp.r + 0.587 * ramp.g + 0.114 * ramp.b;
            const double light = in.tone_scale * (0.5 + 0.6 * t);
            const double sheen = in.jade_light * N::smoothstep(0.82, 1.0, t);
            // Tint and light are applied before the sheen, so highlights go toward pure white and
            // not toward the tint. A saturation_mix of 0 leaves only the ramp's luma.
            auto ch = [&](double c, double tint) {
                const double v = eng::lerp(luma, c, in.saturation_mix) * tint * light;
                return eng::lerp(v, 1.0, sheen);
            };
            out.set_pixel(x, y, eng::Rgba8{byte(ch(ramp.r, in.tint.r)), byte(ch(ramp.g, in.tint.g)),
                                           byte(ch(ramp.b, in.tint.b)), byte(alpha)});
        }
    }
    return out;
}

eng::Image StoneArtPreview::base_neutral(const eng::Image& base, const eng::Color& tier_tint, double low_density_floor) {
    eng::Image out(base.width(), base.height(), eng::PixelFormat::RGBA8);
    for (int64_t y = 0; y < base.height(); ++y) {
        for (int64_t x = 0; x < base.width(); ++x) {
            const double d = channel(base.get_pixel(x, y).r);
            // The floor keeps thin parts of the slab from going black: with a floor of 0.4, d = 0
            // gives 0.4 and d = 0.5 gives 0.7.
            const double k = low_density_floor + (1.0 - low_density_floor) * d;
            const double white = 0.35 * N::smoothstep(0.85, 1.0, d);
            out.set_pixel(x, y, eng::Rgba8{byte(eng::lerp(tier_tint.r * k, 1.0, white)),
                                           byte(eng::lerp(tier_tint.g * k, 1.0, white)),
                                           byte(eng::lerp(tier_tint.b * k, 1.0, white)), 255});
        }
    }
    return out;
}

eng::Image StoneArtPreview::crack_ink(const eng::Image& sprite, const CrackInputs& in) {
    const int64_t w = sprite.width();
    const int64_t h = sprite.height();
    // Ink strength is opacity times darkness, so the white halo texels count as no ink and are not
    // widened with the stroke.
    std::vector<double> ink(static_cast<size_t>(w * h));
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            const eng::Rgba8 p = sprite.get_pixel(x, y);
            ink[static_cast<size_t>(y * w + x)] = channel(p.a) * (1.0 - channel(p.r));
        }
    }
    // The limit of 8 caps the search at 17x17 texels per pixel, as the cost grows with the square
    // of the radius. The stroke is held within the soft radius so that the reach covers both.
    const double soft = eng::clampf(in.soft_radius_px, 0.0, 8.0);
    const double stroke = eng::clampf(in.stroke_radius_px, 0.0, soft);
    const int64_t reach = static_cast<int64_t>(std::ceil(soft));
    eng::Image out(w, h, eng::PixelFormat::RGBA8);
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            double core = 0.0;
            double fringe = 0.0;
            for (int64_t dy = -reach; dy <= reach; ++dy) {
                for (int64_t dx = -reach; dx <= reach; ++dx) {
                    const int64_t sx = x + dx;
                    const int64_t sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    const double d = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
                    const double k = ink[static_cast<size_t>(sy * w + sx)];
                    // Taking the maximum, not a sum, keeps dense or crossing strokes from growing
                    // darker than their darkest texel. The edges run from high to low: with a
                    // stroke of 1.7, ink counts fully up to a distance of 1.2 and not at all from
                    // 2.2.
                    core = std::max(core, k * N::smoothstep(stroke + 0.5, stroke - 0.5, d));
                    fringe = std::max(fringe, k * eng::clampf(1.0 - d / std::max(0.5, soft + 0.5), 0.0, 1.0));
                }
            }
            const eng::Rgba8 p = sprite.get_pixel(x, y);
            const double halo = channel(p.a) * channel(p.r);
            const double cover = std::max({core, 0.5 * fringe, 0.8 * halo});
            // Cover is at least as large as core, so this share stays in 0..1. With core 0.2,
            // fringe 0.8 and no halo, cover is 0.4 and the colour is half ink, half edge.
            const double inkness = cover > 0.0 ? core / cover : 0.0;
            auto ch = [&](double i, double e) { return eng::lerp(e, i, inkness); };
            out.set_pixel(x, y, eng::Rgba8{byte(ch(in.ink.r, in.edge.r)), byte(ch(in.ink.g, in.edge.g)),
                                           byte(ch(in.ink.b, in.edge.b)), byte(in.opacity * cover)});
        }
    }
    return out;
}

// Shrinks the shell inward by taking the lowest alpha among the point and eight neighbours one rim
// width away. The result is near 1 in the body and falls to 0 in the rim. Samples beyond the
// picture count as 0, so a shell touching the border gets a rim there too.
double StoneArtPreview::inner_alpha(const eng::Image& shell, int64_t x, int64_t y) {
    const double u = (static_cast<double>(x) + 0.5) / static_cast<double>(shell.width());
    const double v = (static_cast<double>(y) + 0.5) / static_cast<double>(shell.height());
    const double rx = RIM_PX / 512.0;
    const double ry = RIM_PX / 384.0;
    double e = 1.0;
    const double offsets[9][2] = {{0, 0}, {rx, 0}, {-rx, 0}, {0, ry}, {0, -ry}, {rx, ry}, {-rx, -ry}, {rx, -ry}, {-rx, ry}};
    for (const auto& o : offsets) e = std::min(e, shell_alpha(shell, u + o[0], v + o[1]));
    return N::smoothstep(0.28, 0.72, e);
}

eng::Image StoneArtPreview::shell(const eng::Image& shell, const eng::Color& outer_tint) {
    eng::Image out(shell.width(), shell.height(), eng::PixelFormat::RGBA8);
    for (int64_t y = 0; y < shell.height(); ++y) {
        for (int64_t x = 0; x < shell.width(); ++x) {
            const eng::Rgba8 p = shell.get_pixel(x, y);
            const double a = channel(p.a);
            const double outer = N::smoothstep(0.06, 0.42, a);
            // Outer is 1 in both rim and body, inner in the body alone, so the difference leaves
            // just the rim.
            const double band = eng::clampf(outer - inner_alpha(shell, x, y), 0.0, 1.0);
            const double u = (static_cast<double>(x) + 0.5) / static_cast<double>(shell.width());
            const double v = (static_cast<double>(y) + 0.5) / static_cast<double>(shell.height());
            // Brightest at the top left (0.82), falling to 0 at the bottom right, mostly with
            // height.
            const double light = eng::clampf((1.0 - v) * 0.68 + (1.0 - u) * 0.14, 0.0, 1.0);
            auto ch = [&](double tint, double mixc) {
                double c = eng::lerp(channel(p.r) * tint, mixc, 0.18);
                return eng::lerp(c, c * (0.92 + light * 0.18), band * 0.55);
            };
            // Multiplying by outer tightens the soft contour: an alpha of 0.24 gives outer 0.5 and
            // is stored as 0.12.
            out.set_pixel(x, y, eng::Rgba8{byte(ch(outer_tint.r, 0.68)), byte(ch(outer_tint.g, 0.64)),
                                           byte(ch(outer_tint.b, 0.56)), byte(a * outer)});
        }
    }
    return out;
}

eng::Image StoneArtPreview::opened_stone(const eng::Image& base, const eng::Image& layer, double layer_side_px,
                                         const eng::Image& shell_picture, const eng::Color& outer_tint) {
    const int64_t w = 512;
    const int64_t h = 384;
    CairoSurface field(w, h, CairoSurface::Kind::ARGB32);
    cairo_t* cr = field.cr();
    {
        CairoSurface src(base);
        // The larger ratio makes the base cover the whole field with 15 percent to spare: a
        // 512x512 base is scaled by 1.15, set by the width.
        const double s = std::max(w * 1.15 / base.width(), h * 1.15 / base.height());
        cairo_save(cr);
        cairo_translate(cr, w * 0.5, h * 0.5);
        cairo_scale(cr, s, s);
        cairo_set_source_surface(cr, src.surface(), -base.width() * 0.5, -base.height() * 0.5);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    {
        CairoSurface src(layer);
        // The shorter side of the layer becomes layer_side_px, and its proportions are kept.
        const double s = layer_side_px / static_cast<double>(std::min(layer.width(), layer.height()));
        cairo_save(cr);
        cairo_translate(cr, w * 0.5, h * 0.5);
        cairo_scale(cr, s, s);
        cairo_set_source_surface(cr, src.surface(), -layer.width() * 0.5, -layer.height() * 0.5);
        // The filter belongs to the source pattern, so it has to be set after the source and
        // before the paint.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    eng::Image jade = field.to_rgba();
    const eng::Image rind = shell(shell_picture, outer_tint);
    eng::Image out(w, h, eng::PixelFormat::RGBA8);
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            // Integer scaling picks the nearest shell texel and stays below the width, as x is
            // below w.
            const int64_t sx = x * shell_picture.width() / w;
            const int64_t sy = y * shell_picture.height() / h;
            const double inner = inner_alpha(shell_picture, sx, sy);
            const eng::Rgba8 j = jade.get_pixel(x, y);
            const eng::Rgba8 r = rind.get_pixel(sx, sy);
            // The opened stone: jade inside the rim, the rind's rim band over it.
            const double ja = channel(j.a) * inner;
            const double ra = channel(r.a) * (1.0 - inner);
            const double a = ra + ja * (1.0 - ra);
            auto ch = [&](uint8_t rc, uint8_t jc) {
                // Source-over weights colours by alpha, so dividing by the total brings back
                // straight alpha. Where nothing covers the pixel, the colour is black and the
                // division is skipped.
                return a > 0.0 ? (channel(rc) * ra + channel(jc) * ja * (1.0 - ra)) / a : 0.0;
            };
            out.set_pixel(x, y, eng::Rgba8{byte(ch(r.r, j.r)), byte(ch(r.g, j.g)), byte(ch(r.b, j.b)), byte(a)});
        }
    }
    return out;
}

}  // namespace art
