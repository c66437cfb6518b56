/*
 * Shades jade pictures row by row for four materials: gradient remap, neutral base, crack ink and
 * field clip. Each program's prepare step reads and bounds the material's uniforms, builds the
 * tables or planes it needs, and returns a row function that keeps this state alive through a
 * shared pointer. The row functions read input texels and multiply alpha by the silhouette clip
 * that bind_clip() set up. Clip planes and widened ink come from caches that materials share, and
 * warm_clips() can fill the clips ahead of drawing. ensure_installed() registers the four
 * programs.
 */
#include "render/jade_shaders.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/core/life_bound_cache.h"
#include "engine/ui/material.h"
#include "engine/ui/shader_inputs.h"
#include "engine/ui/shader_row.h"
#include "render/float_plane.h"
#include "render/jade_clip_mask.h"

namespace lm {

namespace {

using eng::Color;
using eng::Material;
using eng::ShaderRow;
using eng::Texture;
using eng::Vec2f;

// Smoothstep that also accepts a above b, which gives a falling curve; compute_ink() relies on
// that. Callers must keep a and b different, because their difference is the divisor.
inline float smooth(float a, float b, float x) {
    float t = (x - a) / (b - a);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}
inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
// A uniform held to a range; NaN and infinities give the fallback.
float bounded(double v, float lo, float hi, float fallback) {
    if (!std::isfinite(v)) return fallback;
    return std::clamp(static_cast<float>(v), lo, hi);
}
// Each channel falls back on its own, so one non-finite component does not discard the other two.
void colour_of(const Material& m, const char* name, const Color& fallback, float out[3]) {
    const Color c = m.get_color(name, fallback);
    out[0] = bounded(c.r, 0.0f, 1.0f, static_cast<float>(fallback.r));
    out[1] = bounded(c.g, 0.0f, 1.0f, static_cast<float>(fallback.g));
    out[2] = bounded(c.b, 0.0f, 1.0f, static_cast<float>(fallback.b));
}

// Used when a material sets no inner_clip_uv: 9 pixels on each axis of a 512x384 picture.
// warm_clips() builds its margins from the same value, so the two stay in step.
const Vec2f DEFAULT_CLIP_UV(9.0f / 512.0f, 9.0f / 384.0f);
// Sprites are scaled and turned after they are shaded, which softens their cut by a pixel or so; they
// are cut this much further out, under the rim, and the field clip makes the exact edge.
const Vec2f SPRITE_CLIP_SLACK_UV(2.0f / 512.0f, 2.0f / 384.0f);

// The margin a clip erodes by: the material's rim margin less the slack, never below 0.
Vec2f clip_margin(Vec2f margin, Vec2f slack) {
    // With the defaults this gives 7/512 across and 7/384 down. A margin smaller than the slack
    // becomes 0, so the clip never grows past the silhouette.
    return Vec2f(std::max(0.0f, margin.x - slack.x), std::max(0.0f, margin.y - slack.y));
}

// The clip of one shaded picture: each pixel mapped to stone UV (through the sprite's placement when the
// material has one) and read from the silhouette's clip.
struct Clip {
    std::shared_ptr<const FloatPlane> mask;  // null: nothing is clipped
    bool placed = false;
    float cx = 0.5f, cy = 0.5f;
    float ax = 1.0f, ay = 1.0f;  // the sprite's full size in stone UV
    // Cosine and sine of the sprite's turn, used as the material gives them; a pair that is not of
    // unit length would also scale the read.
    float cs = 1.0f, sn = 0.0f;
    float k = 1.0f;  // stone width over height

