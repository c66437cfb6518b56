// A stone-shell-like pixel function with 52 texture reads per pixel, written three ways over the same
// pictures: as a row shader (the fast path), as a per-texel shader through TextureSampler, and as a plain
// scalar loop on one thread. The material benchmark times them side by side and the material tests check
// that the three agree. Reads per pixel: the shell texel, 9 for an eroded alpha, 9 for a soft paint mask,
// 25 for a soft gate, 1 silhouette, 1 repeating edge tile and 6 for a drop shadow.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/image.h"
#include "engine/ui/channel_plane.h"
#include "engine/ui/material.h"
#include "engine/ui/shader_inputs.h"
#include "engine/ui/shader_registry.h"
#include "engine/ui/shader_row.h"
#include "engine/ui/texture_sampler.h"

namespace shell_like {

using eng::Color;
using eng::Image;
using eng::Material;
using eng::PixelFormat;
using eng::Texture;
using eng::Vec2f;

constexpr const char* ROWS = "bench/shell_like_rows";
constexpr const char* TEXELS = "bench/shell_like_texels";

// Size of the shell picture and the painted masks. The silhouette and logic masks are exactly half
// of it, 256 by 192, which works because the reads use UV. The numbers 512 and 384 are also
// written out in the mask_texel defaults and in live_material, so a new size has to be changed
// there too.
constexpr int WIDTH = 512;
constexpr int HEIGHT = 384;
// Kernels are bounded whatever a material says, so the declared radii hold.
constexpr float MAX_MASK_TEXEL = 2.0f / 512.0f;
constexpr float MAX_RIM = 0.04f;
const Vec2f SHADOW_SHIFT(0.022f, 0.036f);
constexpr float SHADOW_RADIUS = 0.013f;

// Smoothstep: 0 up to a, 1 from b on, with flat ends. It needs a and b to differ, since their
// difference is the divisor. With a = 0.06, b = 0.42 and x = 0.15, t is 0.25 and the result is
// 0.15625.
inline float smooth(float a, float b, float x) {
    float t = (x - a) / (b - a);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}
inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float mix(float p, float q, float t) { return p + (q - p) * t; }

// The bound uniforms, read once per evaluation.
struct Params {
    // The same default tint is repeated as the fallback in the constructor; keep the two equal.
    float tint[3] = {0.55f, 0.48f, 0.38f};
    Vec2f mask_texel{1.0f / 512.0f, 1.0f / 384.0f};
    Vec2f rim{0.024f, 0.031f};
    Vec2f shadow[6];

