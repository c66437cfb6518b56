/*
 * Turns one channel of a picture into floats and samples it bilinearly, one row span at a time.
 * The vertical texel pair and weight are worked out once per row; the horizontal ones come from a
 * Columns table, or from a single shared weight when the plane is read at its own scale. A
 * constant plane has no values and skips both paths. CLIP is applied after sampling, as a pass
 * that zeroes pixels outside the unit square.
 */
#include "engine/ui/channel_plane.h"

#include <cmath>

namespace eng {

namespace {

inline float fclamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline int clamp_index(int i, int n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); }

inline int wrap_index(int i, int n, TextureWrap wrap) {
    if (wrap != TextureWrap::REPEAT) return clamp_index(i, n);
    // The remainder takes the sign of i, so it is moved back into range: -1 with n = 4 gives 3.
    const int m = i % n;
    return m < 0 ? m + n : m;
}

// One axis of a bilinear read, exactly as TextureSampler computes it: the two texel indices and the weight
// of the second.
struct Axis {
    int i0 = 0;
    int i1 = 0;
    float f = 0.0f;
};

// Texel centres sit at half positions: uv 0.5 with n = 4 gives p = 1.5, so texels 1 and 2 at
// weight 0.5. At uv 0, p = -0.5 pairs index -1 with 0, which clamps to texel 0 twice or, under
// REPEAT, blends the last texel with the first.
inline Axis axis(float uv, int n, TextureWrap wrap) {
    if (!std::isfinite(uv)) uv = 0.0f;
    if (wrap == TextureWrap::REPEAT) uv -= std::floor(uv);
    const float fn = static_cast<float>(n);
    const float p = uv * fn - 0.5f;
    // Far-out positions are pulled in before the integer cut so nothing overflows.
    const float fp = std::floor(fclamp(p, -2.0f, fn + 1.0f));
    Axis a;
    // Clamped because fp may have been pulled in far from p: with n = 4 and p = 100, fp is 5, the
    // weight becomes 1 and both indices clamp to 3.
    a.f = fclamp(p - fp, 0.0f, 1.0f);
    a.i0 = wrap_index(static_cast<int>(fp), n, wrap);
    a.i1 = wrap_index(static_cast<int>(fp) + 1, n, wrap);
    return a;
}

inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

// CLIP reads nothing outside the unit square.
void clip_columns(float* __restrict dst, const float* __restrict u, int count, float sx, float ox) {
    for (int i = 0; i < count; ++i) {
        const float uu = u[i] * sx + ox;
        // Both borders count as inside; a NaN position fails the comparisons and gives 0.
        dst[i] = (uu >= 0.0f && uu <= 1.0f) ? dst[i] : 0.0f;
    }
}

// Bilinear reads through a column table: loads one by one, the arithmetic shared with the other paths.
void gather_row(float* __restrict dst, const float* __restrict r0, const float* __restrict r1,
                const int* __restrict k0, const int* __restrict k1, const float* __restrict fx, float fy, int count) {
    for (int i = 0; i < count; ++i) {
        const float top = r0[k0[i]] + (r0[k1[i]] - r0[k0[i]]) * fx[i];
        const float bottom = r1[k0[i]] + (r1[k1[i]] - r1[k0[i]]) * fx[i];
        dst[i] = top + (bottom - top) * fy;
    }
}

}  // namespace

ChannelPlane::ChannelPlane(const Image& image, int channel) : _channel(channel < 0 ? 0 : (channel > 3 ? 3 : channel)) {
    if (image.empty()) return;
    // Returning before the size is set leaves _values empty, which is what marks the plane as
    // constant. An empty picture ends up the same way, reading 0.
    if (image.format() == PixelFormat::L8 && _channel == ALPHA) {
        _constant = 1.0f;
        return;
    }
    _w = static_cast<int>(image.width());
    _h = static_cast<int>(image.height());
    _values.resize(static_cast<size_t>(_w) * static_cast<size_t>(_h));
    // The storage must be sized first, because update does nothing on a constant plane.
    update(image, PixelRect::of_size(_w, _h));
}

void ChannelPlane::update(const Image& image, const PixelRect& rect) {
    if (is_constant() || image.width() != _w || image.height() != _h) return;
    // Cut to the plane, so a rectangle reaching past the edge cannot index outside either buffer.
    const PixelRect r = rect.intersected(PixelRect::of_size(_w, _h));
    const int channels = image.format() == PixelFormat::L8 ? 1 : 4;
    // L8 has one byte per pixel, so red, green and blue planes all read that same byte.
    const int c = channels == 1 ? 0 : _channel;
    const uint8_t* src = image.data();
    for (int y = r.y; y < r.bottom(); ++y) {
        const size_t start = static_cast<size_t>(y) * _w;
        const uint8_t* __restrict s = src + (start + r.x) * channels + c;
        float* __restrict d = _values.data() + start + r.x;
        const int n = r.width;
        for (int i = 0; i < n; ++i) d[i] = s[static_cast<size_t>(i) * channels] * (1.0f / 255.0f);
    }
}

bool ChannelPlane::reads_at_own_scale(int out_width, float scale_x, float offset_x, TextureWrap wrap) const {
    if (is_constant()) return true;
    // Wrapped reads jump from the last column to the first, which the contiguous loops cannot
    // follow.
    if (wrap == TextureWrap::REPEAT) return false;
    const float fw = static_cast<float>(_w);
    const float c = ((0.5f / static_cast<float>(out_width)) * scale_x + offset_x) * fw - 0.5f;
    // True when one output pixel steps exactly one texel: a plane 64 wide at scale 4 matches an
    // output 256 wide. The finite test also keeps the later cut to an integer defined.
    return scale_x * fw == static_cast<float>(out_width) && std::isfinite(c);
}

