// How far two drawings of the same effect are apart as an eye sees them: per channel of their premultiplied
// pixels, each averaged with its eight neighbours first (so that edges within a pixel of each other count
// little, and a shape moved, scaled or turned by more counts fully), over the box holding every pixel that
// has ink in either.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace stone_view_testing {

struct InkDifference {
    double mean = 0.0;  // mean absolute difference per channel, in 1/255
    int max = 0;        // the largest, in 1/255
    int64_t box_pixels = 0;
};

// Within the box (x, y, width, height) of the surfaces only, when given.
inline InkDifference ink_difference(cairo_surface_t* a, cairo_surface_t* b, int bx = 0, int by = 0, int bw = -1, int bh = -1) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int w = cairo_image_surface_get_width(a);
    const int h = cairo_image_surface_get_height(a);
    const int stride = cairo_image_surface_get_stride(a);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    auto pixel = [stride](const unsigned char* p, int x, int y) {
        return *reinterpret_cast<const uint32_t*>(p + static_cast<ptrdiff_t>(y) * stride + static_cast<ptrdiff_t>(x) * 4);
    };
    const int left = std::max(0, bx), top = std::max(0, by);
    const int right = bw < 0 ? w : std::min(w, bx + bw), bottom = bh < 0 ? h : std::min(h, by + bh);
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            if ((pixel(pa, x, y) | pixel(pb, x, y)) >> 24 == 0) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    InkDifference d;
    if (x1 < x0) return d;
    // Channel `shift` of p averaged over the 3 x 3 pixels around (x, y), outside counting as clear.
    auto soft = [&](const unsigned char* p, int x, int y, int shift) {
        int total = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int sx = x + dx, sy = y + dy;
                if (sx >= 0 && sy >= 0 && sx < w && sy < h) total += static_cast<int>((pixel(p, sx, sy) >> shift) & 0xff);
            }
        return total / 9.0;
    };
    double sum = 0.0;
    double largest = 0.0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (int shift = 0; shift < 32; shift += 8) {
                const double diff = std::abs(soft(pa, x, y, shift) - soft(pb, x, y, shift));
                sum += diff;
                largest = std::max(largest, diff);
            }
    d.max = static_cast<int>(std::lround(largest));
    d.box_pixels = static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1);
    d.mean = sum / (4.0 * static_cast<double>(d.box_pixels));
    return d;
}

}  // namespace stone_view_testing
