#include "render/packed_float_plane.h"

#include <algorithm>
#include <cmath>

namespace lm {

PackedFloatPlane::PackedFloatPlane(const float* values, int width, int height)
    : _w(width > 0 ? width : 0), _h(height > 0 ? height : 0) {
    _rows.reserve(static_cast<size_t>(_h) + 1);
    for (int y = 0; y < _h; ++y) {
        _rows.push_back(_spans.size());
        const float* r = values + static_cast<size_t>(y) * static_cast<size_t>(_w);
        for (int x = 0; x < _w;) {
            // Exactly 0 only: a -0 or a NaN is kept as a value, so every bit comes back.
            if (r[x] == 0.0f && !std::signbit(r[x])) {
                ++x;
                continue;
            }
            Span span;
            span.x = x;
            if (r[x] == 1.0f) {
                while (x < _w && r[x] == 1.0f) ++x;
            } else {
                span.values = static_cast<int64_t>(_values.size());
                while (x < _w && !(r[x] == 0.0f && !std::signbit(r[x])) && r[x] != 1.0f) _values.push_back(r[x++]);
            }
            span.n = x - span.x;
            _spans.push_back(span);
        }
    }
    _rows.push_back(_spans.size());
    _spans.shrink_to_fit();
    _values.shrink_to_fit();
}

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
