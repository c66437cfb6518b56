// A plane of floats kept as its rows' spans that are not 0: runs of exactly 1 and runs of other values.
// Masks and shading terms derived from a shell picture are 0 or 1 almost everywhere, so they keep in a
// small share of their size and come back bit for bit. Used by the jade clip and shell term caches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lm {

class PackedFloatPlane {
public:
    PackedFloatPlane() = default;
    // The width × height values, rows top to bottom.
    PackedFloatPlane(const float* values, int width, int height);

    int width() const { return _w; }
    int height() const { return _h; }
    size_t bytes() const;
    // Writes every value back into width × height floats.
    void unpack(float* out) const;

private:
    struct Span {
        int32_t x = 0;
        int32_t n = 0;
        int64_t values = -1;  // into _values; -1: all 1
    };
    int _w = 0;
    int _h = 0;
    std::vector<size_t> _rows;  // first span of each row, and one past the last
    std::vector<Span> _spans;
    std::vector<float> _values;
};

}  // namespace lm
