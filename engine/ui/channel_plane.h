// One channel of a texture's picture as floats 0..1, row by row: the form row pixel functions sample.
// A row of bilinear reads at one offset shares its vertical weights, and when the picture is read at its
// own scale its horizontal weights too, so the inner loops are plain multiply-adds the compiler vectorises.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/image.h"
#include "engine/core/vec2f.h"
#include "engine/ui/pixel_rect.h"
#include "engine/ui/texture_sampler.h"

namespace eng {

class ChannelPlane {
public:
    static constexpr int RED = 0;
    static constexpr int GREEN = 1;
    static constexpr int BLUE = 2;
    static constexpr int ALPHA = 3;

    // Reads `value` everywhere (an unset input reads zero).
    explicit ChannelPlane(float value = 0.0f) : _constant(value) {}
    // Channel 0..3 of the picture; L8 gives its grey in the colour channels and an opaque alpha.
    ChannelPlane(const Image& image, int channel);

    // Copies the rectangle of the picture again; the picture has the plane's size.
    void update(const Image& image, const PixelRect& rect);

    bool is_constant() const { return _values.empty(); }
    int width() const { return _w; }
    int height() const { return _h; }
    int channel() const { return _channel; }
    size_t bytes() const { return _values.size() * sizeof(float); }

    // Where each pixel of a span reads along a row, for reads that are not at the plane's own scale:
    // computed once per span and kept by the caller for every row that reads the same way.
    struct Columns {
        std::vector<int> k0;
        std::vector<int> k1;
        std::vector<float> f;
    };
    // True when reads at this scale and offset into a picture out_width wide share one horizontal weight
    // along the row (and need no Columns).
    bool reads_at_own_scale(int out_width, float scale_x, float offset_x, TextureWrap wrap) const;
    // Fills `columns` for reads of a plane `plane_width` texels wide at the span's UV columns
    // u[0..count-1] × scale_x + offset_x.
    static void columns(Columns& out, int plane_width, const float* u, int count, float scale_x, float offset_x,
                        TextureWrap wrap);

    // Bilinear samples for one span of a row of a picture `out_width` pixels wide being shaded: dst[i] is
    // the plane at UV (u[i] × scale.x + offset.x, v × scale.y + offset.y) for i < count, where u[i] is the UV
    // column of pixel x0 + i. Reads like TextureSampler with the same wrap, and every value depends only on
    // its own pixel, never on where the span starts or ends. `columns` is the table for these horizontal
    // reads, needed unless reads_at_own_scale; the span's entries start at `column_start` (a table made
    // for a whole row serves any part of it).
    void sample_row(float* dst, const float* u, int x0, int count, int out_width, float v, Vec2f offset,
                    Vec2f scale, TextureWrap wrap, const Columns* columns, int column_start = 0) const;

private:

    std::vector<float> _values;  // rows top to bottom; empty for a constant plane
    float _constant = 0.0f;
    int _w = 0;
    int _h = 0;
    int _channel = 0;
};

}  // namespace eng
