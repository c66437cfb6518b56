/*
 * Pins the edge cases of the small number helpers: rounding halves, converting doubles that do not
 * fit, clamping, modulo, wrapping arithmetic and widening for printf-style output. Most tests are
 * tables or single calls with exact expected values, and none depends on another. The values sit
 * on the borders where plain C++ operators would be undefined or give a negative remainder.
 */
#include "engine/core/numbers.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/log.h"

namespace {

// One input with its expected result to the nearest whole number, multiple of 5 and multiple of
// 10.
struct RoundCase {
    double in;
    int64_t half_away;
    int64_t r5;
    int64_t r10;
};

TEST(Numbers, RoundingTakesHalvesAwayFromZero) {
    const RoundCase cases[] = {
        {0.5, 1, 0, 0},     {-0.5, -1, 0, 0},   {1.49, 1, 0, 0},    {2.5, 3, 5, 0},
        {-2.5, -3, -5, 0},  {7.5, 8, 10, 10},   {12.5, 13, 15, 10}, {-12.5, -13, -15, -10},
        {15.0, 15, 15, 20}, {-15.0, -15, -15, -20}, {4.99, 5, 5, 0}, {0.0, 0, 0, 0},
    };
    // For 12.5 the steps are 12.5 to 13, 2.5 fives to 3 fives or 15, and 1.25 tens to one ten or
    // 10. Negative inputs mirror the positive ones.
    for (const auto& c : cases) {
        EXPECT_EQ(eng::round_half_away(c.in), c.half_away) << c.in;
        EXPECT_EQ(eng::round5(c.in), c.r5) << c.in;
        EXPECT_EQ(eng::round10(c.in), c.r10) << c.in;
    }
}

TEST(Numbers, SaturatingCastHandlesNonFiniteAndHugeValues) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(eng::to_int64_saturating(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(eng::to_int64_saturating(inf), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(eng::to_int64_saturating(-inf), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(eng::to_int64_saturating(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(eng::to_int64_saturating(-1e300), std::numeric_limits<int64_t>::min());
    // This is 2^63, one more than the largest int64_t. The largest int64_t converted to double
    // rounds up to the same number, so a plain "greater than" test would let it through to an
    // undefined cast.
    EXPECT_EQ(eng::to_int64_saturating(9223372036854775808.0), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(eng::to_int64_saturating(-3.9), -3);
    EXPECT_EQ(eng::round_half_away(inf), std::numeric_limits<int64_t>::max());
}

TEST(Numbers, ClampIsDefinedForReversedBounds) {
    struct Case {
        int64_t v, lo, hi, want;
    };
    // With reversed bounds the lower one is tested first: 5 in (10, 0) is below 10 and gives 10,
    // while 20 is not below 10 but above 0 and gives 0. std::clamp is undefined for such bounds.
    const Case cases[] = {{5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {5, 10, 0, 10}, {-5, 10, 0, 10}, {20, 10, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(eng::clampi(c.v, c.lo, c.hi), c.want);
    EXPECT_DOUBLE_EQ(eng::clampf(0.5, 1.0, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(eng::clampf(2.0, 1.0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(eng::clampf(0.25, 0.0, 1.0), 0.25);
}

TEST(Numbers, ModuloIsNonNegative) {
    EXPECT_EQ(eng::posmod(-5, 32), 27);
    EXPECT_EQ(eng::posmod(64, 32), 0);
    EXPECT_EQ(eng::posmod(-32, 32), 0);
    // The sign of the divisor does not matter, and a zero divisor gives 0 where the % operator
    // would be undefined.
    EXPECT_EQ(eng::posmod(7, -3), 1);
    EXPECT_EQ(eng::posmod(7, 0), 0);
    EXPECT_EQ(eng::posmod(std::numeric_limits<int64_t>::min(), 32), 0);
    EXPECT_DOUBLE_EQ(eng::posfmod(-0.25, 1.0), 0.75);
}

TEST(Numbers, SeedArithmeticWraps) {
    const int64_t big = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(eng::wrap_add(big, 1), std::numeric_limits<int64_t>::min());
    // 3 * 1000003 + 17 = 3000026.
    EXPECT_EQ(eng::seed_mix(3, 1000003, 17), 3000026);
    // Twice the maximum is 2^64 - 2, which wraps to -2. Plain signed overflow would be undefined.
    EXPECT_EQ(eng::wrap_mul(big, 2), -2);
}

TEST(Numbers, FormattedWholeNumbersKeepTheirValueAndHugeSizesStopAtTheTop) {
    constexpr long long top = std::numeric_limits<long long>::max();
    EXPECT_EQ(eng::lld(int64_t{-42}), -42);
    EXPECT_EQ(eng::lld(std::numeric_limits<int64_t>::min()), std::numeric_limits<long long>::min());
    EXPECT_EQ(eng::lld(7), 7);
    EXPECT_EQ(eng::lld(size_t{3600}), 3600);
    EXPECT_EQ(eng::lld(std::numeric_limits<size_t>::max()), top);
    // Above the 32-bit signed maximum, so going through int would turn it negative.
    EXPECT_EQ(eng::lld(uint32_t{4000000000u}), 4000000000ll);
    EXPECT_EQ(eng::Log::format("%lld 块", eng::lld(size_t{12})), "12 块");
}

}  // namespace
