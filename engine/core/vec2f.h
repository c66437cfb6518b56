// A 2D point or vector of floats (UV, logical pixels), with the usual arithmetic.
#pragma once

#include <cmath>

namespace eng {

// Computes on two floats held by value, so the operators return new vectors and leave their
// operands alone. The compound assignments are built from the binary operators, and the distance
// functions from subtraction and length, so a changed formula carries over to them. What needs the
// math library, such as length and rotation, is not constexpr; the rest can run at compile time.
struct Vec2f {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2f() = default;
    constexpr Vec2f(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2f operator+(Vec2f o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2f operator-(Vec2f o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2f operator-() const { return {-x, -y}; }
    constexpr Vec2f operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2f operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2f operator*(Vec2f o) const { return {x * o.x, y * o.y}; }  // per component
    constexpr Vec2f operator/(Vec2f o) const { return {x / o.x, y / o.y}; }
    constexpr Vec2f& operator+=(Vec2f o) { return *this = *this + o; }
    constexpr Vec2f& operator-=(Vec2f o) { return *this = *this - o; }
    constexpr Vec2f& operator*=(float s) { return *this = *this * s; }
    constexpr Vec2f& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Vec2f&) const = default;
    friend constexpr Vec2f operator*(float s, Vec2f v) { return v * s; }

    constexpr float dot(Vec2f o) const { return x * o.x + y * o.y; }
    // Signed: positive when o lies counter-clockwise from this with y up. (1, 0) cross (0, 1) is
    // 1, the reverse is -1.
    constexpr float cross(Vec2f o) const { return x * o.y - y * o.x; }
    constexpr float length_squared() const { return x * x + y * y; }
    // hypot keeps large components from overflowing when squared: (3e20, 4e20) gives 5e20, where
    // length_squared() is infinite.
    float length() const { return std::hypot(x, y); }
    float distance_to(Vec2f o) const { return (o - *this).length(); }
    constexpr float distance_squared_to(Vec2f o) const { return (o - *this).length_squared(); }
    // Unit length; the zero vector stays zero.
    Vec2f normalized() const {
        const float len = length();
        return len > 0.0f ? Vec2f(x / len, y / len) : Vec2f();
    }
    // Turned by radians (counter-clockwise with y up, clockwise on a y-down screen).
    Vec2f rotated(float radians) const {
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        return {x * c - y * s, x * s + y * c};
    }
    // t is not clamped: from 0 to 10, t = 1.5 gives 15.
    constexpr Vec2f lerp(Vec2f to, float t) const { return {x + (to.x - x) * t, y + (to.y - y) * t}; }
    bool is_finite() const { return std::isfinite(x) && std::isfinite(y); }
};

}  // namespace eng
