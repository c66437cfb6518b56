// Shared numeric helpers: rounding halves away from zero, saturating casts, safe clamps and modulo.
// Every module uses these instead of ad-hoc std:: calls so results match across the code base.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <numbers>

namespace eng {

// The circle constants every drawing and geometry file uses, in double and float.
inline constexpr double PI = std::numbers::pi;
inline constexpr double TAU = 2.0 * std::numbers::pi;
inline constexpr double HALF_PI = 0.5 * std::numbers::pi;
inline constexpr float PI_F = std::numbers::pi_v<float>;
inline constexpr float TAU_F = 2.0f * std::numbers::pi_v<float>;

// Any whole number as the argument of a "%lld" in Log::format; unsigned values beyond the range stop at
// its top instead of turning negative.
template <std::integral T>
constexpr long long lld(T v) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(long long)) {
        constexpr auto top = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
        return static_cast<unsigned long long>(v) > top ? std::numeric_limits<long long>::max()
                                                        : static_cast<long long>(v);
    } else {
        return static_cast<long long>(v);
    }
}

// Clamp that is defined for lo > hi: v < lo ? lo : (v > hi ? hi : v).
constexpr int64_t clampi(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr double clampf(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Saturating double -> int64: NaN gives 0, +-inf and out-of-range values give the limits.
inline int64_t to_int64_saturating(double v) {
    if (std::isnan(v)) return 0;
    // 2^63 is exactly representable; anything at or above it saturates.
    if (v >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (v < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// Round to the nearest whole number, halves away from zero, saturating.
inline int64_t round_half_away(double v) { return to_int64_saturating(std::round(v)); }

// Round to the nearest multiple of 5 / 10, halves away from zero.
inline int64_t round5(double v) { return to_int64_saturating(std::round(v / 5.0) * 5.0); }
inline int64_t round10(double v) { return to_int64_saturating(std::round(v / 10.0) * 10.0); }

// Whole-number cut toward zero (JSON fractions, integer settings), saturating.
inline int64_t trunc_to_int64(double v) { return to_int64_saturating(std::trunc(v)); }

// Modulo in 0 .. |m|-1 for any sign of a; m == 0 answers 0.
constexpr int64_t posmod(int64_t a, int64_t m) {
    if (m == 0) return 0;
    if (m < 0) m = -m;
    int64_t r = a % m;
    return r < 0 ? r + m : r;
}

inline double posfmod(double a, double m) {
    if (m == 0.0) return 0.0;
    double r = std::fmod(a, m);
    return r < 0.0 ? r + std::fabs(m) : r;
}

// Wrapping seed arithmetic: a * mul + add computed in uint64 and cast back.
constexpr int64_t seed_mix(int64_t a, int64_t mul, int64_t add) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(mul) + static_cast<uint64_t>(add));
}
constexpr int64_t wrap_add(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
constexpr int64_t wrap_mul(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Saturating money arithmetic: a result beyond the int64 range stops at its limit instead of wrapping.
constexpr int64_t sat_add(int64_t a, int64_t b) {
    constexpr int64_t top = std::numeric_limits<int64_t>::max(), bottom = std::numeric_limits<int64_t>::min();
    int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out)) return b > 0 ? top : bottom;
    return out;
}
constexpr int64_t sat_sub(int64_t a, int64_t b) {
    constexpr int64_t top = std::numeric_limits<int64_t>::max(), bottom = std::numeric_limits<int64_t>::min();
    int64_t out = 0;
    if (__builtin_sub_overflow(a, b, &out)) return b < 0 ? top : bottom;
    return out;
}
constexpr int64_t sat_mul(int64_t a, int64_t b) {
    constexpr int64_t top = std::numeric_limits<int64_t>::max(), bottom = std::numeric_limits<int64_t>::min();
    int64_t out = 0;
    if (__builtin_mul_overflow(a, b, &out)) return (a < 0) != (b < 0) ? bottom : top;
    return out;
}

inline bool is_finite(double v) { return std::isfinite(v); }

// Approximate equality of two reals: a difference below 0.00001, scaled by the magnitude above 1.
inline bool is_equal_approx(double a, double b) {
    if (a == b) return true;
    double tolerance = 0.00001 * std::fabs(a);
    if (tolerance < 0.00001) tolerance = 0.00001;
    return std::fabs(a - b) < tolerance;
}

}  // namespace eng