    // The clip of pixels first .. last - 1 of the span; the others are left alone.
    void row(const ShaderRow& row, float* out, int first, int last) const {
        const int n = last - first;
        if (n <= 0) return;
        // From here on index 0 is pixel first, for out as well as for u below.
        out += first;
        if (!mask) {
            for (int i = 0; i < n; ++i) out[i] = 1.0f;
            return;
        }
        const float* u = row.u() + first;
        const float v = row.v();
        // An unplaced picture is taken to cover the whole stone, so its own UV already is the
        // stone UV.
        if (!placed) {
            mask->sample_row(u, n, 1.0f, 0.0f, v, out);
            return;
        }
        // v is the same along a row, so the vertical offset from the sprite's centre is worked out
        // once.
        const float ly = (v - 0.5f) * ay;
        if (sn == 0.0f) {
            // Unturned (or half turned): one stone row, read along it.
            mask->sample_row(u, n, cs * ax, cx - 0.5f * cs * ax, cy + cs * ly, out);
            return;
        }
        for (int i = 0; i < n; ++i) {
            const float lx = (u[i] - 0.5f) * ax;
            // The turn happens in stone pixels, which are k times wider in UV terms than tall.
            const float su = cx + cs * lx - sn * ly / k;
            // For a quarter turn (cs 0, sn 1) on a 512x384 stone, k is 4/3 and lx = 0.3 moves sv
            // by 0.4. Both are 153.6 stone pixels, so the sprite keeps its shape.
            const float sv = cy + sn * lx * k + cs * ly;
            out[i] = mask->sample(su, sv);
        }
    }
    void row(const ShaderRow& r, float* out) const { row(r, out, 0, r.count()); }
};

// The first and one past the last pixel of a span whose value is above the floor: where anything shows.
std::pair<int, int> shown_span(const float* values, int n, float floor) {
    // Values 0, 0, 0.3, 0, 0.2, 0 with floor 0 give {2, 5}. The zero at index 3 stays inside, so
    // callers must still cope with empty pixels within the span. NaN counts as not shown.
    int first = 0;
    while (first < n && !(values[first] > floor)) ++first;
    int last = n;
    while (last > first && !(values[last - 1] > floor)) --last;
    // When nothing is above the floor both ends equal n, an empty span that Clip::row() skips.
    return {first, last};
}

// Has three outcomes: no mask, so nothing is clipped; a mask read at the picture's own UV; or a
// mask read through the sprite's placement. Missing or unusable placement uniforms lead to the
// second.
Clip bind_clip(const Material& m, const eng::ShaderInputs& in, Vec2f slack = Vec2f()) {
    Clip c;
    const Texture silhouette = m.get_texture("shell_silhouette");
    if (!silhouette) return c;
    c.mask = JadeClipMask::for_silhouette(silhouette, clip_margin(m.get_vec2("inner_clip_uv", DEFAULT_CLIP_UV), slack));
    if (!c.mask || !m.uniform("sprite_center_uv") || !m.uniform("sprite_half_size_uv")) return c;
    const Vec2f center = m.get_vec2("sprite_center_uv");
    const Vec2f half = m.get_vec2("sprite_half_size_uv");
    const Vec2f rot = m.get_vec2("sprite_rot_cs", Vec2f(1, 0));
    // The source's size gives the pixel shape that k needs, and the minimum of 1 keeps the ratio
    // finite. A 64x64 sprite with half sizes 0.1 and 0.1333 gives k = 1.333, the shape of a
    // 512x384 stone.
    const float pw = static_cast<float>(std::max(1, in.source().width()));
    const float ph = static_cast<float>(std::max(1, in.source().height()));
    const bool sane = std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(rot.x) && std::isfinite(rot.y) &&
                      half.x > 0.0f && half.y > 0.0f && half.x < 1e4f && half.y < 1e4f;
    // NaN and infinite half sizes already fail the comparisons above, and the lower bound keeps
    // the divisor of k above 0.
    if (!sane) return c;
    c.placed = true;
    c.cx = center.x;
    c.cy = center.y;
    c.ax = half.x * 2.0f;
    c.ay = half.y * 2.0f;
    c.cs = rot.x;
    c.sn = rot.y;
    // A sprite pixel is square in stone pixels: half.x x W / (half.y x H) = pw / ph.
    c.k = (pw * half.y) / (ph * half.x);
    return c;
}

// ---- Remap ------------------------------------------------------------------------------------------

struct Remap {
    // Holds values only once has_lut is set; it is left uninitialised otherwise.
    float lut[256][3];
    bool has_lut = false;
    float tint[3] = {1, 1, 1};
    float max_alpha = 1.0f;
    float threshold = 0.055f;
    float power = 1.0f;
    float saturation = 1.0f;
    float light = 0.0f;
    float tone = 1.0f;
    float lift = 1.0f;       // from material_visibility: how far the layer is lightened to stand out on its slab
    float thinning = 0.0f;   // from light_base_visibility: how much deep tones let a light base through
    // max_alpha x a^density_power x the feathered edge, by density a in 1/256 steps.
    float alpha_curve[257];
    Clip clip;