    // The member defaults are already set when this body runs, which is why mask_texel and rim can
    // serve as their own fallbacks. Clamping turns negative sizes into 0, where the taps of that
    // kernel all land on the pixel itself, and cuts a rim of 0.1 down to 0.04.
    explicit Params(const Material& m) {
        const Color t = m.get_color("outer_tint", Color(0.55, 0.48, 0.38));
        tint[0] = static_cast<float>(t.r);
        tint[1] = static_cast<float>(t.g);
        tint[2] = static_cast<float>(t.b);
        const Vec2f mt = m.get_vec2("mask_texel", mask_texel);
        mask_texel = Vec2f(std::clamp(mt.x, 0.0f, MAX_MASK_TEXEL), std::clamp(mt.y, 0.0f, MAX_MASK_TEXEL));
        const Vec2f r = m.get_vec2("rim_uv", rim);
        rim = Vec2f(std::clamp(r.x, 0.0f, MAX_RIM), std::clamp(r.y, 0.0f, MAX_RIM));
        // Six taps a sixth of a turn apart on a circle around minus the shift. Tap 0 is at
        // (-0.009, -0.036) and tap 3 at about (-0.035, -0.036), so no tap lies further out than
        // shift plus radius, the bound that rows_program declares.
        for (int k = 0; k < 6; ++k) {
            const float a = static_cast<float>(k) * 1.047197f;
            shadow[k] = Vec2f(-SHADOW_SHIFT.x + SHADOW_RADIUS * std::cos(a), -SHADOW_SHIFT.y + SHADOW_RADIUS * std::sin(a));
        }
    }
    // The nine points of the eroded alpha.
    void erosion(Vec2f out[9]) const {
        // The centre comes first because callers start their minimum from point 0 and loop from 1.
        // The corners use the full rim on both axes, so the reach along each axis is exactly rim.x
        // and rim.y.
        const Vec2f pts[9] = {Vec2f(0, 0),         Vec2f(rim.x, 0),      Vec2f(-rim.x, 0),
                              Vec2f(0, rim.y),     Vec2f(0, -rim.y),     Vec2f(rim.x, rim.y),
                              Vec2f(-rim.x, -rim.y), Vec2f(rim.x, -rim.y), Vec2f(-rim.x, rim.y)};
        std::copy(pts, pts + 9, out);
    }
};

// The shading of one pixel once its reads are reduced: shell colour and alpha, eroded alpha E, silhouette
// L, paint P, gate G, edge noise, shadow S, and the pixel's UV.
struct Reads {
    // rows_program fills this by position, so reordering the fields would swap values without a
    // compile error. The paint, gate and shadow values are averages here, already divided by their
    // tap counts.
    float r, g, b, a, eroded, silhouette, paint, gate, noise, shadow, u, v;
};
inline void shade_pixel(const Params& p, const Reads& in, float out[4]) {
    const float outer = smooth(0.06f, 0.42f, in.a);
    const float inner = smooth(0.28f, 0.72f, in.eroded);
    // The band is where the shell has alpha but its eroded alpha has dropped, that is, the rim.
    // With a = 1 and eroded = 0 the band is 1 and nothing can open; deep inside, the band is 0 and
    // full paint can remove the shell entirely.
    const float band = clamp01(outer - inner);
    const float gate = smooth(0.48f, 0.82f, in.silhouette);
    float opened = smooth(0.20f, 0.78f, in.paint) * gate * inner;
    // The gate only switches opening off; it does not scale it. If the 25 reads are each 0 or 1,
    // one lit read averages 0.04 and stays closed, while two average 0.08 and let the paint
    // through.
    opened = in.gate < 0.05f ? 0.0f : opened;
    // A parabola that is 0 where the shell is closed or fully open and 1 where it is half open, so
    // the noise only touches the border of a scratch. The resulting roughness is at most 1.5 *
    // 0.10 = 0.15.
    const float edge = clamp01(opened * (1.0f - opened) * 4.0f);
    const float rough = edge * (0.65f + in.noise * 0.85f) * 0.10f;
    const float light = clamp01((1.0f - in.v) * 0.68f + (1.0f - in.u) * 0.14f);
    const float bevel = band * 0.55f;
    // The maximum keeps the rim in place even where the paint has opened the pixel.
    const float keep = std::max(1.0f - opened, band);
    const float shell_a = in.a * outer * keep;
    const float shadow_a = in.shadow * (1.0f - outer) * 0.25f;
    // Shell over shadow. The colour below is divided by the combined alpha, so the output is not
    // premultiplied: shell 0.5 over shadow 0.25 gives alpha 0.625 and a colour of 0.8 shell plus
    // 0.2 shadow. The 0.0001 floor avoids dividing by zero when both are absent, and the colour is
    // then 0.
    const float final_a = shell_a + (1.0f - shell_a) * shadow_a;
    const float inv = 1.0f / std::max(final_a, 0.0001f);
    const float base[3] = {in.r, in.g, in.b};
    const float wash[3] = {0.68f, 0.64f, 0.56f};
    const float rim_light[3] = {0.72f, 0.70f, 0.62f};
    const float shadow_colour[3] = {0.10f, 0.13f, 0.09f};
    for (int c = 0; c < 3; ++c) {
        float col = mix(base[c] * p.tint[c], wash[c], 0.18f);
        col = mix(col, rim_light[c], rough);
        col = mix(col, col * (0.92f + light * 0.18f), bevel);
        out[c] = (shell_a * col + (1.0f - shell_a) * shadow_a * shadow_colour[c]) * inv;
    }
    out[3] = final_a;
}

// The row form: every read fills a row, then one loop shades the span.
inline eng::ShaderProgram rows_program() {
    eng::ShaderProgram program;
    program.prepare = [](const Material& m, eng::ShaderInputs& in) -> eng::RowFunction {
        using eng::ChannelPlane;
        using eng::TextureWrap;
        // Parameters and channels live together in one shared block. The returned row function
        // captures the pointer by value, so they outlive this prepare call, and copies of the
        // function share them.
        struct Bound {
            Params p;
            eng::TextureChannel shell_a, silhouette, mask, logic, edge;
            explicit Bound(const Material& m) : p(m) {}
        };
        auto b = std::make_shared<Bound>(m);
        // CLIP makes shell reads beyond the picture count as 0, so the erosion and shadow taps see
        // empty space there. The wrap of each channel has to match the one used in texels_program
        // and plain_loop, or the forms differ near the borders.
        b->shell_a = in.source_channel(ChannelPlane::ALPHA, TextureWrap::CLIP);
        b->silhouette = in.channel("logic_silhouette", ChannelPlane::RED, TextureWrap::CLIP);
        b->mask = in.channel("scratch_mask", ChannelPlane::RED);
        b->logic = in.channel("scratch_logic_mask", ChannelPlane::RED);
        b->edge = in.channel("scratch_edge_tex", ChannelPlane::RED, TextureWrap::REPEAT);
        const Params& p = b->p;
        // Each radius must cover the furthest tap of its kernel, so change it together with the
        // loops below. The source serves both erosion and shadow: with the rim from live_material
        // the shadow wins at 0.035 by 0.049, but a rim of up to 0.04 could exceed it across. The
        // logic radius is 6 mask texels because its taps go two steps of three.
        const float shadow_x = SHADOW_SHIFT.x + SHADOW_RADIUS;
        const float shadow_y = SHADOW_SHIFT.y + SHADOW_RADIUS;
        in.declare_radius(eng::ShaderInputs::SOURCE, Vec2f(std::max(p.rim.x, shadow_x), std::max(p.rim.y, shadow_y)));
        in.declare_radius("logic_silhouette", Vec2f());
        in.declare_radius("scratch_mask", p.mask_texel);
        in.declare_radius("scratch_logic_mask", p.mask_texel * 6.0f);
        return [b](eng::ShaderRow& row) {
            const Params& p = b->p;
            const int n = row.count();
            // Buffer 0 is scratch space that each tap overwrites, so its values must be folded
            // into a result buffer before the next sample. The other six hold one reduced value
            // per pixel until the shading loop.
            float* tmp = row.buffer(0);
            float* eroded = row.buffer(1);
            float* paint = row.buffer(2);
            float* gate = row.buffer(3);
            float* silhouette = row.buffer(4);
            float* noise = row.buffer(5);
            float* shadow = row.buffer(6);
            Vec2f pts[9];
            p.erosion(pts);
            row.sample(b->shell_a, eroded, pts[0]);
            for (int k = 1; k < 9; ++k) {
                row.sample(b->shell_a, tmp, pts[k]);
                for (int i = 0; i < n; ++i) eroded[i] = std::min(eroded[i], tmp[i]);
            }
            for (int i = 0; i < n; ++i) paint[i] = 0.0f;
            // Rows of taps outside, columns inside, and the division by 9 only at the end: gather
            // sums in this order too, so float rounding accumulates the same way. The gate loop
            // follows the same rule.
            for (int j = -1; j <= 1; ++j) {
                for (int k = -1; k <= 1; ++k) {
                    row.sample(b->mask, tmp, Vec2f(k * p.mask_texel.x, j * p.mask_texel.y));
                    for (int i = 0; i < n; ++i) paint[i] += tmp[i];
                }
            }
            for (int i = 0; i < n; ++i) gate[i] = 0.0f;
            for (int j = -2; j <= 2; ++j) {
                for (int k = -2; k <= 2; ++k) {
                    row.sample(b->logic, tmp, Vec2f(k * 3.0f * p.mask_texel.x, j * 3.0f * p.mask_texel.y));
                    for (int i = 0; i < n; ++i) gate[i] += tmp[i];
                }
            }
            row.sample(b->silhouette, silhouette);
            // No offset and a UV scale of 3.4, the counterpart of edge(uv * 3.4f) in gather. The
            // tile repeats 3.4 times along each axis of the picture.
            row.sample(b->edge, noise, Vec2f(), Vec2f(3.4f, 3.4f));
            for (int i = 0; i < n; ++i) shadow[i] = 0.0f;
            for (int k = 0; k < 6; ++k) {
                row.sample(b->shell_a, tmp, p.shadow[k]);
                // Each tap goes through the curve before averaging, and the order matters. Taps of
                // 0 and 0.62 give 0 and 1, average 0.5; averaging them first gives 0.31, which the
                // curve turns into about 0.32.
                for (int i = 0; i < n; ++i) shadow[i] += smooth(0.12f, 0.62f, tmp[i]);
            }
            const float* r = row.texel(0);
            const float* g = row.texel(1);
            const float* bl = row.texel(2);
            const float* a = row.texel(3);
            const float* u = row.u();
            float* o0 = row.out(0);
            float* o1 = row.out(1);
            float* o2 = row.out(2);
            float* o3 = row.out(3);
            // One v serves the whole span because a row has constant height; u varies per pixel.
            const float v = row.v();
            for (int i = 0; i < n; ++i) {
                const Reads reads{r[i], g[i], bl[i], a[i], eroded[i], silhouette[i], paint[i] / 9.0f,
                                  gate[i] / 25.0f, noise[i], shadow[i] / 6.0f, u[i], v};
                float px[4];
                shade_pixel(p, reads, px);
                o0[i] = px[0];
                o1[i] = px[1];
                o2[i] = px[2];
                o3[i] = px[3];
            }
        };
    };
    return program;
}

// The reads of one pixel through a sampler-like reader: the same order of sums as the row form.
template <class Red, class Alpha>
Reads gather(const Params& p, Vec2f uv, const Color& texel, Alpha&& shell_alpha, Red&& silhouette, Red&& mask,
             Red&& logic, Red&& edge) {
    // The four single-channel readers share one template parameter, so callers must pass them with
    // the same type and value category. Only the alpha reader may differ.
    Reads in{};
    in.r = static_cast<float>(texel.r);
    in.g = static_cast<float>(texel.g);
    in.b = static_cast<float>(texel.b);
    in.a = static_cast<float>(texel.a);
    Vec2f pts[9];
    p.erosion(pts);
    in.eroded = shell_alpha(uv + pts[0]);
    for (int k = 1; k < 9; ++k) in.eroded = std::min(in.eroded, shell_alpha(uv + pts[k]));
    float paint = 0.0f;
    for (int j = -1; j <= 1; ++j) {
        for (int k = -1; k <= 1; ++k) paint += mask(uv + Vec2f(k * p.mask_texel.x, j * p.mask_texel.y));
    }
    float gate = 0.0f;
    for (int j = -2; j <= 2; ++j) {
        for (int k = -2; k <= 2; ++k) gate += logic(uv + Vec2f(k * 3.0f * p.mask_texel.x, j * 3.0f * p.mask_texel.y));
    }
    in.paint = paint / 9.0f;
    in.gate = gate / 25.0f;
    in.silhouette = silhouette(uv);
    in.noise = edge(uv * 3.4f);
    float shadow = 0.0f;
    for (int k = 0; k < 6; ++k) shadow += smooth(0.12f, 0.62f, shell_alpha(uv + p.shadow[k]));
    in.shadow = shadow / 6.0f;
    in.u = uv.x;
    in.v = uv.y;
    return in;
}

// Today's per-texel form: one std::function call per texel, every read through TextureSampler.
inline eng::PixelShaderProgram texels_program() {
    return [](const Material& m) -> eng::PixelFunction {
        using eng::TextureSampler;
        using eng::TextureWrap;
        const Params p(m);
        TextureSampler silhouette(m.get_texture("logic_silhouette"));
        TextureSampler mask(m.get_texture("scratch_mask"));
        TextureSampler logic(m.get_texture("scratch_logic_mask"));
        TextureSampler edge(m.get_texture("scratch_edge_tex"));
        // This form takes its alpha taps from the bound shell_variant, while the row form reads
        // the source picture. Both must be the same picture for the results to agree.
        TextureSampler shell(m.get_texture("shell_variant"));
        return [=](const eng::PixelInput& in) {
            // The inner lambda refers to a sampler held by the enclosing pixel function. That is
            // fine because it is used only within this call.
            auto red = [](const TextureSampler& s, TextureWrap w) { return [&s, w](Vec2f uv) { return s.sample_red(uv, w); }; };
            auto alpha = [&](Vec2f uv) { return shell.sample_alpha(uv, TextureWrap::CLIP); };
            const Reads reads = gather(p, in.uv, in.texel, alpha, red(silhouette, TextureWrap::CLIP),
                                       red(mask, TextureWrap::CLAMP), red(logic, TextureWrap::CLAMP),
                                       red(edge, TextureWrap::REPEAT));
            float px[4];
            shade_pixel(p, reads, px);
            return Color(px[0], px[1], px[2], px[3]);
        };
    };
}

// A plain bilinear reader of one channel of a picture, inline, with TextureSampler's arithmetic.
struct PlainReader {
    // Borrowed, not owned: the picture must stay alive while the reader is used. It stays null for
    // a missing or empty picture, and every read then returns 0.
    const uint8_t* data = nullptr;
    int w = 0;
    int h = 0;
    int channels = 1;
    int channel = 0;
    eng::TextureWrap wrap = eng::TextureWrap::CLAMP;

