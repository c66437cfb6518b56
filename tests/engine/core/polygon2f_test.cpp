/*
 * Checks Polygon2f from construction to the operations built on it. The constructor is expected to
 * tidy its points, dropping repeats and fixing the orientation, or to end up invalid and empty;
 * containment, intersection and hulls are then tested on such polygons. Most tests are tables with
 * areas that can be worked out by hand. The hull test closes the circle by feeding hulls back into
 * the constructor.
 */
#include "engine/core/polygon2f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using eng::Polygon2f;
using eng::Vec2f;
using Points = std::vector<Vec2f>;

// Corners run counter-clockwise with y up, for a positive side, so the signed area is positive.
Points square(float x, float y, float side) { return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}; }

TEST(Polygon2f, ValidityTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Points points;
        bool valid;
        double area;
    };
    // Valid rows differ in orientation and repeated points but not in the shape meant, so the
    // square keeps area 4 throughout. Invalid rows cover too few distinct corners, no area,
    // crossing edges and numbers that are not finite.
    const Case cases[] = {
        {"square", square(0, 0, 2), true, 4.0},
        {"clockwise with y up", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, true, 4.0},
        {"closed with a repeated first point", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, true, 4.0},
        {"repeats between corners", {{0, 0}, {0, 0}, {2, 0}, {2, 2}, {2, 2}, {0, 2}}, true, 4.0},
        {"triangle", {{0, 0}, {4, 0}, {0, 3}}, true, 6.0},
        {"empty", {}, false, 0.0},
        {"two points", {{0, 0}, {1, 1}}, false, 0.0},
        {"three points, two distinct", {{0, 0}, {1, 1}, {0, 0}, {1, 1}}, false, 0.0},
        {"all on one line", {{0, 0}, {1, 1}, {2, 2}}, false, 0.0},
        {"bow tie (self-crossing)", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, false, 0.0},
        {"NaN corner", {{0, 0}, {2, 0}, {nan, 2}, {0, 2}}, false, 0.0},
        {"infinite corner", {{0, 0}, {inf, 0}, {2, 2}}, false, 0.0},
    };
    for (const Case& c : cases) {
        const Polygon2f p(c.points);
        EXPECT_EQ(p.is_valid(), c.valid) << c.name;
        EXPECT_NEAR(p.area(), c.area, 1e-9) << c.name;
        if (c.valid) {
            EXPECT_GE(p.points().size(), 3u) << c.name;
            // A repeated closing point must be gone, because the loop below supplies the closing
            // edge itself.
            EXPECT_NE(p.points().front(), p.points().back()) << c.name;
            // Positive signed area whatever the input orientation.
            double twice = 0;
            // The shoelace sum, with the modulo joining the last corner to the first. For the
            // square of side 2 the terms are 0, 4, 4 and 0, so the sum is 8, twice the area.
            for (size_t i = 0; i < p.points().size(); ++i) {
                const Vec2f a = p.points()[i];
                const Vec2f b = p.points()[(i + 1) % p.points().size()];
                twice += double(a.x) * b.y - double(b.x) * a.y;
            }
            EXPECT_GT(twice, 0.0) << c.name;
        } else {
            EXPECT_TRUE(p.points().empty()) << c.name;
        }
    }
}

TEST(Polygon2f, ContainsIsStrict) {
    // An L shape: the notch at the top right is outside.
    const Polygon2f l({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}});
    ASSERT_TRUE(l.is_valid());
    EXPECT_TRUE(l.contains({1, 1}));
    EXPECT_TRUE(l.contains({1, 3}));
    EXPECT_TRUE(l.contains({3, 1}));
    EXPECT_FALSE(l.contains({3, 3}));  // in the notch
    EXPECT_FALSE(l.contains({0, 1}));  // on an edge
    EXPECT_FALSE(l.contains({2, 3}));  // on the inner edge
    EXPECT_FALSE(l.contains({5, 1}));
    // Comparisons with NaN are false, so an answer built on "not outside" tests could wrongly say
    // yes.
    EXPECT_FALSE(l.contains({NAN, 1}));
    EXPECT_FALSE(Polygon2f().contains({0, 0}));
    EXPECT_EQ(l.bounds(), eng::Rect2f(0, 0, 4, 4));
}

