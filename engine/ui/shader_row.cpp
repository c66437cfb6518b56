/*
 * Holds the working state for shading one span of one output row at a time. _prepare() sizes the
 * arrays for a picture, and _begin() then sets the position and pixel-centre coordinates of each
 * span, so it must come after. The row function pulls what it needs through texel(), sample() and
 * buffer(); source texels are read on first request, and column positions are cached because they
 * repeat from row to row.
 */
#include "engine/ui/shader_row.h"

#include <cmath>
#include <tuple>

namespace eng {

namespace {

// A NaN passes through unchanged, since both comparisons are false; axis() therefore checks for it
// beforehand.
inline float fclamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// One axis of a clamped bilinear read, as TextureSampler computes it.
inline void axis(float uv, int n, int& i0, int& i1, float& f) {
    if (!std::isfinite(uv)) uv = 0.0f;
    const float fn = static_cast<float>(n);
    const float p = uv * fn - 0.5f;
    // The limits keep the conversion to int in range for huge coordinates while still landing on
    // the edge texels. For n = 4, uv 0.5 gives p = 1.5 and so texels 1 and 2 with f = 0.5; uv 0
    // gives p = -0.5 and texel 0 twice.
    const float fp = std::floor(fclamp(p, -2.0f, fn + 1.0f));
    f = fclamp(p - fp, 0.0f, 1.0f);
    const int i = static_cast<int>(fp);
    i0 = i < 0 ? 0 : (i >= n ? n - 1 : i);
    i1 = i + 1 < 0 ? 0 : (i + 1 >= n ? n - 1 : i + 1);
}

}  // namespace

float* ShaderRow::buffer(int slot) {
    // A slot out of range shares slot 0 rather than failing, so it overwrites whatever is kept
    // there.
    if (slot < 0 || slot >= MAX_BUFFERS) slot = 0;
    if (static_cast<size_t>(slot) >= _buffers.size()) _buffers.resize(static_cast<size_t>(slot) + 1);
    std::vector<float>& b = _buffers[static_cast<size_t>(slot)];
    // Zeroed only when it has to grow. Otherwise it still holds the values of an earlier span, so
    // a row function must write before it reads.
    if (b.size() < static_cast<size_t>(_width)) b.assign(static_cast<size_t>(_width), 0.0f);
    return b.data();
}

void ShaderRow::sample(const TextureChannel& channel, float* dst, Vec2f offset, Vec2f scale) {
    if (!channel.plane) {
        for (int i = 0; i < _count; ++i) dst[i] = 0.0f;
        return;
    }
    const ChannelPlane& plane = *channel.plane;
    const ChannelPlane::Columns* columns = nullptr;
    if (!plane.reads_at_own_scale(_width, scale.x, offset.x, channel.wrap)) {
        columns = &_columns_for(plane, scale.x, offset.x, channel.wrap);
    }
    plane.sample_row(dst, _u.data(), _x0, _count, _width, _v, offset, scale, channel.wrap, columns);
}

const ChannelPlane::Columns& ShaderRow::_columns_for(const ChannelPlane& plane, float scale, float offset,
                                                      TextureWrap wrap) {
    // Slots go by the order of calls within a span: a row function that samples in the same order
    // each time finds its columns ready. Calls past the last slot share it and recompute whenever
    // their key differs.
    const size_t index = _column_call < MAX_COLUMN_SLOTS ? _column_call : MAX_COLUMN_SLOTS - 1;
    ++_column_call;
    // Growing can move the slots, so a returned reference holds only until the next call; sample()
    // uses it at once.
    if (_columns.size() <= index) _columns.resize(index + 1);
    ColumnSlot& slot = _columns[index];
    if (slot.plane_width == plane.width() && slot.x0 == _x0 && slot.count == _count && slot.out_width == _width &&
        slot.scale == scale && slot.offset == offset && slot.wrap == wrap) {
        return slot.columns;
    }
    slot.plane_width = plane.width();
    slot.x0 = _x0;
    slot.count = _count;
    slot.out_width = _width;
    slot.scale = scale;
    slot.offset = offset;
    slot.wrap = wrap;
    ChannelPlane::columns(slot.columns, plane.width(), _u.data(), _count, scale, offset, wrap);
    return slot.columns;
}

void ShaderRow::_prepare(int width, int height) {
    _width = width;
    _height = height;
    _texels_wanted = 0;
    const size_t n = static_cast<size_t>(width);
    // The arrays grow together and never shrink, so the size of _u speaks for the others.
    if (_u.size() < n) {
        _u.resize(n);
        for (auto& t : _texel) t.resize(n);
        for (auto& o : _out) o.resize(n);
    }
}

void ShaderRow::_begin(int y, int x0, int count, const Image& source) {
    _column_call = 0;
    _y = y;
    _x0 = x0;
    _count = count;
    // Coordinates are taken at pixel centres: in a picture 4 wide, column 0 is at 0.125 and column
    // 3 at 0.875.
    _v = (static_cast<float>(y) + 0.5f) / static_cast<float>(_height);
    for (int i = 0; i < count; ++i) _u[i] = (static_cast<float>(x0 + i) + 0.5f) / static_cast<float>(_width);
    _source = &source;
    // Marks the texel arrays as out of date for the new span. _texels_wanted is kept, as it
    // remembers the channels earlier spans asked for.
    _texels_read = 0;
}

const float* ShaderRow::texel(int channel) const {
    channel &= 3;
    const unsigned bit = 1u << channel;
    if (!(_texels_read & bit)) {
        // The channels this row function read on earlier rows come along in the same pass.
        _texels_wanted |= bit;
        // If earlier rows read channels 0 and 3, the first request for either fetches both, and
        // the second finds its bit already set.
        _read_texels(_texels_wanted & ~_texels_read);
    }
    return _texel[channel].data();
}

void ShaderRow::_read_texels(unsigned channels_wanted) const {
    const Image& source = *_source;
    const int sw = static_cast<int>(source.width());
    const int sh = static_cast<int>(source.height());
    const int channels = source.format() == PixelFormat::L8 ? 1 : 4;
    const int count = _count;
    _texels_read |= channels_wanted;
    constexpr float K = 1.0f / 255.0f;
    const uint8_t* data = source.data();
    // The channels to read from the picture's bytes, as (destination, byte within the pixel); a grey
    // picture is opaque and reads its grey in the three colour channels.
    float* dst[4];
    int byte[4];
    int reads = 0;
    for (int c = 0; c < 4; ++c) {
        if (!(channels_wanted & (1u << c))) continue;
        if (channels == 1 && c == 3) {
            float* __restrict d = _texel[3].data();
            for (int i = 0; i < count; ++i) d[i] = 1.0f;
            continue;
        }
        dst[reads] = _texel[c].data();
        byte[reads] = channels == 1 ? 0 : c;
        ++reads;
    }
    if (reads == 0) return;
    if (sw == _width && sh == _height) {
        for (int r = 0; r < reads; ++r) {
            // At equal size each pixel is its own texel, so the bytes are converted without
            // filtering.
            const uint8_t* s = data + (static_cast<size_t>(_y) * sw + _x0) * channels + byte[r];
            float* __restrict d = dst[r];
            for (int i = 0; i < count; ++i) d[i] = s[static_cast<size_t>(i) * channels] * K;
        }
        return;
    }
    int j0, j1;
    float fy;
    axis(_v, sh, j0, j1, fy);
    // The key covers all that the column positions depend on, so rows of the same span position
    // reuse them; only the vertical pair changes with _v.
    if (_texel_columns_key != std::make_tuple(sw, _x0, count, _width)) {
        ChannelPlane::columns(_texel_columns, sw, _u.data(), count, 1.0f, 0.0f, TextureWrap::CLAMP);
        _texel_columns_key = std::make_tuple(sw, _x0, count, _width);
    }
    const int* k0 = _texel_columns.k0.data();
    const int* k1 = _texel_columns.k1.data();
    const float* fx = _texel_columns.f.data();
    const uint8_t* row0 = data + static_cast<size_t>(j0) * sw * channels;
    const uint8_t* row1 = data + static_cast<size_t>(j1) * sw * channels;
    for (int i = 0; i < count; ++i) {
        const size_t a = static_cast<size_t>(k0[i]) * channels;
        const size_t b = static_cast<size_t>(k1[i]) * channels;
        const float f = fx[i];
        for (int r = 0; r < reads; ++r) {
            const float p00 = row0[a + byte[r]] * K;
            const float p01 = row0[b + byte[r]] * K;
            const float p10 = row1[a + byte[r]] * K;
            const float p11 = row1[b + byte[r]] * K;
            // Blends along x in both rows, then between the rows: top 0.2 and bottom 0.6 with fy
            // 0.5 give 0.4.
            const float top = p00 + (p01 - p00) * f;
            const float bottom = p10 + (p11 - p10) * f;
            dst[r][i] = top + (bottom - top) * fy;
        }
    }
}

}  // namespace eng
