// A simple polygon of float points, checked once on construction and then used for fit tests:
// containment, intersection with another polygon and its area, and the convex hull of a point set.
// Boost.Geometry does the work (in doubles); an invalid polygon answers 0, false or nothing, and no
// exception leaves these calls.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/rect2f.h"
#include "engine/core/vec2f.h"

namespace eng {

class Polygon2f {
public:
    Polygon2f() = default;  // invalid
    // Valid when the points are all finite and, after dropping repeats (a closing point included), hold at
    // least three distinct points forming a simple polygon of positive area. Either orientation is taken.
    explicit Polygon2f(const std::vector<Vec2f>& points);

    bool is_valid() const { return static_cast<bool>(_shape); }
    // Corners without the closing point, ordered to a positive signed area (counter-clockwise with y up);
    // empty when invalid.
    const std::vector<Vec2f>& points() const { return _points; }
    double area() const { return _area; }
    Rect2f bounds() const { return _bounds; }

    // Strictly inside (points on the boundary are outside).
    bool contains(Vec2f point) const;
    // Shares any point with the other polygon (touching counts).
    bool intersects(const Polygon2f& other) const;
    // The overlap as zero or more polygons (slivers without area are left out).
    std::vector<Polygon2f> intersection(const Polygon2f& other) const;
    double intersection_area(const Polygon2f& other) const;

    // Hull corners of the finite points, ordered like points(); fewer than three distinct points (or all
    // on one line) give the distinct extremes (0, 1 or 2 points).
    static std::vector<Vec2f> convex_hull(const std::vector<Vec2f>& points);

private:
    struct Shape;
    std::shared_ptr<const Shape> _shape;
    std::vector<Vec2f> _points;
    Rect2f _bounds;
    double _area = 0.0;
};

}  // namespace eng
