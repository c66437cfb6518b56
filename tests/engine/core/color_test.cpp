/*
 * Checks the conversions between RGB and hue, saturation and value, and the rounding, blending and
 * clamping of channels. Hue is measured in turns, so 1.0 is a full circle. The first test compares
 * against fixed colours, and the second sends values through from_hsv and back through the three
 * getters.
 */
#include "engine/core/color.h"

#include <gtest/gtest.h>

namespace {

using eng::Color;

TEST(Color, HsvConversionMatchesTheStandardSectors) {
    struct Case {
        double h, s, v;
        Color want;
    };
    // The last two rows wrap: 1.25 and -0.75 both mean hue 0.25, halfway between yellow at 1/6 and
    // green at 1/3, which leaves red at 0.5.
    const Case cases[] = {
        {0.0, 1.0, 1.0, {1, 0, 0}},       {1.0 / 3.0, 1.0, 1.0, {0, 1, 0}}, {2.0 / 3.0, 1.0, 1.0, {0, 0, 1}},
        {1.0 / 6.0, 1.0, 0.5, {0.5, 0.5, 0}}, {0.5, 0.5, 0.8, {0.4, 0.8, 0.8}}, {0.3, 0.0, 0.25, {0.25, 0.25, 0.25}},
        {1.25, 1.0, 1.0, {0.5, 1, 0}},    {-0.75, 1.0, 1.0, {0.5, 1, 0}},
    };
    for (const auto& c : cases) {
        const Color got = Color::from_hsv(c.h, c.s, c.v);
        EXPECT_NEAR(got.r, c.want.r, 1e-12) << c.h;
        EXPECT_NEAR(got.g, c.want.g, 1e-12) << c.h;
        EXPECT_NEAR(got.b, c.want.b, 1e-12) << c.h;
        EXPECT_EQ(got.a, 1.0);
    }
}

TEST(Color, HsvReadsBackWhatItWasMadeFrom) {
    for (double h = 0.0; h < 1.0; h += 0.037) {
        for (double s : {0.1, 0.5, 0.95}) {
            const Color c = Color::from_hsv(h, s, 0.7);
            EXPECT_NEAR(c.hue(), h, 1e-9);
            EXPECT_NEAR(c.saturation(), s, 1e-9);
            EXPECT_NEAR(c.value(), 0.7, 1e-12);
        }
    }
    // Grey has no hue and black no saturation; both must read as 0 instead of dividing by zero.
    EXPECT_EQ(Color(0.3, 0.3, 0.3).hue(), 0.0);
    EXPECT_EQ(Color(0, 0, 0).saturation(), 0.0);
}

TEST(Color, BytesRoundAndClamp) {
    EXPECT_EQ(Color::to_byte(0.0), 0);
    EXPECT_EQ(Color::to_byte(1.0), 255);
    EXPECT_EQ(Color::to_byte(2.0), 255);
    EXPECT_EQ(Color::to_byte(-1.0), 0);
    EXPECT_EQ(Color::to_byte(0.5), 128);  // 127.5 rounds away from zero
    EXPECT_EQ(Color::to_byte(0.498), 127);
    // Alpha is blended like the other channels: a quarter of the way from 0 to 1 gives 0.25.
    const Color mixed = Color(0, 0.5, 1, 0).lerp(Color(1, 0.5, 0, 1), 0.25);
    EXPECT_EQ(mixed, Color(0.25, 0.5, 0.75, 0.25));
    EXPECT_EQ(Color(1.5, -0.2, 0.3, 7).clamped(), Color(1, 0, 0.3, 1));
}

}  // namespace
