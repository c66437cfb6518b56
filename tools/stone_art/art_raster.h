// A picture being baked: one grey level and one alpha per pixel as real numbers (0..1), turned into
// the 8-bit RGBA (grey, straight alpha) or one-channel grey PNG pictures the game ships.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/image.h"

namespace art {

class ArtRaster {
public:
    ArtRaster(int64_t width, int64_t height);

    int64_t width() const { return _width; }
    int64_t height() const { return _height; }
    double& lum(int64_t x, int64_t y) { return _lum[index(x, y)]; }
    double& alpha(int64_t x, int64_t y) { return _alpha[index(x, y)]; }
    double lum(int64_t x, int64_t y) const { return _lum[index(x, y)]; }
    double alpha(int64_t x, int64_t y) const { return _alpha[index(x, y)]; }

    // Red, green and blue all carry the grey level; alpha the alpha.
    eng::Image to_rgba() const;
    // The grey level alone (alpha dropped).
    eng::Image to_grey() const;
    // A real value 0..1 as a byte, rounded to nearest; out-of-range values are clamped.
    static uint8_t to_byte(double v);

private:
    size_t index(int64_t x, int64_t y) const { return static_cast<size_t>(y * _width + x); }

    int64_t _width = 0;
    int64_t _height = 0;
    std::vector<double> _lum;
    std::vector<double> _alpha;
};

}  // namespace art
