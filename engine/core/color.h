// An RGBA colour with real channels (nominally 0..1) and the HSV conversions the colour generators use.
#pragma once

#include <cstdint>

namespace eng {

class Color {
public:
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 1.0;

    constexpr Color() = default;
    constexpr Color(double red, double green, double blue, double alpha = 1.0) : r(red), g(green), b(blue), a(alpha) {}

    // Standard HSV to RGB; the hue is a fraction of a full turn and wraps, so 1.25 equals 0.25.
    static Color from_hsv(double hue, double saturation, double value, double alpha = 1.0);

    // Hue (fraction 0..1), saturation and value read back from the RGB channels.
    double hue() const;
    double saturation() const;
    double value() const;

    // Interpolates all four channels.
    Color lerp(const Color& to, double t) const;
    Color operator*(const Color& o) const { return Color(r * o.r, g * o.g, b * o.b, a * o.a); }
    // Every channel clamped into 0..1.
    Color clamped() const;

    // One channel as an 8-bit value: clamped to 0..1, times 255, rounded half away from zero.
    static uint8_t to_byte(double channel);

    bool operator==(const Color& o) const = default;
};

}  // namespace eng
