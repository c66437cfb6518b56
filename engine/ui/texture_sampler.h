// Reads a texture's picture the way shaders do: texels by index, and bilinear samples at a UV position
// (texel centres at (i + 0.5) / size) with the edge clamped, the picture repeated, or nothing (zero in every
// channel) outside the unit square. L8 reads as opaque grey.
#pragma once

#include <memory>

#include "engine/core/color.h"
#include "engine/core/image.h"
#include "engine/core/vec2f.h"
#include "engine/ui/texture.h"

namespace eng {

// CLIP samples like CLAMP inside the unit square and answers zero outside it (0 <= u, v <= 1 is inside).
enum class TextureWrap { CLAMP, REPEAT, CLIP };

class TextureSampler {
public:
    TextureSampler() = default;  // samples as transparent black
    explicit TextureSampler(const Texture& texture);
    explicit TextureSampler(std::shared_ptr<const Image> image);

    bool valid() const { return _w > 0 && _h > 0; }
    int width() const { return _w; }
    int height() const { return _h; }

    // The texel at (x, y), clamped (CLAMP, CLIP) or wrapped (REPEAT) into the picture.
    Color texel(int x, int y, TextureWrap wrap = TextureWrap::CLAMP) const;
    Color sample(const Vec2f& uv, TextureWrap wrap = TextureWrap::CLAMP) const;
    // Only the red channel (0..1): the masks are single-channel and read this in tight loops.
    float sample_red(const Vec2f& uv, TextureWrap wrap = TextureWrap::CLAMP) const;
    float sample_alpha(const Vec2f& uv, TextureWrap wrap = TextureWrap::CLAMP) const;

private:
    float _channel(int x, int y, int c) const;
    void _weights(const Vec2f& uv, TextureWrap wrap, int& x0, int& y0, int& x1, int& y1, float& fx,
                  float& fy) const;
    float _bilinear(const Vec2f& uv, TextureWrap wrap, int c) const;

    std::shared_ptr<const Image> _image;  // keeps the pixels alive
    const uint8_t* _data = nullptr;
    int _w = 0;
    int _h = 0;
    int _channels = 0;
};

}  // namespace eng
