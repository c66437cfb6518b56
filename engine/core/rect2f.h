// An axis-aligned rectangle of floats: position (top-left with y down) and a non-negative size.
#pragma once

#include <algorithm>

#include "engine/core/vec2f.h"

namespace eng {

struct Rect2f {
    Vec2f position;
    Vec2f size;

    constexpr Rect2f() = default;
    constexpr Rect2f(Vec2f position_, Vec2f size_) : position(position_), size(size_) {}
    constexpr Rect2f(float x, float y, float w, float h) : position(x, y), size(w, h) {}
    constexpr bool operator==(const Rect2f&) const = default;

    constexpr Vec2f end() const { return position + size; }
    constexpr Vec2f center() const { return position + size * 0.5f; }
    constexpr float area() const { return size.x * size.y; }
    constexpr bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }

    // Half-open: position <= p < end on both axes.
    constexpr bool has_point(Vec2f p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x && p.y < position.y + size.y;
    }
    // Shared area; with include_borders rectangles that only touch count as well.
    constexpr bool intersects(const Rect2f& o, bool include_borders = false) const {
        const Vec2f e = end();
        const Vec2f oe = o.end();
        if (include_borders) {
            return position.x <= oe.x && o.position.x <= e.x && position.y <= oe.y && o.position.y <= e.y;
        }
        return position.x < oe.x && o.position.x < e.x && position.y < oe.y && o.position.y < e.y;
    }
    // The smallest rectangle holding both.
    Rect2f merge(const Rect2f& o) const {
        const Vec2f lo(std::min(position.x, o.position.x), std::min(position.y, o.position.y));
        const Vec2f hi(std::max(end().x, o.end().x), std::max(end().y, o.end().y));
        return {lo, hi - lo};
    }
    // The smallest rectangle holding this one and the point.
    Rect2f expand(Vec2f p) const {
        const Vec2f lo(std::min(position.x, p.x), std::min(position.y, p.y));
        const Vec2f hi(std::max(end().x, p.x), std::max(end().y, p.y));
        return {lo, hi - lo};
    }
    // Moved out by the amount on every side (in for a negative amount).
    constexpr Rect2f grow(float by) const { return {position - Vec2f(by, by), size + Vec2f(by * 2.0f, by * 2.0f)}; }
};

}  // namespace eng
