// A 2D affine transform (two basis columns and an origin) for control rotation, scale and pivots.
#pragma once

#include <cmath>

#include "engine/core/rect2.h"
#include "engine/core/vector2.h"

namespace eng {

struct Transform2D {
    Vector2 x{1.0f, 0.0f};
    Vector2 y{0.0f, 1.0f};
    Vector2 origin;

    constexpr Transform2D() = default;
    constexpr Transform2D(const Vector2& x_axis, const Vector2& y_axis, const Vector2& o)
        : x(x_axis), y(y_axis), origin(o) {}

    static constexpr Transform2D translation(const Vector2& offset) { return Transform2D({1, 0}, {0, 1}, offset); }
    static Transform2D rotation(float radians) {
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        return Transform2D({c, s}, {-s, c}, {});
    }
    static constexpr Transform2D scaling(const Vector2& s) { return Transform2D({s.x, 0}, {0, s.y}, {}); }
    // Scale, then rotate, then move: the order of a control's or sprite's own transform.
    static Transform2D from_parts(float radians, const Vector2& scale, const Vector2& offset) {
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        return Transform2D(Vector2(c, s) * scale.x, Vector2(-s, c) * scale.y, offset);
    }

    constexpr Vector2 xform(const Vector2& v) const { return {x.x * v.x + y.x * v.y + origin.x, x.y * v.x + y.y * v.y + origin.y}; }
    constexpr Vector2 basis_xform(const Vector2& v) const { return {x.x * v.x + y.x * v.y, x.y * v.x + y.y * v.y}; }
    constexpr float determinant() const { return x.x * y.y - x.y * y.x; }
    constexpr bool is_invertible() const { return determinant() != 0.0f; }

    // The inverse of an invertible transform; a collapsed one (zero scale) answers the identity's
    // translation back, so callers test is_invertible() where it matters.
    constexpr Transform2D affine_inverse() const {
        const float det = determinant();
        if (det == 0.0f) return translation(-origin);
        const float idet = 1.0f / det;
        Transform2D r(Vector2(y.y * idet, -x.y * idet), Vector2(-y.x * idet, x.x * idet), Vector2());
        r.origin = -r.basis_xform(origin);
        return r;
    }

    // (a * b).xform(v) == a.xform(b.xform(v)).
    constexpr Transform2D operator*(const Transform2D& b) const {
        return Transform2D(basis_xform(b.x), basis_xform(b.y), xform(b.origin));
    }
    constexpr bool operator==(const Transform2D& o) const = default;

    float get_rotation() const { return std::atan2(x.y, x.x); }
    Vector2 get_scale() const {
        const float sign = determinant() < 0.0f ? -1.0f : 1.0f;
        return {x.length(), y.length() * sign};
    }

    // Bounding box of a transformed rectangle.
    constexpr Rect2 xform_rect(const Rect2& r) const {
        const Vector2 a = xform(r.position);
        Rect2 out(a, Vector2());
        out = out.expand_to(xform(Vector2(r.position.x + r.size.x, r.position.y)));
        out = out.expand_to(xform(Vector2(r.position.x, r.position.y + r.size.y)));
        out = out.expand_to(xform(r.end()));
        return out;
    }
};

}  // namespace eng
