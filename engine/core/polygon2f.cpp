/*
 * Keeps two forms of each polygon: a corrected Boost ring in doubles that answers the geometric
 * tests, and float corners with bounds and area for callers. The constructor is the gate. It fills
 * the members only after every check has passed, so a set shape pointer means the other three
 * fields agree with it. Queries test that pointer first, then the bounding boxes, and only then
 * run Boost inside a try block. Overlap pieces go back through the same constructor, so they meet
 * the same rules as caller input.
 */
#include "engine/core/polygon2f.h"

#include <algorithm>
#include <cmath>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

namespace eng {

namespace bg = boost::geometry;
using BoostPoint = bg::model::d2::point_xy<double>;
using BoostPolygon = bg::model::polygon<BoostPoint>;  // clockwise, closed
using BoostMultiPoint = bg::model::multi_point<BoostPoint>;

// The header only declares this type, which keeps Boost out of the files that include it. Copies
// of a polygon share one Shape, held as const once built.
struct Polygon2f::Shape {
    BoostPolygon polygon;
};

namespace {

// Shoelace sum: the square (0,0), (2,0), (2,2), (0,2) adds 0 + 4 + 4 + 0 = 8, giving 4; the
// reverse order gives -4. The modulo joins the last corner to the first, so pts must not hold a
// closing point twice for any reason; an empty list gives 0.
double signed_area(const std::vector<Vec2f>& pts) {
    double twice = 0.0;
    for (size_t i = 0, n = pts.size(); i < n; ++i) {
        const Vec2f& a = pts[i];
        const Vec2f& b = pts[(i + 1) % n];
        twice += double(a.x) * double(b.y) - double(b.x) * double(a.y);
    }
    return twice * 0.5;
}

// Consecutive repeats (and a closing point) removed.
std::vector<Vec2f> without_repeats(const std::vector<Vec2f>& points) {
    std::vector<Vec2f> out;
    out.reserve(points.size());
    for (const Vec2f& p : points) {
        // Compares with the last kept point only, so a corner visited again later stays in the
        // list.
        if (out.empty() || !(p == out.back())) out.push_back(p);
    }
    while (out.size() > 1 && out.front() == out.back()) out.pop_back();
    return out;
}

// Takes a copy because sorting would destroy the corner order. It catches a path such as a, b, a,
// b, which has no consecutive repeats yet only two distinct points.
size_t distinct_count(std::vector<Vec2f> pts) {
    auto less = [](const Vec2f& a, const Vec2f& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    std::sort(pts.begin(), pts.end(), less);
    return static_cast<size_t>(std::unique(pts.begin(), pts.end()) - pts.begin());
}

Rect2f bounds_of(const std::vector<Vec2f>& pts) {
    // Starts at a real corner, since a default rectangle would pull the origin into the bounds.
    // The list must not be empty.
    Rect2f r(pts.front(), Vec2f());
    for (const Vec2f& p : pts) r = r.expand(p);
    return r;
}

// Borders count here, so polygons that merely share an edge still reach the exact test.
bool boxes_touch(const Rect2f& a, const Rect2f& b) { return a.intersects(b, true); }

}  // namespace

Polygon2f::Polygon2f(const std::vector<Vec2f>& points) {
    for (const Vec2f& p : points) {
        if (!p.is_finite()) return;
    }
    std::vector<Vec2f> pts = without_repeats(points);
    if (pts.size() < 3 || distinct_count(pts) < 3) return;
    try {
        auto shape = std::make_shared<Shape>();
        auto& ring = shape->polygon.outer();
        ring.reserve(pts.size() + 1);
        for (const Vec2f& p : pts) ring.emplace_back(double(p.x), double(p.y));
        bg::correct(shape->polygon);  // orientation and closure
        // Turns away self-crossing rings such as (0,0), (2,2), (2,0), (0,2).
        if (!bg::is_valid(shape->polygon)) return;
        const double area = std::fabs(bg::area(shape->polygon));
        // Written as a negated comparison so that NaN fails too.
        if (!(area > 0.0) || !std::isfinite(area)) return;
        // Boost's ring is clockwise, while the float corners run the other way, so they are turned
        // separately.
        if (signed_area(pts) < 0.0) std::reverse(pts.begin(), pts.end());
        _bounds = bounds_of(pts);
        _area = area;
        _points = std::move(pts);
        _shape = std::move(shape);
    } catch (...) {
        _shape.reset();
        _points.clear();
        _bounds = Rect2f();
        _area = 0.0;
    }
}

bool Polygon2f::contains(Vec2f point) const {
    if (!_shape || !point.is_finite()) return false;
    const Vec2f e = _bounds.end();
    // Boundary points are outside by contract, so equality with the box edge can already answer
    // false.
    if (point.x <= _bounds.position.x || point.y <= _bounds.position.y || point.x >= e.x || point.y >= e.y) {
        return false;
    }
    try {
        return bg::within(BoostPoint(point.x, point.y), _shape->polygon);
    } catch (...) {
        return false;
    }
}

bool Polygon2f::intersects(const Polygon2f& other) const {
    if (!_shape || !other._shape || !boxes_touch(_bounds, other._bounds)) return false;
    try {
        return bg::intersects(_shape->polygon, other._shape->polygon);
    } catch (...) {
        return false;
    }
}

std::vector<Polygon2f> Polygon2f::intersection(const Polygon2f& other) const {
    std::vector<Polygon2f> out;
    if (!_shape || !other._shape || !boxes_touch(_bounds, other._bounds)) return out;
    try {
        std::vector<BoostPolygon> parts;
        bg::intersection(_shape->polygon, other._shape->polygon, parts);
        for (const BoostPolygon& part : parts) {
            // Simple polygons overlap in simple pieces, so the outer ring is the whole piece.
            std::vector<Vec2f> pts;
            pts.reserve(part.outer().size());
            for (const BoostPoint& p : part.outer()) pts.emplace_back(float(p.x()), float(p.y()));
            // Narrowing to float can merge corners or flatten a thin piece, so validity is decided
            // again on the rounded points.
            Polygon2f piece(pts);
            if (piece.is_valid()) out.push_back(std::move(piece));
        }
    } catch (...) {
        // A failure part way gives no pieces rather than some of them.
        out.clear();
    }
    return out;
}

double Polygon2f::intersection_area(const Polygon2f& other) const {
    if (!_shape || !other._shape || !boxes_touch(_bounds, other._bounds)) return 0.0;
    try {
        std::vector<BoostPolygon> parts;
        bg::intersection(_shape->polygon, other._shape->polygon, parts);
        double total = 0.0;
        // Sums in doubles before any rounding to float, so slivers that intersection() drops still
        // count here.
        for (const BoostPolygon& part : parts) total += std::fabs(bg::area(part));
        return std::isfinite(total) ? total : 0.0;
    } catch (...) {
        return 0.0;
    }
}

std::vector<Vec2f> Polygon2f::convex_hull(const std::vector<Vec2f>& points) {
    std::vector<Vec2f> finite;
    finite.reserve(points.size());
    for (const Vec2f& p : points) {
        if (p.is_finite()) finite.push_back(p);
    }
    auto less = [](const Vec2f& a, const Vec2f& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    // The order serves twice: unique needs equal points side by side, and the collinear case below
    // takes its extremes from the two ends.
    std::sort(finite.begin(), finite.end(), less);
    finite.erase(std::unique(finite.begin(), finite.end()), finite.end());
    if (finite.size() <= 2) return finite;
    try {
        BoostMultiPoint cloud;
        cloud.reserve(finite.size());
        for (const Vec2f& p : finite) cloud.emplace_back(double(p.x), double(p.y));
        BoostPolygon hull;
        bg::convex_hull(cloud, hull);
        std::vector<Vec2f> corners;
        for (const BoostPoint& p : hull.outer()) corners.emplace_back(float(p.x()), float(p.y()));
        corners = without_repeats(corners);
        if (corners.size() < 3 || signed_area(corners) == 0.0) {
            // All on one line: the two extremes (the sorted ends).
            return {finite.front(), finite.back()};
        }
        if (signed_area(corners) < 0.0) std::reverse(corners.begin(), corners.end());
        return corners;
    } catch (...) {
        return {};
    }
}

}  // namespace eng