    // Must run after max_alpha, threshold and power are final, since later changes to them do not
    // reach the table. With the defaults, density 0.115 lies halfway up the feather and so gets an
    // alpha of about 0.115 x 0.5 = 0.0575.
    void make_alpha_curve() {
        for (int i = 0; i <= 256; ++i) {
            const float a = static_cast<float>(i) / 256.0f;
            alpha_curve[i] = a < threshold ? 0.0f : max_alpha * std::pow(a, power) * smooth(threshold, threshold + 0.12f, a);
        }
    }
    float alpha_at(float a) const {
        const float x = clamp01(a) * 256.0f;
        // Density 1 gives x = 256, held to index 255 with weight 1, which lands on the last entry.
        // That is why the table has 257 entries.
        const int i = std::min(255, static_cast<int>(x));
        return alpha_curve[i] + (alpha_curve[i + 1] - alpha_curve[i]) * (x - static_cast<float>(i));
    }
};

// Resamples the picture's top row, whatever its width, to 256 entries. For a picture 2 pixels
// wide, entry 51 sits at x = 0.2 and mixes 80% of the left pixel with 20% of the right. Without a
// picture has_lut stays false and remap_rows() uses a grey ramp.
void read_lut(const Texture& t, Remap& r) {
    const auto img = t.image();
    if (!img || img->empty()) return;
    const int64_t w = img->width();
    for (int i = 0; i < 256; ++i) {
        const double x = static_cast<double>(i) / 255.0 * static_cast<double>(w - 1);
        const int64_t x0 = static_cast<int64_t>(std::floor(x));
        // Keeps the right neighbour inside the row; at the last column, or in a picture one pixel
        // wide, both reads take the same pixel.
        const int64_t x1 = std::min<int64_t>(x0 + 1, w - 1);
        const double f = x - static_cast<double>(x0);
        const eng::Rgba8 a = img->get_pixel(x0, 0);
        const eng::Rgba8 b = img->get_pixel(x1, 0);
        r.lut[i][0] = static_cast<float>((a.r + (b.r - a.r) * f) / 255.0);
        r.lut[i][1] = static_cast<float>((a.g + (b.g - a.g) * f) / 255.0);
        r.lut[i][2] = static_cast<float>((a.b + (b.b - a.b) * f) / 255.0);
    }
    r.has_lut = true;
}

void remap_rows(const Remap& r, ShaderRow& row) {
    const int n = row.count();
    const float* t_in = row.texel(0);
    const float* a_in = row.texel(3);
    float* out[4] = {row.out(0), row.out(1), row.out(2), row.out(3)};
    // The floor lies just under the threshold because shown_span() wants values strictly above it,
    // while the loop below keeps a density equal to the threshold.
    const auto [first, last] = shown_span(a_in, n, r.threshold - 1e-6f);
    float* clip = row.buffer(0);
    r.clip.row(row, clip, first, last);
    for (int i = 0; i < n; ++i) {
        const float a = a_in[i];
        // The index tests must come before the clip test: the clip buffer is filled only from
        // first to last - 1, and the rest holds nothing meant for this row.
        if (i < first || i >= last || a < r.threshold || clip[i] <= 0.0f) {
            out[0][i] = out[1][i] = out[2][i] = out[3][i] = 0.0f;
            continue;
        }
        const float t = t_in[i];
        // With light_base_visibility 1, thinning is 0.35: the darkest tone (t = 0) keeps 65% of
        // its alpha and the lightest (t = 1) keeps all of it.
        const float alpha = r.alpha_at(a) * (1.0f - r.thinning * (1.0f - t));
        float ramp[3] = {t, t, t};
        if (r.has_lut) {
            const float x = t * 255.0f;
            // Stopping at 254 keeps x0 + 1 inside the table. For t = 1, x is 255 and f is 1, so
            // the result is exactly the last entry.
            const int x0 = std::min(254, static_cast<int>(x));
            const float f = x - static_cast<float>(x0);
            for (int c = 0; c < 3; ++c) ramp[c] = r.lut[x0][c] + (r.lut[x0 + 1][c] - r.lut[x0][c]) * f;
        }
        const float luma = 0.299f * ramp[0] + 0.587f * ramp[1] + 0.114f * ramp[2];
        const float lightness = r.tone * r.lift * (0.5f + 0.6f * t);
        // Adds white only to tones above 0.82, and nothing when jade_light is 0.
        const float sheen = r.light * smooth(0.82f, 1.0f, t);
        for (int c = 0; c < 3; ++c) {
            // Saturation 0 leaves the ramp's grey luma and 1 leaves the ramp as it is. The tint
            // multiplies afterwards, so it still colours a fully desaturated layer.
            const float v = (luma + (ramp[c] - luma) * r.saturation) * r.tint[c] * lightness;
            out[c][i] = v + (1.0f - v) * sheen;
        }
        out[3][i] = alpha * clip[i];
    }
}

// ---- Base neutral -----------------------------------------------------------------------------------

struct Base {
    float tint[3] = {0.74f, 0.74f, 0.64f};
    float max_alpha = 1.0f;
    float floor = 0.48f;
    Clip clip;
};

void base_rows(const Base& b, ShaderRow& row) {
    const int n = row.count();
    float* clip = row.buffer(0);
    b.clip.row(row, clip);
    const float* d_in = row.texel(0);
    const float* a_in = row.texel(3);
    float* out[4] = {row.out(0), row.out(1), row.out(2), row.out(3)};
    for (int i = 0; i < n; ++i) {
        const float d = d_in[i];
        // Density scales brightness from the floor up to 1, so empty density does not turn black:
        // with the floor at 0.48, d = 0.5 gives 0.74.
        const float k = b.floor + (1.0f - b.floor) * d;
        // The densest parts move up to 35% of the way to white: at d = 1 a tint channel of 0.74
        // becomes 0.74 + 0.26 x 0.35 = 0.831.
        const float white = 0.35f * smooth(0.85f, 1.0f, d);
        for (int c = 0; c < 3; ++c) {
            const float v = b.tint[c] * k;
            out[c][i] = v + (1.0f - v) * white;
        }
        out[3][i] = b.max_alpha * a_in[i] * clip[i];
    }
}

// ---- Crack ink --------------------------------------------------------------------------------------

// The crack picture's ink widened into a core and a soft fringe, with its halo, at the picture's size, as
// what the ink material draws: the coverage and how much of it is ink rather than edge colour.
struct Ink {
    FloatPlane cover;
    FloatPlane inkness;
    size_t bytes() const { return cover.bytes() + inkness.bytes(); }
};

// Carries everything that compute_ink() depends on, with id and version standing for the picture's
// content. A new input to that function has to join the key, or planes made for other settings
// would be handed out.
struct InkKey {
    int64_t id = 0;
    int64_t version = 0;
    float stroke = 0.0f;
    float soft = 0.0f;
    bool operator==(const InkKey&) const = default;
};

// Limited by count and by bytes. An entry holds two float planes, so a 512x384 picture costs 2 x
// 768 KB = 1.5 MB.
eng::LifeBoundCache<InkKey, Ink>& ink_cache() {
    static eng::LifeBoundCache<InkKey, Ink> c(JadeShaders::MAX_CACHED_INK, JadeShaders::MAX_CACHED_INK_BYTES);
    return c;
}

std::shared_ptr<const Ink> compute_ink(const eng::Image& img, float stroke, float soft) {
    const int w = static_cast<int>(img.width());
    const int h = static_cast<int>(img.height());
    FloatPlane core(w, h), fringe(w, h), halo(w, h);
    // The kernel is a square sized from the soft radius alone, so the stroke radius must not be
    // larger.
    const int reach = static_cast<int>(std::ceil(soft));
    const int side = 2 * reach + 1;
    std::vector<float> w_core(static_cast<size_t>(side * side)), w_fringe(w_core.size());
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const float d = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
            const size_t k = static_cast<size_t>((dy + reach) * side + dx + reach);
            // The edges are given in falling order: full up to half a texel inside the stroke
            // radius, zero from half a texel outside. For stroke 1.7, d = 1 gives 1, d = 2 about
            // 0.10 and d = 3 gives 0.
            w_core[k] = smooth(stroke + 0.5f, stroke - 0.5f, d);
            // A straight fall to zero half a texel past the soft radius: for soft 2.75, d = 3
            // still gives 1 - 3 / 3.25, about 0.08.
            w_fringe[k] = clamp01(1.0f - d / std::max(0.5f, soft + 0.5f));
        }
    }
    // Each inked texel spreads over its neighbours; crack pictures are mostly empty.
    for (int y = 0; y < h; ++y) {
        float* hl = halo.row(y);
        for (int x = 0; x < w; ++x) {
            const eng::Rgba8 p = img.get_pixel(x, y);
            const float a = p.a / 255.0f;
            const float grey = p.r / 255.0f;
            // Alpha is split by the red channel: the light share becomes halo, the dark share ink.
            // It is stored before the skip below, because a purely light texel has halo but no ink
            // to spread.
            hl[x] = a * grey;
            const float k = a * (1.0f - grey);
            if (k <= 0.0f) continue;
            for (int dy = -reach; dy <= reach; ++dy) {
                const int sy = y + dy;
                if (sy < 0 || sy >= h) continue;
                float* c = core.row(sy);
                float* f = fringe.row(sy);
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int sx = x + dx;
                    if (sx < 0 || sx >= w) continue;
                    const size_t kk = static_cast<size_t>((dy + reach) * side + dx + reach);
                    // Taking the maximum instead of a sum keeps coverage within 0..1 and stops
                    // neighbouring ink texels from darkening each other where their kernels
                    // overlap.
                    c[sx] = std::max(c[sx], k * w_core[kk]);
                    f[sx] = std::max(f[sx], k * w_fringe[kk]);
                }
            }
        }
    }
    auto ink = std::make_shared<Ink>();
    ink->cover = FloatPlane(w, h);
    ink->inkness = FloatPlane(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float c = core.at(x, y);
            // The strongest of the three wins. Core 0, fringe 0.6 and halo 0.5 give max(0, 0.3,
            // 0.4) = 0.4, with inkness 0, so that pixel is drawn purely in the edge colour.
            const float cover = std::max({c, 0.5f * fringe.at(x, y), 0.8f * halo.at(x, y)});
            ink->cover.row(y)[x] = cover;
            // Cover is never below the core, so the ratio stays within 0..1; the test avoids
            // dividing by zero on empty pixels.
            ink->inkness.row(y)[x] = cover > 0.0f ? c / cover : 0.0f;
        }
    }
    return ink;
}

