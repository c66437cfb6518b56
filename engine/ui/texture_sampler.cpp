/*
 * Reads single texels and bilinear samples from an image whose pixels the sampler keeps alive
 * through a shared pointer. The constructor caches the data pointer, size and channel count; with
 * no picture they stay zero and the public reads answer zero. A sample passes the valid and clip
 * checks, then _weights() picks two columns, two rows and their blend fractions, and _channel()
 * fetches the values to mix.
 */
#include "engine/ui/texture_sampler.h"

#include <cmath>

#include "engine/core/numbers.h"

namespace eng {

namespace {

// Brings an index into 0..n-1, for n above zero. With n = 4, index -1 becomes 3 under REPEAT and 0
// otherwise; CLIP clamps here because clipped() has already dealt with positions outside.
inline int wrap_index(int i, int n, TextureWrap wrap) {
    if (wrap == TextureWrap::REPEAT) return static_cast<int>(posmod(i, n));
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

}  // namespace

TextureSampler::TextureSampler(const Texture& texture) : TextureSampler(texture.image()) {}

TextureSampler::TextureSampler(std::shared_ptr<const Image> image) : _image(std::move(image)) {
    if (!_image || _image->empty()) return;
    _data = _image->data();
    _w = static_cast<int>(_image->width());
    _h = static_cast<int>(_image->height());
    _channels = _image->format() == PixelFormat::L8 ? 1 : 4;
}

// Does no bounds check: x and y must already be wrapped and the sampler valid. For one-channel
// pictures the grey value answers channels 0 to 2, and alpha is 1.
float TextureSampler::_channel(int x, int y, int c) const {
    const uint8_t* p = _data + (static_cast<size_t>(y) * _w + x) * _channels;
    if (_channels == 1) return c == 3 ? 1.0f : p[0] * (1.0f / 255.0f);
    return p[c] * (1.0f / 255.0f);
}

Color TextureSampler::texel(int x, int y, TextureWrap wrap) const {
    if (!valid()) return Color(0, 0, 0, 0);
    x = wrap_index(x, _w, wrap);
    y = wrap_index(y, _h, wrap);
    return Color(_channel(x, y, 0), _channel(x, y, 1), _channel(x, y, 2), _channel(x, y, 3));
}

void TextureSampler::_weights(const Vec2f& uv, TextureWrap wrap, int& x0, int& y0, int& x1, int& y1, float& fx,
                              float& fy) const {
    float u = uv.x;
    float v = uv.y;
    // NaN or infinity would survive the clamp or floor arithmetic below and make the integer casts
    // undefined.
    if (!std::isfinite(u)) u = 0.0f;
    if (!std::isfinite(v)) v = 0.0f;
    if (wrap == TextureWrap::REPEAT) {
        u -= std::floor(u);
        v -= std::floor(v);
    }
    // Texel centres sit at half positions, hence the shift by 0.5. With a width of 4, u = 0.5
    // gives px = 1.5: columns 1 and 2, mixed half and half.
    const float px = u * static_cast<float>(_w) - 0.5f;
    const float py = v * static_cast<float>(_h) - 0.5f;
    // Far-out positions are pulled in before the integer cut so nothing overflows.
    const float fpx = std::floor(clampf(px, -2.0f, static_cast<float>(_w) + 1.0f));
    const float fpy = std::floor(clampf(py, -2.0f, static_cast<float>(_h) + 1.0f));
    // Uses the unclamped px, so a far-out position gives a fraction beyond 0..1 that must be cut
    // back.
    fx = clampf(px - fpx, 0.0f, 1.0f);
    fy = clampf(py - fpy, 0.0f, 1.0f);
    // Each neighbour is wrapped on its own. With REPEAT and a width of 4, u = 0 gives px = -0.5,
    // so columns 3 and 0 blend across the seam.
    x0 = wrap_index(static_cast<int>(fpx), _w, wrap);
    y0 = wrap_index(static_cast<int>(fpy), _h, wrap);
    x1 = wrap_index(static_cast<int>(fpx) + 1, _w, wrap);
    y1 = wrap_index(static_cast<int>(fpy) + 1, _h, wrap);
}

namespace {

inline bool clipped(const Vec2f& uv, TextureWrap wrap) {
    // Written as a negated inside test so that a NaN coordinate counts as outside.
    return wrap == TextureWrap::CLIP && !(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f);
}

}  // namespace

// Callers check valid() first. Mixes along x in both rows, then between the rows along y.
float TextureSampler::_bilinear(const Vec2f& uv, TextureWrap wrap, int c) const {
    if (clipped(uv, wrap)) return 0.0f;
    int x0, y0, x1, y1;
    float fx, fy;
    _weights(uv, wrap, x0, y0, x1, y1, fx, fy);
    const float top = _channel(x0, y0, c) + (_channel(x1, y0, c) - _channel(x0, y0, c)) * fx;
    const float bottom = _channel(x0, y1, c) + (_channel(x1, y1, c) - _channel(x0, y1, c)) * fx;
    return top + (bottom - top) * fy;
}

Color TextureSampler::sample(const Vec2f& uv, TextureWrap wrap) const {
    if (!valid() || clipped(uv, wrap)) return Color(0, 0, 0, 0);
    int x0, y0, x1, y1;
    float fx, fy;
    _weights(uv, wrap, x0, y0, x1, y1, fx, fy);
    // Weights are computed once and shared by the four channels, which are mixed independently,
    // colour not being weighted by alpha.
    float out[4];
    for (int c = 0; c < 4; ++c) {
        const float top = _channel(x0, y0, c) + (_channel(x1, y0, c) - _channel(x0, y0, c)) * fx;
        const float bottom = _channel(x0, y1, c) + (_channel(x1, y1, c) - _channel(x0, y1, c)) * fx;
        out[c] = top + (bottom - top) * fy;
    }
    return Color(out[0], out[1], out[2], out[3]);
}

float TextureSampler::sample_red(const Vec2f& uv, TextureWrap wrap) const {
    return valid() ? _bilinear(uv, wrap, 0) : 0.0f;
}

float TextureSampler::sample_alpha(const Vec2f& uv, TextureWrap wrap) const {
    return valid() ? _bilinear(uv, wrap, 3) : 0.0f;
}

}  // namespace eng
