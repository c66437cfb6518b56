// A 2D point or extent with float components: positions, sizes and offsets of the display layers.
#pragma once

#include <cmath>

namespace eng {

// Does its arithmetic one component at a time on a pair of floats. Operators and helpers return
// new values; only the compound assignments change the object in place.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_value, float y_value) : x(x_value), y(y_value) {}

    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(const Vector2& o) const { return {x * o.x, y * o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2 operator/(const Vector2& o) const { return {x / o.x, y / o.y}; }
    Vector2& operator+=(const Vector2& o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(const Vector2& o) { x -= o.x; y -= o.y; return *this; }
    // s is a copy, so v *= v.x scales y by the old x too.
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vector2& o) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float length_squared() const { return x * x + y * y; }
    constexpr float dot(const Vector2& o) const { return x * o.x + y * o.y; }
    float distance_to(const Vector2& o) const { return (*this - o).length(); }
    Vector2 floor() const { return {std::floor(x), std::floor(y)}; }
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3, while floor() takes -2.5 to -3
    // and 2.5 to 2.
    Vector2 round() const { return {std::round(x), std::round(y)}; }
    Vector2 abs() const { return {std::fabs(x), std::fabs(y)}; }
    // A positive angle turns x toward y: a quarter turn takes (1, 0) to about (0, 1), which is
    // down on a y-down screen.
    Vector2 rotated(float radians) const {
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        return {x * c - y * s, x * s + y * c};
    }
    // Chosen per component, so the result may equal neither input: (1, 5) and (3, 2) give (3, 5).
    constexpr Vector2 max(const Vector2& o) const { return {x > o.x ? x : o.x, y > o.y ? y : o.y}; }
    constexpr Vector2 min(const Vector2& o) const { return {x < o.x ? x : o.x, y < o.y ? y : o.y}; }
    // Linear blend toward o by t (0 = this, 1 = o).
    constexpr Vector2 lerp(const Vector2& o, float t) const { return {x + (o.x - x) * t, y + (o.y - y) * t}; }
};

// A member operator needs the vector on the left; this allows 2.0f * v.
constexpr Vector2 operator*(float s, const Vector2& v) { return v * s; }

}  // namespace eng