std::shared_ptr<const Ink> ink_for(const Texture& t, float stroke, float soft) {
    const auto img = t.image();
    if (!img || img->empty()) return nullptr;
    return ink_cache().get(InkKey{t.id(), t.version(), stroke, soft}, {t.life()},
                           [&] { return compute_ink(*img, stroke, soft); });
}

struct Crack {
    std::shared_ptr<const Ink> ink;
    float ink_colour[3] = {0.08f, 0.06f, 0.045f};
    float edge_colour[3] = {0.29f, 0.25f, 0.19f};
    float opacity = 0.92f;
    Clip clip;
};

void crack_rows(const Crack& k, ShaderRow& row) {
    const int n = row.count();
    float* out[4] = {row.out(0), row.out(1), row.out(2), row.out(3)};
    // Without ink planes the row is made fully transparent, and returning here keeps the
    // dereference below valid.
    if (!k.ink) {
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < n; ++i) out[c][i] = 0.0f;
        return;
    }
    float* clip = row.buffer(0);
    float* cover = row.buffer(1);
    float* inkness = row.buffer(2);
    const Ink& ink = *k.ink;
    // At equal size the planes are read texel for texel with no interpolation. The row may start
    // inside the picture, hence the shift by x0. At any other size they are sampled bilinearly at
    // the row's UV.
    if (row.width() == ink.cover.width() && row.height() == ink.cover.height()) {
        const float* c = ink.cover.row(row.y()) + row.x0();
        const float* f = ink.inkness.row(row.y()) + row.x0();
        for (int i = 0; i < n; ++i) {
            cover[i] = c[i];
            inkness[i] = f[i];
        }
    } else {
        ink.cover.sample_row(row.u(), n, 1.0f, 0.0f, row.v(), cover);
        ink.inkness.sample_row(row.u(), n, 1.0f, 0.0f, row.v(), inkness);
    }
    const auto [first, last] = shown_span(cover, n, 0.0f);
    k.clip.row(row, clip, first, last);
    for (int i = 0; i < n; ++i) {
        const bool shown = i >= first && i < last;
        // Colour is written for hidden pixels too, which is possible because inkness is filled for
        // the whole row. The clip is filled only inside the span, so the alpha below reads it just
        // for shown pixels.
        for (int c = 0; c < 3; ++c) out[c][i] = k.edge_colour[c] + (k.ink_colour[c] - k.edge_colour[c]) * inkness[i];
        out[3][i] = shown ? k.opacity * cover[i] * clip[i] : 0.0f;
    }
}

