/*
 * Stores pixels in one tightly packed byte vector and does bounds-checked access, filling, clipped
 * copying and format conversion on it. Both checked ways of building an image leave it at its
 * empty default when a side or the byte count is wrong, so a non-empty image has matching sides,
 * format and bytes. converted() relies on copy_region(), which in turn goes through get_pixel()
 * and set_pixel() when formats differ.
 */
#include "engine/core/image.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace eng {

namespace {
bool side_ok(int64_t side) { return side >= 1 && side <= Image::MAX_SIDE; }
}  // namespace

Image::Image(int64_t width, int64_t height, PixelFormat format) {
    if (!side_ok(width) || !side_ok(height)) return;
    _width = width;
    _height = height;
    _format = format;
    // The side limit keeps this product small: 4096 × 4096 × 4 is 67,108,864 bytes.
    _bytes.assign(static_cast<size_t>(width * height * channels_of(format)), 0);
}

Image Image::from_bytes(int64_t width, int64_t height, PixelFormat format, std::vector<uint8_t> bytes) {
    Image image;
    if (!side_ok(width) || !side_ok(height)) return image;
    if (bytes.size() != static_cast<size_t>(width * height * channels_of(format))) return image;
    image._width = width;
    image._height = height;
    image._format = format;
    image._bytes = std::move(bytes);
    return image;
}

Rgba8 Image::get_pixel(int64_t x, int64_t y) const {
    if (!has_pixel(x, y)) return Rgba8{0, 0, 0, 0};
    // In an RGBA8 image 10 wide, pixel (2, 3) starts at byte (3 × 10 + 2) × 4 = 128.
    const uint8_t* p = _bytes.data() + static_cast<size_t>((y * _width + x) * channels());
    if (_format == PixelFormat::L8) return Rgba8{p[0], p[0], p[0], 255};
    return Rgba8{p[0], p[1], p[2], p[3]};
}

void Image::set_pixel(int64_t x, int64_t y, Rgba8 colour) {
    if (!has_pixel(x, y)) return;
    uint8_t* p = _bytes.data() + static_cast<size_t>((y * _width + x) * channels());
    if (_format == PixelFormat::L8) {
        p[0] = luminance(colour);
        return;
    }
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

void Image::fill(Rgba8 colour) {
    if (_format == PixelFormat::L8) {
        std::fill(_bytes.begin(), _bytes.end(), luminance(colour));
        return;
    }
    for (size_t i = 0; i + 3 < _bytes.size(); i += 4) {
        _bytes[i] = colour.r;
        _bytes[i + 1] = colour.g;
        _bytes[i + 2] = colour.b;
        _bytes[i + 3] = colour.a;
    }
}

void Image::copy_region(const Image& src, int64_t src_x, int64_t src_y, int64_t w, int64_t h, int64_t dst_x,
                        int64_t dst_y) {
    if (src.empty() || empty() || w <= 0 || h <= 0) return;
    // Sides are at most MAX_SIDE, so clamping every coordinate to a few times that keeps the sums below
    // exact and overflow-free whatever the caller passed.
    const int64_t LIMIT = 4 * MAX_SIDE;
    auto lim = [LIMIT](int64_t v) { return v < -LIMIT ? -LIMIT : (v > LIMIT ? LIMIT : v); };
    src_x = lim(src_x);
    src_y = lim(src_y);
    dst_x = lim(dst_x);
    dst_y = lim(dst_y);
    w = lim(w);
    h = lim(h);
    // Clip against the source, then the destination, shifting both origins together.
    if (src_x < 0) {
        // With src_x = -3, w = 10 and dst_x = 5, the three missing columns are dropped: w becomes
        // 7, dst_x 8 and src_x 0.
        w += src_x;
        dst_x -= src_x;
        src_x = 0;
    }
    if (src_y < 0) {
        h += src_y;
        dst_y -= src_y;
        src_y = 0;
    }
    if (dst_x < 0) {
        // This can only raise src_x, so the source clipping done above still holds.
        w += dst_x;
        src_x -= dst_x;
        dst_x = 0;
    }
    if (dst_y < 0) {
        h += dst_y;
        src_y -= dst_y;
        dst_y = 0;
    }
    // The near edges are settled, so only the far ones remain; a region wholly outside ends with a
    // size of 0 or less.
    w = std::min({w, src._width - src_x, _width - dst_x});
    h = std::min({h, src._height - src_y, _height - dst_y});
    if (w <= 0 || h <= 0) return;

    if (src._format == _format) {
        const int64_t c = channels();
        for (int64_t row = 0; row < h; ++row) {
            // Each side uses its own width for the row offset, so rows are copied singly.
            const uint8_t* from = src._bytes.data() + static_cast<size_t>(((src_y + row) * src._width + src_x) * c);
            uint8_t* to = _bytes.data() + static_cast<size_t>(((dst_y + row) * _width + dst_x) * c);
            std::memcpy(to, from, static_cast<size_t>(w * c));
        }
        return;
    }
    for (int64_t row = 0; row < h; ++row) {
        for (int64_t col = 0; col < w; ++col) {
            // Going to L8 drops alpha; going to RGBA8 repeats the grey and sets alpha to 255.
            set_pixel(dst_x + col, dst_y + row, src.get_pixel(src_x + col, src_y + row));
        }
    }
}

Image Image::converted(PixelFormat format) const {
    if (format == _format || empty()) {
        Image copy = *this;
        // An empty image has no pixels to convert, so only its format changes.
        if (empty()) copy._format = format;
        return copy;
    }
    Image out(_width, _height, format);
    out.copy_region(*this, 0, 0, _width, _height, 0, 0);
    return out;
}

}  // namespace eng
