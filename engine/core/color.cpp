/*
 * Converts between RGB and HSV and blends, clamps and rounds channels. Hue is a fraction of a turn
 * cut into six sectors, each with its own order of largest, middle and smallest channel.
 */
#include "engine/core/color.h"

#include <algorithm>
#include <cmath>

#include "engine/core/numbers.h"

namespace eng {

Color Color::from_hsv(double hue, double saturation, double value, double alpha) {
    if (saturation == 0.0) return Color(value, value, value, alpha);
    double h = posfmod(hue, 1.0) * 6.0;
    if (h >= 6.0) h = 0.0;  // a fraction just below 1 can round up to a full turn
    // Hue 0.25 at full saturation and value gives h 1.5, so sector 1 and f 0.5; q is 0.5 and p is
    // 0, which makes (0.5, 1, 0).
    const int sector = static_cast<int>(std::floor(h));
    const double f = h - sector;
    const double p = value * (1.0 - saturation);
    const double q = value * (1.0 - saturation * f);
    const double t = value * (1.0 - saturation * (1.0 - f));
    switch (sector) {
        case 0: return Color(value, t, p, alpha);
        case 1: return Color(q, value, p, alpha);
        case 2: return Color(p, value, t, alpha);
        case 3: return Color(p, q, value, alpha);
        case 4: return Color(t, p, value, alpha);
        default: return Color(value, p, q, alpha);
    }
}

double Color::value() const { return std::max({r, g, b}); }

double Color::saturation() const {
    const double hi = std::max({r, g, b});
    const double lo = std::min({r, g, b});
    const double delta = hi - lo;
    // Black has no largest channel to divide by and answers 0.
    return hi > 0.0 ? delta / hi : 0.0;
}

double Color::hue() const {
    const double hi = std::max({r, g, b});
    const double lo = std::min({r, g, b});
    const double delta = hi - lo;
    if (delta == 0.0) return 0.0;
    double h;
    if (r == hi) {
        h = (g - b) / delta;
    } else if (g == hi) {
        // Undoes from_hsv: (0.5, 1, 0) gives 2 - 0.5 = 1.5, and a sixth of that is 0.25.
        h = 2.0 + (b - r) / delta;
    } else {
        h = 4.0 + (r - g) / delta;
    }
    h /= 6.0;
    // Red largest with more blue than green comes out negative: (1, 0, 0.5) gives about -0.083,
    // wrapped to 0.917.
    if (h < 0.0) h += 1.0;
    return h;
}

Color Color::lerp(const Color& to, double t) const {
    return Color(eng::lerp(r, to.r, t), eng::lerp(g, to.g, t), eng::lerp(b, to.b, t), eng::lerp(a, to.a, t));
}

Color Color::clamped() const {
    return Color(clampf(r, 0.0, 1.0), clampf(g, 0.0, 1.0), clampf(b, 0.0, 1.0), clampf(a, 0.0, 1.0));
}

uint8_t Color::to_byte(double channel) {
    if (!(channel > 0.0)) return 0;  // also NaN
    return static_cast<uint8_t>(round_half_away(clampf(channel, 0.0, 1.0) * 255.0));
}

}  // namespace eng
