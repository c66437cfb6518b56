// A rectangle of whole pixels, columns x0 <= x < x1 and rows y0 <= y < y1: the part of a picture that
// changed between two versions, or the part of a material's result that has to be shaded again.
#pragma once

#include <algorithm>

namespace eng {

struct PixelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    constexpr PixelRect() = default;
    constexpr PixelRect(int x0_, int y0_, int x1_, int y1_) : x0(x0_), y0(y0_), x1(x1_), y1(y1_) {}
    static constexpr PixelRect of_size(int width, int height) { return PixelRect(0, 0, width, height); }

    constexpr bool empty() const { return x1 <= x0 || y1 <= y0; }
    constexpr int width() const { return empty() ? 0 : x1 - x0; }
    constexpr int height() const { return empty() ? 0 : y1 - y0; }
    constexpr long long area() const { return static_cast<long long>(width()) * height(); }

    // The smallest rectangle holding both; an empty side adds nothing.
    PixelRect united(const PixelRect& o) const {
        if (o.empty()) return empty() ? PixelRect() : *this;
        if (empty()) return o;
        return PixelRect(std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1));
    }
    // The shared part, or an empty rectangle.
    PixelRect intersected(const PixelRect& o) const {
        const PixelRect r(std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1));
        return r.empty() ? PixelRect() : r;
    }

    constexpr bool operator==(const PixelRect&) const = default;
};

}  // namespace eng