void ChannelPlane::columns(Columns& out, int plane_width, const float* u, int count, float scale_x, float offset_x,
                           TextureWrap wrap) {
    out.k0.resize(static_cast<size_t>(count));
    out.k1.resize(static_cast<size_t>(count));
    out.f.resize(static_cast<size_t>(count));
    // Without texels there is no valid index, and REPEAT would take a remainder by zero; the
    // entries are left unfilled.
    if (plane_width < 1) return;
    for (int i = 0; i < count; ++i) {
        const Axis ax = axis(u[i] * scale_x + offset_x, plane_width, wrap);
        out.k0[i] = ax.i0;
        out.k1[i] = ax.i1;
        out.f[i] = ax.f;
    }
}

void ChannelPlane::sample_row(float* dst, const float* u, int x0, int count, int out_width, float v, Vec2f offset,
                              Vec2f scale, TextureWrap wrap, const Columns* columns, int column_start) const {
    if (count <= 0) return;
    const bool clip = wrap == TextureWrap::CLIP;
    const float vy = v * scale.y + offset.y;
    // Written as a negation so that a NaN row position is also treated as outside.
    if (clip && !(vy >= 0.0f && vy <= 1.0f)) {
        for (int i = 0; i < count; ++i) dst[i] = 0.0f;
        return;
    }
    if (is_constant()) {
        for (int i = 0; i < count; ++i) dst[i] = _constant;
        if (clip) clip_columns(dst, u, count, scale.x, offset.x);
        return;
    }
    const Axis ay = axis(vy, _h, wrap);
    const float* r0 = _values.data() + static_cast<size_t>(ay.i0) * _w;
    const float* r1 = _values.data() + static_cast<size_t>(ay.i1) * _w;
    const float fy = ay.f;

    if (!reads_at_own_scale(out_width, scale.x, offset.x, wrap)) {
        Columns local;
        // A missing table, a negative start or a table too short for the span falls back to one
        // built here for this call.
        if (column_start < 0 || !columns || columns->f.size() < static_cast<size_t>(column_start) + count) {
            ChannelPlane::columns(local, _w, u, count, scale.x, offset.x, wrap);
            columns = &local;
            column_start = 0;
        }
        gather_row(dst, r0, r1, columns->k0.data() + column_start, columns->k1.data() + column_start,
                   columns->f.data() + column_start, fy, count);
        if (clip) clip_columns(dst, u, count, scale.x, offset.x);
        return;
    }

    // Read at the plane's own scale the horizontal weight is the same for the whole row.
    const float fw = static_cast<float>(_w);
    // Taken at the centre of output pixel 0 rather than at the span's start, so every span of the
    // row gets the same weight and splitting a row cannot change a value.
    const float c = ((0.5f / static_cast<float>(out_width)) * scale.x + offset.x) * fw - 0.5f;
    const float fc = std::floor(c);
    const float fx = c - fc;
    const float limit = static_cast<float>(out_width) + 2.0f;
    // The limits keep the conversion in range without changing the result: beyond them every pixel
    // of the row already reads wholly to one side of the plane.
    const int ic = static_cast<int>(fclamp(fc, -limit, fw + 1.0f));
    // Pixel i reads columns k and k + 1 with k = x0 + i + ic; inside [lo, hi) both lie in the plane.
    const int base = x0 + ic;
    // With _w = 4, base = -1 and count = 6, lo is 1 and hi is 4: pixels 1 to 3 read columns 0 to 3
    // directly, while pixels 0, 4 and 5 go through edge().
    int lo = -base;
    lo = lo < 0 ? 0 : (lo > count ? count : lo);
    int hi = _w - 1 - base;
    hi = hi < lo ? lo : (hi > count ? count : hi);

    auto edge = [&](int i) {
        const int k0 = clamp_index(base + i, _w);
        const int k1 = clamp_index(base + i + 1, _w);
        const float top = fx == 0.0f ? r0[k0] : lerp(r0[k0], r0[k1], fx);
        if (fy == 0.0f) return top;
        const float bottom = fx == 0.0f ? r1[k0] : lerp(r1[k0], r1[k1], fx);
        return lerp(top, bottom, fy);
    };
    for (int i = 0; i < lo; ++i) dst[i] = edge(i);
    for (int i = hi; i < count; ++i) dst[i] = edge(i);

    const int n = hi - lo;
    float* __restrict d = dst + lo;
    const float* __restrict a = r0 + base + lo;
    const float* __restrict b = r1 + base + lo;
    // The same arithmetic as edge(), in loops without branches.
    if (fx == 0.0f && fy == 0.0f) {
        for (int i = 0; i < n; ++i) d[i] = a[i];
    } else if (fx == 0.0f) {
        for (int i = 0; i < n; ++i) d[i] = a[i] + (b[i] - a[i]) * fy;
    } else if (fy == 0.0f) {
        // a[i + 1] stays within the row because hi stops one column short of the plane's last.
        for (int i = 0; i < n; ++i) d[i] = a[i] + (a[i + 1] - a[i]) * fx;
    } else {
        for (int i = 0; i < n; ++i) {
            const float top = a[i] + (a[i + 1] - a[i]) * fx;
            const float bottom = b[i] + (b[i + 1] - b[i]) * fx;
            d[i] = top + (bottom - top) * fy;
        }
    }
    if (clip) clip_columns(dst, u, count, scale.x, offset.x);
}

}  // namespace eng
