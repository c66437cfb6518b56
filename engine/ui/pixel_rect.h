// A rectangle of whole pixels, columns x .. x + width - 1 and rows y .. y + height - 1: the part of a
// frame or picture that changed since the one before, or the part of a material's result to shade again.
#pragma once

#include <algorithm>

namespace eng {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    static constexpr PixelRect of_size(int w, int h) { return PixelRect{0, 0, w, h}; }
    // Columns x0 <= x < x1 and rows y0 <= y < y1; empty when the edges cross.
    static constexpr PixelRect from_edges(int x0, int y0, int x1, int y1) {
        return x1 <= x0 || y1 <= y0 ? PixelRect{} : PixelRect{x0, y0, x1 - x0, y1 - y0};
    }

    bool empty() const { return width <= 0 || height <= 0; }
    // One past the last column and row.
    constexpr int right() const { return x + width; }
    constexpr int bottom() const { return y + height; }
    long long area() const { return empty() ? 0 : static_cast<long long>(width) * height; }

    // The smallest rectangle holding both; an empty side adds nothing.
    PixelRect united(const PixelRect& o) const {
        if (o.empty()) return empty() ? PixelRect{} : *this;
        if (empty()) return o;
        return from_edges(std::min(x, o.x), std::min(y, o.y), std::max(right(), o.right()),
                          std::max(bottom(), o.bottom()));
    }
    // The shared part, or an empty rectangle.
    PixelRect intersected(const PixelRect& o) const {
        return from_edges(std::max(x, o.x), std::max(y, o.y), std::min(right(), o.right()),
                          std::min(bottom(), o.bottom()));
    }

    bool operator==(const PixelRect&) const = default;
};

}  // namespace eng
