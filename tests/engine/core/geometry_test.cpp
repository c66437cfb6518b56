/*
 * Checks the vector arithmetic and the rectangle tests that take a position and a size. Results
 * that are exact in floating point are compared with EXPECT_EQ, and those that pass through a root
 * or trigonometry with a tolerance. Rectangles own their near edges but not their far ones, a rule
 * that both the point test and the default overlap test follow.
 */
#include "engine/core/rect2f.h"
#include "engine/core/vec2f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using eng::Rect2f;
using eng::Vec2f;

void expect_near(Vec2f got, Vec2f want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
}

TEST(Vec2f, ArithmeticAndMeasures) {
    const Vec2f a(3, 4);
    const Vec2f b(1, -2);
    EXPECT_EQ(a + b, Vec2f(4, 2));
    EXPECT_EQ(a - b, Vec2f(2, 6));
    EXPECT_EQ(-a, Vec2f(-3, -4));
    EXPECT_EQ(a * 2.0f, Vec2f(6, 8));
    EXPECT_EQ(2.0f * a, Vec2f(6, 8));
    EXPECT_EQ(a / 2.0f, Vec2f(1.5f, 2));
    // Vector times vector works per component: 3 * 1 and 4 * -2.
    EXPECT_EQ(a * b, Vec2f(3, -8));
    EXPECT_FLOAT_EQ(a.length(), 5.0f);
    EXPECT_FLOAT_EQ(a.length_squared(), 25.0f);
    EXPECT_FLOAT_EQ(a.dot(b), -5.0f);
    // The cross product is a single signed number: 3 * -2 - 4 * 1 = -10.
    EXPECT_FLOAT_EQ(a.cross(b), -10.0f);
    EXPECT_FLOAT_EQ(a.distance_to(b), std::sqrt(40.0f));
    expect_near(a.normalized(), Vec2f(0.6f, 0.8f));
    // A zero vector has no direction and must come back as zero, not as NaN.
    EXPECT_EQ(Vec2f().normalized(), Vec2f());
    EXPECT_EQ(a.lerp(b, 0.5f), Vec2f(2, 1));
    EXPECT_EQ(a.lerp(b, 0.0f), a);
    Vec2f c = a;
    c += b;
    c *= 2.0f;
    EXPECT_EQ(c, Vec2f(8, 4));
    EXPECT_FALSE(Vec2f(NAN, 0).is_finite());
}

TEST(Vec2f, RotatedTurnsCounterClockwiseWithYUp) {
    const float quarter = std::numbers::pi_v<float> / 2.0f;
    expect_near(Vec2f(1, 0).rotated(quarter), Vec2f(0, 1));
    expect_near(Vec2f(0, 1).rotated(quarter), Vec2f(-1, 0));
    expect_near(Vec2f(2, 3).rotated(0.0f), Vec2f(2, 3));
    EXPECT_NEAR(Vec2f(2, 3).rotated(1.234f).length(), Vec2f(2, 3).length(), 1e-5f);
}

TEST(Rect2f, PointTestIsHalfOpen) {
    const Rect2f r(1, 2, 3, 4);
    // The end is position plus size: 1 + 3 and 2 + 4.
    EXPECT_EQ(r.end(), Vec2f(4, 6));
    EXPECT_EQ(r.center(), Vec2f(2.5f, 4));
    EXPECT_TRUE(r.has_point({1, 2}));
    EXPECT_TRUE(r.has_point({3.999f, 5.999f}));
    EXPECT_FALSE(r.has_point({4, 3}));
    // y = 6 is the far edge and already outside, so rectangles laid side by side never both claim
    // a point.
    EXPECT_FALSE(r.has_point({2, 6}));
    EXPECT_FALSE(r.has_point({0.999f, 3}));
    EXPECT_FALSE(r.has_point({NAN, 3}));
}

TEST(Rect2f, IntersectsWithAndWithoutBorders) {
    const Rect2f r(0, 0, 2, 2);
    struct Case {
        Rect2f other;
        bool open, with_borders;
    };
    const Case cases[] = {
        {{1, 1, 2, 2}, true, true},     // overlap
        {{2, 0, 1, 1}, false, true},    // touching edge
        {{2, 2, 1, 1}, false, true},    // touching corner
        {{3, 0, 1, 1}, false, false},   // apart
        {{0.5f, 0.5f, 1, 1}, true, true},  // inside
        {{-1, -1, 4, 4}, true, true},   // around
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.intersects(c.other), c.open) << c.other.position.x << "," << c.other.position.y;
        // Overlap must not depend on which rectangle is asked.
        EXPECT_EQ(c.other.intersects(r), c.open);
        EXPECT_EQ(r.intersects(c.other, true), c.with_borders);
    }
}

TEST(Rect2f, MergeExpandAndGrow) {
    const Rect2f a(0, 0, 1, 1);
    const Rect2f b(2, -1, 1, 1);
    // The union runs from (0, -1) to (3, 1), hence the size 3 by 2.
    EXPECT_EQ(a.merge(b), Rect2f(0, -1, 3, 2));
    EXPECT_EQ(a.expand({-1, 3}), Rect2f(-1, 0, 2, 3));
    EXPECT_EQ(a.expand({0.5f, 0.5f}), a);
    // Each side moves by 0.5, so the width and height grow by 1.
    EXPECT_EQ(a.grow(0.5f), Rect2f(-0.5f, -0.5f, 2, 2));
    EXPECT_EQ(a.grow(0.5f).grow(-0.5f), a);
    EXPECT_FLOAT_EQ(Rect2f(0, 0, 2, 3).area(), 6.0f);
    EXPECT_FALSE(Rect2f(0, 0, 0, 3).has_area());
}

}  // namespace