    PlainReader(const Texture& t, int c, eng::TextureWrap wr) : channel(c), wrap(wr) {
        auto image = t.image();
        if (!image || image->empty()) return;
        data = image->data();
        w = static_cast<int>(image->width());
        h = static_cast<int>(image->height());
        // Anything other than L8 is stepped through as four bytes per pixel. An L8 picture has one
        // channel, so whichever was requested becomes channel 0.
        channels = image->format() == PixelFormat::L8 ? 1 : 4;
        if (channels == 1) channel = 0;
    }
    static int index(int i, int n, eng::TextureWrap wrap) {
        // In C++ the remainder keeps the sign of the left side, hence the extra addition: with n =
        // 64, -1 becomes 63. CLIP is clamped here like CLAMP; its cut to 0 happens in operator().
        if (wrap == eng::TextureWrap::REPEAT) return ((i % n) + n) % n;
        return i < 0 ? 0 : (i >= n ? n - 1 : i);
    }
    // All four channels at once, with the weights computed once.
    Color rgba(Vec2f uv) const {
        if (!data) return Color(0, 0, 0, 0);
        float out[4];
        for (int c = 0; c < 4; ++c) out[c] = 0.0f;
        int x0, x1, y0, y1;
        float fx, fy;
        weights(uv, x0, x1, y0, y1, fx, fy);
        for (int c = 0; c < 4; ++c) {
            // A grey picture supplies its byte for red, green and blue, and -1 marks the alpha it
            // lacks, which reads as 1.
            const int ch = channels == 1 ? (c == 3 ? -1 : 0) : c;
            if (ch < 0) {
                out[c] = 1.0f;
                continue;
            }
            auto at = [&](int x, int y) { return data[(static_cast<size_t>(y) * w + x) * channels + ch] * (1.0f / 255.0f); };
            const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
            const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
            out[c] = top + (bottom - top) * fy;
        }
        return Color(out[0], out[1], out[2], out[3]);
    }
    void weights(Vec2f uv, int& x0, int& x1, int& y0, int& y1, float& fx, float& fy) const {
        // Non-finite coordinates become 0 and the positions are clamped below because converting
        // NaN or an out-of-range float to int is undefined.
        float u = std::isfinite(uv.x) ? uv.x : 0.0f;
        float v = std::isfinite(uv.y) ? uv.y : 0.0f;
        if (wrap == eng::TextureWrap::REPEAT) {
            u -= std::floor(u);
            v -= std::floor(v);
        }
        // Texel centres sit at half positions: at width 512, u = 0.5 gives 255.5, an even blend of
        // texels 255 and 256. For a repeating width of 64, u = 0 gives -0.5, which blends texels
        // 63 and 0 across the seam.
        const float px = u * static_cast<float>(w) - 0.5f;
        const float py = v * static_cast<float>(h) - 0.5f;
        const float fpx = std::floor(std::clamp(px, -2.0f, static_cast<float>(w) + 1.0f));
        const float fpy = std::floor(std::clamp(py, -2.0f, static_cast<float>(h) + 1.0f));
        fx = std::clamp(px - fpx, 0.0f, 1.0f);
        fy = std::clamp(py - fpy, 0.0f, 1.0f);
        x0 = index(static_cast<int>(fpx), w, wrap);
        x1 = index(static_cast<int>(fpx) + 1, w, wrap);
        y0 = index(static_cast<int>(fpy), h, wrap);
        y1 = index(static_cast<int>(fpy) + 1, h, wrap);
    }
    float operator()(Vec2f uv) const {
        if (!data) return 0.0f;
        // Written as a negated inside test so that NaN also returns 0. UV of exactly 0 or 1 counts
        // as inside.
        if (wrap == eng::TextureWrap::CLIP && !(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f)) return 0.0f;
        int x0, x1, y0, y1;
        float fx, fy;
        weights(uv, x0, x1, y0, y1, fx, fy);
        auto at = [&](int x, int y) { return data[(static_cast<size_t>(y) * w + x) * channels + channel] * (1.0f / 255.0f); };
        const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
        const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
        return top + (bottom - top) * fy;
    }
};

// The plain scalar loop on one thread: pixels of `region` of a width × height picture.
inline void plain_loop(const Material& m, const Texture& source, Image& out, int x0, int y0, int x1, int y1) {
    using eng::TextureWrap;
    // The region is half open, x0 to x1 and y0 to y1, and must lie within the output, which needs
    // four bytes per pixel. UV comes from the whole output size, so a part of the picture gets the
    // same pixels as a full pass.
    const Params p(m);
    const PlainReader alpha(source, 3, TextureWrap::CLIP);
    const PlainReader silhouette(m.get_texture("logic_silhouette"), 0, TextureWrap::CLIP);
    const PlainReader mask(m.get_texture("scratch_mask"), 0, TextureWrap::CLAMP);
    const PlainReader logic(m.get_texture("scratch_logic_mask"), 0, TextureWrap::CLAMP);
    const PlainReader edge(m.get_texture("scratch_edge_tex"), 0, TextureWrap::REPEAT);
    const PlainReader shell(source, 0, TextureWrap::CLAMP);
    const int w = static_cast<int>(out.width());
    const int h = static_cast<int>(out.height());
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Vec2f uv((x + 0.5f) / static_cast<float>(w), (y + 0.5f) / static_cast<float>(h));
            const Color texel = shell.rgba(uv);
            const Reads reads = gather(p, uv, texel, alpha, silhouette, mask, logic, edge);
            float px[4];
            shade_pixel(p, reads, px);
            uint8_t* d = out.data() + (static_cast<size_t>(y) * w + x) * 4;
            // Clamping first keeps the value within a byte, and adding 0.5 rounds to nearest: 0.5
            // becomes 128.
            for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>(clamp01(px[c]) * 255.0f + 0.5f);
        }
    }
}

