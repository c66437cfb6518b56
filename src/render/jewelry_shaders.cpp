/*
 * Builds the row functions that clip, colour and outline a jewelry picture. Each program's prepare
 * step reads the material once, holds every number to a range and stores the result in a block
 * that the returned row function shares, so shading a row reads only finished values. The outline
 * goes furthest: its radii become lists of UV offsets in prepare, and shading then samples the
 * silhouette at those offsets and stacks shadow, rim, piece and inner line. Registration adds the
 * programs to the shader registry under their ids.
 */
#include "render/jewelry_shaders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/numbers.h"
#include "engine/ui/channel_plane.h"
#include "engine/ui/material.h"
#include "engine/ui/shader_inputs.h"
#include "engine/ui/shader_row.h"
#include "engine/ui/texture_sampler.h"

namespace lm {

namespace {

using eng::ChannelPlane;
using eng::TextureWrap;
using eng::Vec2f;

inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
// A finite value held to lo..hi; anything else gives the fallback.
inline float bounded(double v, float lo, float hi, float fallback) {
    // Infinities take the fallback as well, not the nearer limit.
    if (!std::isfinite(v)) return fallback;
    return static_cast<float>(v < lo ? lo : (v > hi ? hi : v));
}
// Eased step from 0 at a to 1 at b, flat at both ends; a and b must differ. With 0.85 and 1, an x
// of 0.925 gives t = 0.5 and a result of 0.5.
inline float smooth(float a, float b, float x) {
    const float t = clamp01((x - a) / (b - a));
    return t * t * (3.0f - 2.0f * t);
}

struct Rgba {
    float c[4] = {0, 0, 0, 0};
};
// Holds each channel to 0..1; a channel that is not finite becomes 0, so a broken alpha turns the
// colour transparent.
Rgba clamped(const eng::Color& colour) {
    Rgba out;
    const double channels[4] = {colour.r, colour.g, colour.b, colour.a};
    for (int i = 0; i < 4; ++i) out.c[i] = bounded(channels[i], 0.0f, 1.0f, 0.0f);
    return out;
}

// Straight-alpha "over": top (colour, alpha) onto the running (colour, alpha).
inline void over(float* rgb, float& alpha, const float* top, float top_alpha) {
    // Half-opaque over half-opaque gives 0.5 + 0.5 × 0.5 = 0.75.
    const float out_alpha = top_alpha + alpha * (1.0f - top_alpha);
    // Keeps the division below away from zero. The colour left in rgb does no harm, since the next
    // layer weights it by an alpha of 0.
    if (out_alpha <= 1e-6f) {
        alpha = 0.0f;
        return;
    }
    for (int c = 0; c < 3; ++c) rgb[c] = (top[c] * top_alpha + rgb[c] * alpha * (1.0f - top_alpha)) / out_alpha;
    alpha = out_alpha;
}

// ---------------------------------------------------------------------------------------------------------
// Body clip

struct MaskClip {
    eng::TextureChannel mask;
    bool has_mask = false;
    Vec2f low{0, 0};   // the product's own rectangle in the canvas, UV
    Vec2f high{1, 1};
};

void shade_mask_clip(const MaskClip& b, eng::ShaderRow& row) {
    const int n = row.count();
    float* mask = row.buffer(0);
    if (b.has_mask) {
        row.sample(b.mask, mask);
    } else {
        // Without a mask every pixel counts as fully covered, and only the rectangle cuts.
        std::fill(mask, mask + n, 1.0f);
    }
    const float v = row.v();
    // A row has a single v, so the vertical test is made once and only u is tested per pixel.
    const bool row_inside = v >= b.low.y && v <= b.high.y;
    const float* u = row.u();
    for (int i = 0; i < n; ++i) {
        const bool inside = row_inside && u[i] >= b.low.x && u[i] <= b.high.x;
        for (int c = 0; c < 3; ++c) row.out(c)[i] = row.texel(c)[i];
        row.out(3)[i] = inside ? row.texel(3)[i] * clamp01(mask[i]) : 0.0f;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Base remap

constexpr int LUT_SIZE = 256;

// Values of one remap material. The gradient is read into a table up front, so that shading
// interpolates between entries and never samples a texture for it.
struct RemapBase {
    float strength = 1.2f;
    float tint_mix = 0.0f;
    Rgba tint;
    bool has_gradient = false;
    std::array<std::array<float, 3>, LUT_SIZE> gradient{};
};

void shade_remap_base(const RemapBase& b, eng::ShaderRow& row) {
    const int n = row.count();
    const float* d = row.texel(0);
    const float* a = row.texel(3);
    for (int i = 0; i < n; ++i) {
        // Stretches the density around mid grey: at strength 1.2 a grey of 0.75 gives t = 0.8,
        // while 0.5 stays put at any strength. At strength 0 the whole slab becomes 0.5.
        const float t = clamp01(0.5f + (d[i] - 0.5f) * b.strength);
        const float light = 0.48f + 0.52f * t;
        const float white = 0.35f * smooth(0.85f, 1.0f, t);
        float rgb[3];
        for (int c = 0; c < 3; ++c) {
            const float tinted = b.tint.c[c] * light;
            // The tint is darkened first and then moved toward white by at most 0.35. At t = 1 a
            // tint channel of 0.78 becomes 0.78 + 0.22 × 0.35 = 0.857.
            rgb[c] = tinted + (1.0f - tinted) * white;
        }
        if (b.has_gradient) {
            const float x = t * static_cast<float>(LUT_SIZE - 1);
            // t = 0.5 gives x = 127.5, halfway between entries 127 and 128. At t = 1 both indices
            // are 255, and the limit on k1 keeps the read inside the table.
            const int k0 = std::min(LUT_SIZE - 1, static_cast<int>(x));
            const int k1 = std::min(LUT_SIZE - 1, k0 + 1);
            const float f = x - static_cast<float>(k0);
            for (int c = 0; c < 3; ++c) {
                const float g = b.gradient[k0][c] + (b.gradient[k1][c] - b.gradient[k0][c]) * f;
                // A tint_mix of 0 shows the gradient alone, and 1 shows the tinted colour computed
                // above.
                rgb[c] = g + (rgb[c] - g) * b.tint_mix;
            }
        }
        for (int c = 0; c < 3; ++c) row.out(c)[i] = rgb[c];
        row.out(3)[i] = a[i] * b.tint.c[3];
    }
}

// ---------------------------------------------------------------------------------------------------------
// Outline

constexpr int DIRECTIONS = 12;
// The inner rings catch narrow parts of the silhouette that would fall between the pixel and the
// outermost ring.
constexpr int LINE_RINGS = 3;
constexpr float HALO_RINGS[2] = {1.6f, 2.4f};  // in line widths
constexpr int SHADOW_TAPS = 7;
constexpr int INNER_DIRECTIONS = 8;

// Everything shading needs for one outline material. The taps are offsets in UV, already scaled
// from texels, and the weights are already clamped.
struct Outline {
    eng::TextureChannel alpha;
    Rgba outline;
    Rgba shadow;
    float line_alpha = 1.0f;
    float inner_strength = 0.5f;
    float halo_weight[2] = {0, 0};
    std::vector<Vec2f> line_taps;               // LINE_RINGS × DIRECTIONS
    std::vector<Vec2f> halo_taps[2];            // DIRECTIONS each
    std::vector<Vec2f> shadow_taps;             // SHADOW_TAPS
    std::vector<Vec2f> inner_taps;              // INNER_DIRECTIONS
    float shadow_alpha = 0.5f;
};

// Largest alpha over the taps: how much of the silhouette lies within their reach.
void dilate(const Outline& b, eng::ShaderRow& row, const std::vector<Vec2f>& taps, float* out, float* tmp) {
    const int n = row.count();
    std::fill(out, out + n, 0.0f);
    for (const Vec2f& o : taps) {
        // Shifts the whole row by one tap at a time, so the cost is one row sample per tap.
        row.sample(b.alpha, tmp, o);
        for (int i = 0; i < n; ++i) out[i] = std::max(out[i], tmp[i]);
    }
}

// Gathers the silhouette's surroundings into row buffers, then composes each pixel from bottom to
// top: shadow, rim with halo, the piece itself, inner line. The order matters, because each layer
// is laid over the result of those before it.
void shade_outline(const Outline& b, eng::ShaderRow& row) {
    const int n = row.count();
    float* tmp = row.buffer(0);
    float* line = row.buffer(1);
    float* halo0 = row.buffer(2);
    float* halo1 = row.buffer(3);
    float* shadow = row.buffer(4);
    float* inner = row.buffer(5);
    // tmp is scratch space shared by all the passes, so each pass must be folded into its own
    // buffer before the next one starts.
    dilate(b, row, b.line_taps, line, tmp);
    dilate(b, row, b.halo_taps[0], halo0, tmp);
    dilate(b, row, b.halo_taps[1], halo1, tmp);
    // The shadow sums its taps and is divided by their number below, which blurs the edge; a
    // maximum would only widen it.
    std::fill(shadow, shadow + n, 0.0f);
    for (const Vec2f& o : b.shadow_taps) {
        row.sample(b.alpha, tmp, o);
        for (int i = 0; i < n; ++i) shadow[i] += tmp[i];
    }
    // The smallest alpha nearby stays 1 deep inside the piece and drops where a tap lands outside,
    // which marks the band along the edge.
    std::fill(inner, inner + n, 1.0f);
    for (const Vec2f& o : b.inner_taps) {
        row.sample(b.alpha, tmp, o);
        for (int i = 0; i < n; ++i) inner[i] = std::min(inner[i], tmp[i]);
    }
    const float* piece[4] = {row.texel(0), row.texel(1), row.texel(2), row.texel(3)};
    for (int i = 0; i < n; ++i) {
        const float a0 = clamp01(piece[3][i]);
        // Weights the shadow and the rim by what the piece leaves uncovered, so they do not show
        // at full strength beneath half-transparent edge pixels.
        const float outside = 1.0f - a0;
        float rgb[3] = {0, 0, 0};
        float alpha = 0.0f;
        over(rgb, alpha, b.shadow.c, clamp01(b.shadow_alpha * b.shadow.c[3] * shadow[i] / SHADOW_TAPS) * outside);
        // Takes the strongest of line and halos and not their sum, so the rings do not brighten
        // where they overlap.
        const float ring = std::max(line[i], std::max(halo0[i] * b.halo_weight[0], halo1[i] * b.halo_weight[1]));
        over(rgb, alpha, b.outline.c, clamp01(ring * b.line_alpha) * outside);
        const float own[3] = {clamp01(piece[0][i]), clamp01(piece[1][i]), clamp01(piece[2][i])};
        over(rgb, alpha, own, a0);
        over(rgb, alpha, b.outline.c, clamp01(a0 * (1.0f - clamp01(inner[i])) * b.inner_strength * b.line_alpha));
        for (int c = 0; c < 3; ++c) row.out(c)[i] = rgb[c];
        row.out(3)[i] = alpha;
    }
}

}  // namespace

// The mask is requested only when the material has one, and the rectangle arrives as a position
// and a size that are turned into two corners here.
eng::ShaderProgram JewelryShaders::mask_clip_program() {
    eng::ShaderProgram p;
    p.prepare = [](const eng::Material& m, eng::ShaderInputs& in) -> eng::RowFunction {
        auto b = std::make_shared<MaskClip>();
        b->has_mask = !m.get_texture("mask_texture").is_null();
        if (b->has_mask) b->mask = in.channel("mask_texture", ChannelPlane::ALPHA, TextureWrap::CLIP);
        const Vec2f position = m.get_vec2("source_uv_position", Vec2f(0, 0));
        const Vec2f size = m.get_vec2("source_uv_size", Vec2f(1, 1));
        b->low = Vec2f(bounded(position.x, 0.0f, 1.0f, 0.0f), bounded(position.y, 0.0f, 1.0f, 0.0f));
        // The far corner may pass 1: a position of 0.6 with a size of 0.6 gives 1.2, which leaves
        // that side uncut.
        b->high = Vec2f(b->low.x + bounded(size.x, 0.0f, 1.0f, 1.0f), b->low.y + bounded(size.y, 0.0f, 1.0f, 1.0f));
        return [b](eng::ShaderRow& row) { shade_mask_clip(*b, row); };
    };
    return p;
}

// Reads the colour values and bakes the gradient. A gradient that is absent, or whose sampler is
// not valid, leaves has_gradient false, and the tint colours the slab alone.
eng::ShaderProgram JewelryShaders::remap_base_program() {
    eng::ShaderProgram p;
    p.prepare = [](const eng::Material& m, eng::ShaderInputs& in) -> eng::RowFunction {
        (void)in;
        auto b = std::make_shared<RemapBase>();
        b->strength = bounded(m.get_float("strength", 1.2), 0.0f, 8.0f, 1.2f);
        b->tint_mix = bounded(m.get_float("tint_mix", 0.0), 0.0f, 1.0f, 0.0f);
        b->tint = clamped(m.get_color("base_tint", eng::Color(0.78, 0.94, 0.82, 1.0)));
        const eng::Texture gradient = m.get_texture("gradient_texture");
        if (gradient) {
            const eng::TextureSampler sampler(gradient);
            if (sampler.valid()) {
                b->has_gradient = true;
                for (int k = 0; k < LUT_SIZE; ++k) {
                    // Samples at the middle of each of the 256 steps, along the gradient's
                    // horizontal centre line.
                    const float u = (static_cast<float>(k) + 0.5f) / static_cast<float>(LUT_SIZE);
                    const eng::Color g = sampler.sample(Vec2f(u, 0.5f));
                    b->gradient[k] = {clamp01(float(g.r)), clamp01(float(g.g)), clamp01(float(g.b))};
                }
            }
        }
        return [b](eng::ShaderRow& row) { shade_remap_base(*b, row); };
    };
    return p;
}

// Turns the outline settings, given in texels, into tap offsets and weights, then declares how far
// the taps reach.
eng::ShaderProgram JewelryShaders::outline_program() {
    eng::ShaderProgram p;
    p.prepare = [](const eng::Material& m, eng::ShaderInputs& in) -> eng::RowFunction {
        auto b = std::make_shared<Outline>();
        b->alpha = in.source_channel(ChannelPlane::ALPHA, TextureWrap::CLIP);
        const Vec2f texel_in = m.get_vec2("mask_texel", Vec2f(1.0f / std::max(1, in.source().width()),
                                                             1.0f / std::max(1, in.source().height())));
        // Converts texels to UV; a size that is not finite counts as 1/512.
        const Vec2f texel(bounded(texel_in.x, 1e-5f, 1.0f, 1.0f / 512.0f), bounded(texel_in.y, 1e-5f, 1.0f, 1.0f / 512.0f));
        b->outline = clamped(m.get_color("outline_color", eng::Color(1, 1, 1, 1)));
        b->shadow = clamped(m.get_color("shadow_color", eng::Color(0, 0, 0, 1)));
        b->line_alpha = bounded(m.get_float("outline_alpha", 1.0), 0.0f, 1.0f, 1.0f);
        b->shadow_alpha = bounded(m.get_float("shadow_alpha", 0.5), 0.0f, 1.0f, 0.5f);
        const float width = bounded(m.get_float("outline_pixel_width", 24.96), 0.0f, MAX_OUTLINE_PIXEL_WIDTH, 24.96f);
        // The default width of 24.96 gives a line of about 6.99 texels. The floor of half a texel
        // keeps a ring even at width 0.
        const float line_width = std::max(0.5f, 0.28f * width);
        const float glow = bounded(m.get_float("glow", 10.0), 0.0f, 1000.0f, 10.0f);
        const float halo_strength = bounded(m.get_float("outline_glow", 1.0), 0.0f, 4.0f, 1.0f);
        for (int k = 0; k < 2; ++k) {
            const float r = HALO_RINGS[k] * line_width;
            // The halo fades with the distance past the line, measured in outline widths. With the
            // defaults the first ring lies 0.168 widths out and weighs 0.6 × exp(-1.68), about
            // 0.11; the second lies 0.392 widths out and weighs about 0.012.
            b->halo_weight[k] = clamp01(0.6f * halo_strength * std::exp(-glow * (r - line_width) / std::max(1.0f, width)));
        }
        const float inner_thickness = bounded(m.get_float("inner_outline_thickness", 1.0), 0.0f, 4.0f, 1.0f);
        b->inner_strength = clamp01(bounded(m.get_float("inner_outline_glow", 4.0), 0.0f, 8.0f, 4.0f) / 8.0f);

        auto texels = [&](float x, float y) { return Vec2f(x * texel.x, y * texel.y); };
        for (int ring = 1; ring <= LINE_RINGS; ++ring) {
            const float r = line_width * static_cast<float>(ring) / LINE_RINGS;
            for (int d = 0; d < DIRECTIONS; ++d) {
                const float a = eng::TAU_F * static_cast<float>(d) / DIRECTIONS;
                b->line_taps.push_back(texels(r * std::cos(a), r * std::sin(a)));
            }
        }
        for (int k = 0; k < 2; ++k) {
            const float r = HALO_RINGS[k] * line_width;
            for (int d = 0; d < DIRECTIONS; ++d) {
                // Turned by half a step, 15 degrees, so the halo taps fall between the directions
                // of the line taps.
                const float a = eng::TAU_F * (static_cast<float>(d) + 0.5f) / DIRECTIONS;
                b->halo_taps[k].push_back(texels(r * std::cos(a), r * std::sin(a)));
            }
        }
        // The shadow is the silhouette seen from the shifted pixel: a sample at p - shift.
        const float sx = bounded(3.0 * width * m.get_float("shadow_x", 0.1), -MAX_SHADOW_OFFSET_TEXELS,
                                 MAX_SHADOW_OFFSET_TEXELS, 0.0f);
        // Negated, unlike x: the default of -0.05 gives a shift of about +3.7 texels in the
        // picture's y.
        const float sy = bounded(-3.0 * width * m.get_float("shadow_y", -0.05), -MAX_SHADOW_OFFSET_TEXELS,
                                 MAX_SHADOW_OFFSET_TEXELS, 0.0f);
        // One tap in the middle of the shifted position and six around it at one line width make
        // up SHADOW_TAPS; shading divides by that number, so the two must stay equal.
        b->shadow_taps.push_back(texels(-sx, -sy));
        for (int d = 0; d < SHADOW_TAPS - 1; ++d) {
            const float a = eng::TAU_F * static_cast<float>(d) / (SHADOW_TAPS - 1);
            b->shadow_taps.push_back(texels(-sx + line_width * std::cos(a), -sy + line_width * std::sin(a)));
        }
        const float inner_r = std::max(0.5f, 0.5f * line_width * inner_thickness);
        for (int d = 0; d < INNER_DIRECTIONS; ++d) {
            const float a = eng::TAU_F * static_cast<float>(d) / INNER_DIRECTIONS;
            b->inner_taps.push_back(texels(inner_r * std::cos(a), inner_r * std::sin(a)));
        }
        // The farthest distance along either axis that a tap reads. The inner taps need no term:
        // their radius is at most twice the line width, below the outer halo's 2.4. A new tap that
        // goes farther must be added here.
        const float reach = std::max({HALO_RINGS[1] * line_width, std::fabs(sx) + line_width, std::fabs(sy) + line_width});
        in.declare_radius(eng::ShaderInputs::SOURCE, texels(reach, reach));
        in.declare_radius("product_texture", texels(reach, reach));
        return [b](eng::ShaderRow& row) { shade_outline(*b, row); };
    };
    return p;
}

// An id that is already registered keeps its program, so calling this repeatedly changes nothing.
void JewelryShaders::ensure_registered() {
    if (!eng::ShaderRegistry::has_shader(MASK_CLIP_ID)) eng::ShaderRegistry::register_shader(MASK_CLIP_ID, mask_clip_program());
    if (!eng::ShaderRegistry::has_shader(REMAP_BASE_ID)) {
        eng::ShaderRegistry::register_shader(REMAP_BASE_ID, remap_base_program());
    }
    if (!eng::ShaderRegistry::has_shader(OUTLINE_ID)) eng::ShaderRegistry::register_shader(OUTLINE_ID, outline_program());
}

}  // namespace lm
