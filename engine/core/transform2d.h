// A 2D affine transform (two basis columns and an origin) for control rotation, scale and pivots.
#pragma once

#include <cmath>

#include "engine/core/rect2f.h"
#include "engine/core/vec2f.h"

namespace eng {

struct Transform2D {
    Vec2f x{1.0f, 0.0f};
    Vec2f y{0.0f, 1.0f};
    Vec2f origin;

    constexpr Transform2D() = default;
    constexpr Transform2D(const Vec2f& x_axis, const Vec2f& y_axis, const Vec2f& o)
        : x(x_axis), y(y_axis), origin(o) {}

    static constexpr Transform2D translation(const Vec2f& offset) { return Transform2D({1, 0}, {0, 1}, offset); }
    static Transform2D rotation(float radians) {
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        return Transform2D({c, s}, {-s, c}, {});
    }
    static constexpr Transform2D scaling(const Vec2f& s) { return Transform2D({s.x, 0}, {0, s.y}, {}); }
    // Scale, then rotate, then move: the order of a control's or sprite's own transform.
    static Transform2D from_parts(float radians, const Vec2f& scale, const Vec2f& offset) {
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        return Transform2D(Vec2f(c, s) * scale.x, Vec2f(-s, c) * scale.y, offset);
    }

    constexpr Vec2f xform(const Vec2f& v) const { return {x.x * v.x + y.x * v.y + origin.x, x.y * v.x + y.y * v.y + origin.y}; }
    constexpr Vec2f basis_xform(const Vec2f& v) const { return {x.x * v.x + y.x * v.y, x.y * v.x + y.y * v.y}; }
    constexpr float determinant() const { return x.x * y.y - x.y * y.x; }
    constexpr bool is_invertible() const { return determinant() != 0.0f; }

    // The inverse of an invertible transform; a collapsed one (zero scale) answers the identity's
    // translation back, so callers test is_invertible() where it matters.
    constexpr Transform2D affine_inverse() const {
        const float det = determinant();
        if (det == 0.0f) return translation(-origin);
        const float idet = 1.0f / det;
        Transform2D r(Vec2f(y.y * idet, -x.y * idet), Vec2f(-y.x * idet, x.x * idet), Vec2f());
        r.origin = -r.basis_xform(origin);
        return r;
    }

    // (a * b).xform(v) == a.xform(b.xform(v)).
    constexpr Transform2D operator*(const Transform2D& b) const {
        return Transform2D(basis_xform(b.x), basis_xform(b.y), xform(b.origin));
    }
    constexpr bool operator==(const Transform2D& o) const = default;

    float get_rotation() const { return std::atan2(x.y, x.x); }
    Vec2f get_scale() const {
        const float sign = determinant() < 0.0f ? -1.0f : 1.0f;
        return {x.length(), y.length() * sign};
    }

    // Bounding box of a transformed rectangle.
    Rect2f xform_rect(const Rect2f& r) const {
        const Vec2f a = xform(r.position);
        Rect2f out(a, Vec2f());
        out = out.expand(xform(Vec2f(r.position.x + r.size.x, r.position.y)));
        out = out.expand(xform(Vec2f(r.position.x, r.position.y + r.size.y)));
        out = out.expand(xform(r.end()));
        return out;
    }
};

}  // namespace eng
