// What a row pixel function sees and writes for one span of one row of the picture being shaded: the
// pixels' UV, the shaded texture's colour there, the four output channels and scratch rows of its own.
// All arrays hold count() floats, element i for column x0() + i. Each worker thread has its own ShaderRow.
#pragma once

#include <tuple>
#include <vector>

#include "engine/core/image.h"
#include "engine/core/vec2f.h"
#include "engine/ui/texture_channel.h"

namespace eng {

class ShaderRow {
public:
    static constexpr int MAX_BUFFERS = 96;

    // The span: columns x0() .. x0() + count() - 1 of row y() of a width() × height() picture.
    int y() const { return _y; }
    int x0() const { return _x0; }
    int count() const { return _count; }
    int width() const { return _width; }
    int height() const { return _height; }

    // UV of the pixel centres: one row coordinate, and a column coordinate per pixel.
    float v() const { return _v; }
    const float* u() const { return _u.data(); }
    // The shaded texture's straight colour at each pixel, channel 0..3 (red, green, blue, alpha); each
    // channel is read from the picture the first time the row asks for it.
    const float* texel(int channel) const;
    // Where the function writes the straight colour of every pixel of the span; clamped to 0..1
    // afterwards, NaN giving 0.
    float* out(int channel) { return _out[channel & 3].data(); }
    // Scratch rows, slot 0..MAX_BUFFERS-1 (any other slot gives slot 0), holding whatever an earlier row
    // left in them.
    float* buffer(int slot);

    // dst[i] = the channel at UV (u()[i] × scale.x + offset.x, v() × scale.y + offset.y), bilinear. Reads
    // at the channel's own scale share their weights along the row; other reads keep their column weights
    // for the next rows of the same span.
    void sample(const TextureChannel& channel, float* dst, Vec2f offset = Vec2f(), Vec2f scale = Vec2f(1, 1));

private:
    friend class MaterialEvaluator;
    // Sizes the arrays for spans of a width × height picture.
    void _prepare(int width, int height);
    // Sets the span and fills the UV array; texel channels come from the source picture on first use.
    void _begin(int y, int x0, int count, const Image& source);
    // Fills the texel channels of the mask from the source picture, read at its own size when it
    // matches, and bilinear at the pixel centres otherwise.
    void _read_texels(unsigned channels_wanted) const;

    int _y = 0;
    int _x0 = 0;
    int _count = 0;
    int _width = 0;
    int _height = 0;
    float _v = 0.0f;
    std::vector<float> _u;
    const Image* _source = nullptr;
    mutable unsigned _texels_read = 0;    // bit per channel read for this span
    mutable unsigned _texels_wanted = 0;  // and asked for on any span since _prepare
    mutable std::vector<float> _texel[4];
    std::vector<float> _out[4];
    std::vector<std::vector<float>> _buffers;

    // Column tables of the reads that need them, by their order within the row: a row function makes the
    // same reads in the same order on every row, so the n-th such read finds its table in slot n.
    struct ColumnSlot {
        int plane_width = -1;
        int x0 = 0;
        int count = 0;
        int out_width = 0;
        float scale = 0.0f;
        float offset = 0.0f;
        TextureWrap wrap = TextureWrap::CLAMP;
        ChannelPlane::Columns columns;
    };
    static constexpr size_t MAX_COLUMN_SLOTS = 256;
    const ChannelPlane::Columns& _columns_for(const ChannelPlane& plane, float scale, float offset, TextureWrap wrap);
    std::vector<ColumnSlot> _columns;
    size_t _column_call = 0;
    // The same for the source texels of a picture shaded at another size: (source width, x0, count, width).
    mutable std::tuple<int, int, int, int> _texel_columns_key{-1, 0, 0, 0};
    mutable ChannelPlane::Columns _texel_columns;
};

}  // namespace eng
