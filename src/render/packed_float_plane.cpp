/*
 * Packs a plane by scanning each row from left to right, skipping zeros and recording the rest as
 * spans, with an index of where each row's spans begin. Unpacking reverses this by filling with
 * zeros and writing the spans over them.
 */
#include "render/packed_float_plane.h"

#include <algorithm>
#include <cstring>

namespace lm {

namespace {

// Exactly +0 and exactly 1, by their bits: a -0 or a NaN is kept as a value, so every bit comes back.
constexpr uint32_t ZERO_BITS = 0u;
constexpr uint32_t ONE_BITS = 0x3f800000u;

}  // namespace

// A width or height of zero or less gives an empty plane, and values is then not read.
PackedFloatPlane::PackedFloatPlane(const float* values, int width, int height)
    : _w(width > 0 ? width : 0), _h(height > 0 ? height : 0) {
    _rows.reserve(static_cast<size_t>(_h) + 1);
    std::vector<uint32_t> bits(static_cast<size_t>(_w));
    for (int y = 0; y < _h; ++y) {
        _rows.push_back(_spans.size());
        const float* r = values + static_cast<size_t>(y) * static_cast<size_t>(_w);
        // Compares the values as integers, since a float comparison would take -0 for 0 and lose
        // its sign.
        std::memcpy(bits.data(), r, bits.size() * sizeof(float));
        const uint32_t* b = bits.data();
        for (int x = 0; x < _w;) {
            if (b[x] == ZERO_BITS) {
                ++x;
                continue;
            }
            Span span;
            span.x = x;
            // The row 0, 1, 1, 0.5, 0 gives two spans: x = 1, n = 2 with no stored values, and x =
            // 3, n = 1 with 0.5 stored.
            if (b[x] == ONE_BITS) {
                while (x < _w && b[x] == ONE_BITS) ++x;
            } else {
                while (x < _w && b[x] != ZERO_BITS && b[x] != ONE_BITS) ++x;
                span.values = static_cast<int64_t>(_values.size());
                _values.insert(_values.end(), r + span.x, r + x);
            }
            span.n = x - span.x;
            _spans.push_back(span);
        }
    }
    // Closes the last row, so row y is always the spans from _rows[y] up to _rows[y + 1]; a row of
    // zeros has both equal.
    _rows.push_back(_spans.size());
    _spans.shrink_to_fit();
    _values.shrink_to_fit();
}

// Counts the memory reserved by the vectors, without the object itself.
size_t PackedFloatPlane::bytes() const {
    return _rows.capacity() * sizeof(size_t) + _spans.capacity() * sizeof(Span) + _values.capacity() * sizeof(float);
}

void PackedFloatPlane::unpack(float* out) const {
    std::fill_n(out, static_cast<size_t>(_w) * static_cast<size_t>(_h), 0.0f);
    for (int y = 0; y < _h; ++y) {
        float* r = out + static_cast<size_t>(y) * static_cast<size_t>(_w);
        for (size_t i = _rows[static_cast<size_t>(y)]; i < _rows[static_cast<size_t>(y) + 1]; ++i) {
            const Span& s = _spans[i];
            if (s.values < 0) {
                std::fill_n(r + s.x, s.n, 1.0f);
            } else {
                std::copy_n(_values.data() + s.values, s.n, r + s.x);
            }
        }
    }
}

}  // namespace lm