// Deterministic pictures: a grey stone with a soft outline, its scratchable silhouette at half size, a
// noise tile, and masks.
inline uint32_t hash(uint32_t x) {
    // Unsigned arithmetic wraps by definition, so the pictures are identical on every run. An
    // input of 0 stays 0.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

inline float ellipse(float x, float y, float w, float h) {
    // Returns a squared distance: 0 at the centre and 1 on an ellipse reaching 45% of the width
    // and 44% of the height from it. Being relative to the size, it gives the same outline at full
    // and half resolution.
    const float dx = (x - w * 0.5f) / (w * 0.45f);
    const float dy = (y - h * 0.5f) / (h * 0.44f);
    return dx * dx + dy * dy;
}

inline Texture shell_picture() {
    std::vector<uint8_t> px(static_cast<size_t>(WIDTH) * HEIGHT * 4);
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const float d = ellipse(x + 0.5f, y + 0.5f, WIDTH, HEIGHT);
            const uint8_t grey = static_cast<uint8_t>(110 + hash(static_cast<uint32_t>(y * WIDTH + x)) % 90);
            uint8_t* p = px.data() + (static_cast<size_t>(y) * WIDTH + x) * 4;
            p[0] = p[1] = p[2] = grey;
            // Fully opaque while d is at most 8/9, then fading to 0 at d = 1. For example, d =
            // 0.95 gives 0.45, stored as 115.
            p[3] = static_cast<uint8_t>(clamp01((1.0f - d) * 9.0f) * 255.0f + 0.5f);
        }
    }
    return Texture::from_bytes(WIDTH, HEIGHT, PixelFormat::RGBA8, std::move(px));
}

