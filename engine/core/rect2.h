// An axis-aligned rectangle (position and size) with the set operations layout, clipping and hit tests use.
#pragma once

#include "engine/core/vector2.h"

namespace eng {

struct Rect2 {
    Vector2 position;
    Vector2 size;

    constexpr Rect2() = default;
    constexpr Rect2(const Vector2& pos, const Vector2& extent) : position(pos), size(extent) {}
    constexpr Rect2(float x, float y, float w, float h) : position(x, y), size(w, h) {}

    constexpr Vector2 end() const { return position + size; }
    constexpr Vector2 center() const { return position + size * 0.5f; }
    constexpr float area() const { return size.x * size.y; }
    constexpr bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }
    constexpr bool operator==(const Rect2& o) const = default;

    // Half open: the left and top edges are inside, the right and bottom edges are not.
    constexpr bool has_point(const Vector2& p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x && p.y < position.y + size.y;
    }
    constexpr bool intersects(const Rect2& o) const {
        return position.x < o.position.x + o.size.x && o.position.x < position.x + size.x &&
               position.y < o.position.y + o.size.y && o.position.y < position.y + size.y;
    }
    constexpr bool encloses(const Rect2& o) const {
        return o.position.x >= position.x && o.position.y >= position.y && o.end().x <= end().x &&
               o.end().y <= end().y;
    }
    // The overlap, or an empty rectangle at the nearer corner when there is none.
    constexpr Rect2 intersection(const Rect2& o) const {
        const Vector2 p = position.max(o.position);
        const Vector2 e = end().min(o.end());
        if (e.x <= p.x || e.y <= p.y) return Rect2(p, Vector2());
        return Rect2(p, e - p);
    }
    // The smallest rectangle holding both.
    constexpr Rect2 merge(const Rect2& o) const {
        const Vector2 p = position.min(o.position);
        const Vector2 e = end().max(o.end());
        return Rect2(p, e - p);
    }
    constexpr Rect2 expand_to(const Vector2& p) const {
        const Vector2 a = position.min(p);
        const Vector2 e = end().max(p);
        return Rect2(a, e - a);
    }
    constexpr Rect2 grow(float by) const { return Rect2(position - Vector2(by, by), size + Vector2(by, by) * 2.0f); }
    constexpr Rect2 grow_sides(float left, float top, float right, float bottom) const {
        return Rect2(position.x - left, position.y - top, size.x + left + right, size.y + top + bottom);
    }
};

}  // namespace eng