// ---- Field clip -------------------------------------------------------------------------------------

void field_rows(const Clip& clip, ShaderRow& row) {
    const int n = row.count();
    float* c = row.buffer(0);
    // Covers the whole row, since the alpha loop below multiplies every pixel by its clip value
    // without looking for an empty margin first.
    clip.row(row, c);
    for (int ch = 0; ch < 3; ++ch) {
        const float* in = row.texel(ch);
        float* out = row.out(ch);
        for (int i = 0; i < n; ++i) out[i] = in[i];
    }
    const float* a = row.texel(3);
    float* out = row.out(3);
    for (int i = 0; i < n; ++i) out[i] = a[i] * c[i];
}

}  // namespace

eng::ShaderProgram JadeShaders::remap_program() {
    eng::ShaderProgram p;
    p.prepare = [](const Material& m, eng::ShaderInputs& in) -> eng::RowFunction {
        auto r = std::make_shared<Remap>();
        read_lut(m.get_texture("gradient_lut"), *r);
        colour_of(m, "tint_modulate", Color(1, 1, 1), r->tint);
        r->max_alpha = bounded(m.get_float("max_alpha", 1.0), 0.0f, 1.0f, 1.0f);
        // The top of 0.95 leaves some density above the threshold. The feather is 0.12 wide, so at
        // that setting even density 1 gets only about 38% of max_alpha.
        r->threshold = bounded(m.get_float("edge_threshold", 0.055), 0.0f, 0.95f, 0.055f);
        r->power = bounded(m.get_float("density_power", 1.0), 0.05f, 8.0f, 1.0f);
        r->saturation = bounded(m.get_float("saturation_mix", 1.0), 0.0f, 1.0f, 1.0f);
        r->light = bounded(m.get_float("jade_light", 0.0), 0.0f, 1.0f, 0.0f);
        r->tone = bounded(m.get_float("tone_scale", 1.0), 0.0f, 4.0f, 1.0f);
        // Seed water on the darker slabs of the lower tiers is lightened so it still reads against them.
        const float visibility = bounded(m.get_float("material_visibility", 0.0), 0.0f, 2.0f, 0.0f);
        // Nothing is lifted up to a visibility of 0.45; 1.0 gives 1.275, and from 1.15 upwards the
        // lift stays at 1.35.
        r->lift = 1.0f + std::clamp(0.5f * (visibility - 0.45f), 0.0f, 0.35f);
        r->thinning = 0.35f * bounded(m.get_float("light_base_visibility", 0.0), 0.0f, 1.5f, 0.0f);
        r->make_alpha_curve();
        r->clip = bind_clip(m, in, SPRITE_CLIP_SLACK_UV);
        return [r](ShaderRow& row) { remap_rows(*r, row); };
    };
    return p;
}

