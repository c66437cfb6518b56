/*
 * Holds brightness and alpha as separate grids of doubles, starting black and transparent, and
 * converts them to 8-bit images only on export, so drawing loses no precision to rounding.
 */
#include "art_raster.h"

#include <cmath>

#include "engine/core/numbers.h"

namespace art {

ArtRaster::ArtRaster(int64_t width, int64_t height)
    : _width(width),
      _height(height),
      _lum(static_cast<size_t>(width * height), 0.0),
      _alpha(static_cast<size_t>(width * height), 0.0) {}

// Clamps first, so overshoot cannot wrap round; 0.5 becomes 127.5 and rounds to 128.
uint8_t ArtRaster::to_byte(double v) {
    return static_cast<uint8_t>(std::lround(eng::clampf(v, 0.0, 1.0) * 255.0));
}

eng::Image ArtRaster::to_rgba() const {
    eng::Image image(_width, _height, eng::PixelFormat::RGBA8);
    for (int64_t y = 0; y < _height; ++y) {
        for (int64_t x = 0; x < _width; ++x) {
            const uint8_t l = to_byte(lum(x, y));
            image.set_pixel(x, y, eng::Rgba8{l, l, l, to_byte(alpha(x, y))});
        }
    }
    return image;
}

eng::Image ArtRaster::to_grey() const {
    eng::Image image(_width, _height, eng::PixelFormat::L8);
    // Writes straight into the pixels, one byte each, with rows exactly _width bytes apart.
    uint8_t* out = image.data();
    for (int64_t y = 0; y < _height; ++y) {
        for (int64_t x = 0; x < _width; ++x) out[y * _width + x] = to_byte(lum(x, y));
    }
    return image;
}

}  // namespace art