inline Texture silhouette_picture() {
    std::vector<uint8_t> px(256 * 192);
    for (int y = 0; y < 192; ++y) {
        // A hard edge at d = 0.9, where the shell's alpha is still about 0.9, so the silhouette
        // ends slightly inside the soft outline.
        for (int x = 0; x < 256; ++x) px[y * 256 + x] = ellipse(x + 0.5f, y + 0.5f, 256, 192) < 0.9f ? 255 : 0;
    }
    return Texture::from_bytes(256, 192, PixelFormat::L8, std::move(px));
}

inline Texture edge_tile() {
    std::vector<uint8_t> px(64 * 64);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(hash(static_cast<uint32_t>(i) * 7919u) & 0xff);
    return Texture::from_bytes(64, 64, PixelFormat::L8, std::move(px));
}

inline Texture open_mask() { return Texture::from_bytes(4, 4, PixelFormat::L8, std::vector<uint8_t>(16, 255)); }

// A painted RGBA mask (what a render target publishes): white discs on black, one per centre.
struct Disc {
    // Centre and radius in pixels of the 512 by 384 picture, also when the discs go into the
    // half-size logic mask.
    float x, y, r;
};
inline std::shared_ptr<Image> paint_mask(const std::vector<Disc>& discs, std::shared_ptr<const Image> base = nullptr) {
    // A given base is copied, so the caller's picture stays unchanged and strokes can be added
    // step by step. It must be WIDTH by HEIGHT with four bytes per pixel, because the offsets
    // below assume that.
    auto img = base ? std::make_shared<Image>(*base) : std::make_shared<Image>(WIDTH, HEIGHT, PixelFormat::RGBA8);
    if (!base) img->fill(eng::Rgba8{0, 0, 0, 255});
    for (const Disc& d : discs) {
        // Only the disc's bounding box is visited, widened by 2 for the soft edge and cut at the
        // picture's borders. The disc at (200, 150) with radius 38 covers rows 110 to 189.
        for (int y = std::max(0, static_cast<int>(d.y - d.r - 2)); y < std::min(HEIGHT, static_cast<int>(d.y + d.r + 2)); ++y) {
            for (int x = std::max(0, static_cast<int>(d.x - d.r - 2)); x < std::min(WIDTH, static_cast<int>(d.x + d.r + 2)); ++x) {
                const float dist = std::hypot(x + 0.5f - d.x, y + 0.5f - d.y);
                // A ramp one pixel wide: full up to radius - 0.5, half at the radius, none from
                // radius + 0.5.
                const float cover = clamp01(d.r + 0.5f - dist);
                if (cover <= 0.0f) continue;
                uint8_t* p = img->data() + (static_cast<size_t>(y) * WIDTH + x) * 4;
                // Taking the maximum lets overlapping discs merge without brightening or erasing
                // each other's edges. Alpha is left as it was.
                const uint8_t v = static_cast<uint8_t>(std::max<float>(p[0], cover * 255.0f + 0.5f));
                p[0] = p[1] = p[2] = v;
            }
        }
    }
    return img;
}