TEST(Polygon2f, IntersectionOfTwoPolygons) {
    const Polygon2f a(square(0, 0, 2));
    struct Case {
        const char* name;
        Points other;
        bool intersects;
        double area;
        size_t pieces;
    };
    // Touching counts as intersecting but leaves no area and no pieces. In the U case each arm is
    // 0.5 wide and overlaps the square from y = 1 to y = 2, which gives two pieces of 0.5 and an
    // area of 1.
    const Case cases[] = {
        {"overlapping squares", square(1, 1, 2), true, 1.0, 1},
        {"contained", square(0.5f, 0.5f, 1), true, 1.0, 1},
        {"apart", square(3, 3, 1), false, 0.0, 0},
        {"touching edge", square(2, 0, 2), true, 0.0, 0},
        {"touching corner", square(2, 2, 1), true, 0.0, 0},
        // An upside-down U whose arms reach into the square and whose bridge lies above it: two pieces.
        {"two pieces", {{0.25f, 1}, {0.75f, 1}, {0.75f, 2.5f}, {1.25f, 2.5f}, {1.25f, 1}, {1.75f, 1}, {1.75f, 3},
                        {0.25f, 3}}, true, 1.0, 2},
        {"invalid other", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, false, 0.0, 0},
    };
    for (const Case& c : cases) {
        const Polygon2f b(c.other);
        EXPECT_EQ(a.intersects(b), c.intersects) << c.name;
        // The answer must not depend on which polygon is asked.
        EXPECT_EQ(b.intersects(a), c.intersects) << c.name;
        EXPECT_NEAR(a.intersection_area(b), c.area, 1e-6) << c.name;
        const std::vector<Polygon2f> pieces = a.intersection(b);
        EXPECT_EQ(pieces.size(), c.pieces) << c.name;
        // Ties the two methods together: the pieces must add up to the area reported, so lost or
        // overlapping pieces would show.
        double sum = 0;
        for (const Polygon2f& piece : pieces) sum += piece.area();
        EXPECT_NEAR(sum, c.area, 1e-6) << c.name;
    }
}

TEST(Polygon2f, ConvexHullOfPointSets) {
    struct Case {
        const char* name;
        Points points;
        size_t corners;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Corners are counted after repeats, points along an edge and non-finite points are gone.
    // Points on one line leave their two ends, and a single repeated point leaves one.
    const Case cases[] = {
        {"square with inner points", {{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0.5f, 1.5f}, {0, 2}}, 4},
        {"edge midpoint dropped", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, 4},
        {"duplicates and a NaN", {{0, 0}, {0, 0}, {3, 0}, {nan, 1}, {0, 3}, {3, 0}}, 3},
        {"empty", {}, 0},
        {"one point", {{1, 1}, {1, 1}}, 1},
        {"two points", {{1, 1}, {2, 5}}, 2},
        {"on one line", {{0, 0}, {2, 2}, {1, 1}, {3, 3}}, 2},
    };
    for (const Case& c : cases) {
        const Points hull = Polygon2f::convex_hull(c.points);
        EXPECT_EQ(hull.size(), c.corners) << c.name;
        // Smaller hulls enclose no area and would make an invalid polygon.
        if (hull.size() >= 3) {
            const Polygon2f p(hull);
            ASSERT_TRUE(p.is_valid()) << c.name;
            // Equal as lists, so the starting corner and the direction must match too, not just
            // the set of corners.
            EXPECT_EQ(p.points(), hull) << c.name;  // already in the polygon's own order
            // Every input point lies inside or on the hull: left of or on each edge, the hull turning left.
            for (const Vec2f& q : c.points) {
                // A NaN would make the comparison below false and fail the test, though the hull
                // rightly ignores such a point.
                if (!q.is_finite()) continue;
                for (size_t i = 0; i < hull.size(); ++i) {
                    const Vec2f a = hull[i];
                    const Vec2f b = hull[(i + 1) % hull.size()];
                    // The cross product is positive for a point left of the edge from a to b and
                    // zero on its line, so corners and edge points pass as well.
                    EXPECT_GE((b - a).cross(q - a), 0.0f) << c.name;
                }
            }
        }
    }
    const Points line = Polygon2f::convex_hull({{0, 0}, {2, 2}, {1, 1}, {3, 3}});
    EXPECT_EQ(line, (Points{{0, 0}, {3, 3}}));
}

}  // namespace