eng::ShaderProgram JadeShaders::base_neutral_program() {
    eng::ShaderProgram p;
    p.prepare = [](const Material& m, eng::ShaderInputs& in) -> eng::RowFunction {
        auto b = std::make_shared<Base>();
        colour_of(m, "tier_tint", Color(0.74, 0.74, 0.64), b->tint);
        b->max_alpha = bounded(m.get_float("max_alpha", 1.0), 0.0f, 1.0f, 1.0f);
        b->floor = bounded(m.get_float("low_density_floor", 0.48), 0.0f, 1.0f, 0.48f);
        b->clip = bind_clip(m, in, SPRITE_CLIP_SLACK_UV);
        return [b](ShaderRow& row) { base_rows(*b, row); };
    };
    return p;
}

eng::ShaderProgram JadeShaders::crack_ink_program() {
    eng::ShaderProgram p;
    p.prepare = [](const Material& m, eng::ShaderInputs& in) -> eng::RowFunction {
        auto k = std::make_shared<Crack>();
        colour_of(m, "ink_color", Color(0.08, 0.06, 0.045), k->ink_colour);
        colour_of(m, "edge_color", Color(0.29, 0.25, 0.19), k->edge_colour);
        k->opacity = bounded(m.get_float("ink_opacity", 0.92), 0.0f, 1.0f, 0.92f);
        Texture picture = m.get_texture("crack_texture");
        if (!picture) picture = in.source();
        // Radii are in crack texels; crack_texel says how large one is against the picture.
        const float texels = static_cast<float>(std::max(1, picture.width()));
        const Vec2f texel = m.get_vec2("crack_texel", Vec2f(1.0f / texels, 1.0f / texels));
        // For a picture 512 wide, a crack_texel.x of 1/512 gives 1 and 1/256 gives 2, which
        // doubles both radii before their cap. Only the x component counts, so the spread is
        // equally wide in both directions.
        const float per_px = bounded(texel.x * texels, 0.0f, 4.0f, 1.0f);
        const float soft = bounded(m.get_float("soft_radius_px", 2.75) * per_px, 0.0f, MAX_INK_RADIUS_PX, 2.75f);
        // Held to the soft radius because compute_ink() sizes its kernel from soft; a wider stroke
        // would be cut off at the kernel's edge.
        const float stroke = std::min(soft, bounded(m.get_float("stroke_radius_px", 1.7) * per_px, 0.0f, MAX_INK_RADIUS_PX, 1.7f));
        k->ink = ink_for(picture, stroke, soft);
        k->clip = bind_clip(m, in, SPRITE_CLIP_SLACK_UV);
        return [k](ShaderRow& row) { crack_rows(*k, row); };
    };
    return p;
}