// A 256×192 grey logic mask with the discs (scaled to half size) opened.
inline Texture logic_mask(const std::vector<Disc>& discs) {
    std::vector<uint8_t> px(256 * 192, 0);
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) {
            for (const Disc& d : discs) {
                // Doubling the index and adding 1 gives the texel's centre in full-size pixels:
                // texel 0 covers pixels 0 and 1, with its centre at 1. Unlike paint_mask, the edge
                // is hard.
                if (std::hypot(x * 2 + 1.0f - d.x, y * 2 + 1.0f - d.y) < d.r) px[y * 256 + x] = 255;
            }
        }
    }
    return Texture::from_bytes(256, 192, PixelFormat::L8, std::move(px));
}

inline std::vector<Disc> some_discs() {
    // The discs do not overlap, and all lie within the fully opaque part of the shell.
    return {{200, 150, 38}, {300, 210, 24}, {250, 260, 30}, {140, 220, 18}, {360, 120, 20}};
}

// A material as a stone view binds it while the player scratches: the painted mask and an open gate. The
// silhouette, edge tile and open mask are shared by every material, as the game's caches share them.
inline std::shared_ptr<Material> live_material(const char* id, const Texture& shell, const Texture& mask) {
    // Built once, on the first call, and then bound to every material made here.
    static const Texture silhouette = silhouette_picture();
    static const Texture edge = edge_tile();
    static const Texture open = open_mask();
    auto m = std::make_shared<Material>(id);
    m->set_texture("shell_variant", shell);
    m->set_texture("logic_silhouette", silhouette);
    m->set_texture("scratch_mask", mask);
    m->set_texture("scratch_logic_mask", open);
    m->set_texture("scratch_edge_tex", edge);
    m->set_color("outer_tint", Color(0.63, 0.66, 0.7));
    m->set_vec2("mask_texel", Vec2f(1.0f / 512.0f, 1.0f / 384.0f));
    m->set_vec2("rim_uv", Vec2f(9.0f / 512.0f, 9.0f / 384.0f));
    return m;
}

// A material as a thumbnail binds it: one logic mask as both the paint and the gate.
inline std::shared_ptr<Material> thumbnail_material(const char* id, const Texture& shell, const Texture& logic) {
    auto m = live_material(id, shell, logic);
    // Must follow live_material, which has bound the fully open mask as the gate; this replaces
    // it.
    m->set_texture("scratch_logic_mask", logic);
    return m;
}

}  // namespace shell_like