eng::ShaderProgram JadeShaders::field_clip_program() {
    eng::ShaderProgram p;
    p.prepare = [](const Material& m, eng::ShaderInputs& in) -> eng::RowFunction {
        // No slack here, unlike the three other programs: this clip uses the full rim margin.
        auto clip = std::make_shared<Clip>(bind_clip(m, in));
        // A new field picture is shaded again only where it changed.
        in.declare_radius(eng::ShaderInputs::SOURCE, Vec2f());
        return [clip](ShaderRow& row) { field_rows(*clip, row); };
    };
    return p;
}

void JadeShaders::ensure_installed() {
    // Later calls return at once, so the programs are built and registered a single time however
    // many users ask for them.
    static bool installed = false;
    if (installed) return;
    installed = true;
    eng::ShaderRegistry::register_shader(REMAP_SHADER_ID, remap_program());
    eng::ShaderRegistry::register_shader(BASE_NEUTRAL_SHADER_ID, base_neutral_program());
    eng::ShaderRegistry::register_shader(CRACK_SHADER_ID, crack_ink_program());
    eng::ShaderRegistry::register_shader(FIELD_CLIP_SHADER_ID, field_clip_program());
}

// The returned planes are dropped on purpose: the call is made to fill the clip caches. It covers
// the default field margin and the default sprite margin, so a material with its own inner_clip_uv
// still has its clip worked out when it is first prepared.
void JadeShaders::warm_clips(const Texture& shell_silhouette) {
    JadeClipMask::for_silhouette(shell_silhouette, DEFAULT_CLIP_UV);
    JadeClipMask::for_silhouette(shell_silhouette, clip_margin(DEFAULT_CLIP_UV, SPRITE_CLIP_SLACK_UV));
}

size_t JadeShaders::cached_ink_for_tests() { return ink_cache().size(); }

}  // namespace lm
