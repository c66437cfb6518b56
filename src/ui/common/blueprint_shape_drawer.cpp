/*
 * Draws a craft blueprint by mapping its local coordinates, where y points up, to canvas pixels,
 * where y points down. draw_icon works out a scale and offset that fit a rectangle and passes them
 * to draw_local, which can also be called with a scale of the caller's own. draw_local picks one
 * form, a tinted picture, a circle, closed paths or the plain bounds, and puts sample dots on top.
 * The one piece of shared state is a static texture cache with no lock, so calls must not overlap
 * on several threads.
 */
#include "ui/common/blueprint_shape_drawer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/numbers.h"

namespace lm {

using eng::Canvas;
using eng::Color;
using eng::Rect2f;
using eng::Vec2f;

namespace {

// Blueprint pictures kept as textures; far more than the catalogue holds.
constexpr size_t OVERLAY_TEXTURE_CACHE_LIMIT = 32;

// Scales, flips y, then shifts. With s = 100 and offset (10, 20), the point (0.5, 0.25) lands on
// (60, -5).
Vec2f map_point(Vec2f p, double s, Vec2f offset) {
    return Vec2f(static_cast<float>(p.x * s), static_cast<float>(-p.y * s)) + offset;
}

// The clamp matters because callers multiply alpha by factors above 1: 0.8 * 1.45 = 1.16 becomes
// 1.
Color with_alpha(const Color& c, double alpha) { return Color(c.r, c.g, c.b, eng::clampf(alpha, 0.0, 1.0)); }

float width_of(double w) { return static_cast<float>(w); }

}  // namespace

// If either side is missing or tiny, a unit square centred on the origin stands in for the whole
// rectangle, so scaling and the bounds drawing have a usable size.
Rect2f BlueprintShapeDrawer::safe_bounds(const CraftBlueprintDef& blueprint) {
    const Rect2f& b = blueprint.local_bounds;
    if (b.size.x > 0.001f && b.size.y > 0.001f) return b;
    return Rect2f(-0.5f, -0.5f, 1.0f, 1.0f);
}

// Rounds the division up so that the dots never exceed the limit: 100 points with a limit of 30
// give step 4 and 25 dots. Zero means there is nothing to sample and must not be used as a loop
// step.
int64_t BlueprintShapeDrawer::sample_step(int64_t point_count, int64_t sample_limit) {
    if (sample_limit <= 0 || point_count <= 0) return 0;
    return std::max<int64_t>(1, (point_count + sample_limit - 1) / sample_limit);
}

bool BlueprintShapeDrawer::uses_texture_silhouette(const CraftBlueprintDef* blueprint) {
    return blueprint && blueprint->overlay_texture() != nullptr;
}

// Returns the cached texture for the blueprint's picture, creating it on first use, or an empty
// texture when there is no picture.
eng::Texture BlueprintShapeDrawer::overlay_texture(const CraftBlueprintDef& blueprint) {
    const CraftBlueprintDef::Texture image = blueprint.overlay_texture();
    if (!image) return {};
    // Keyed by the picture's own shared state, which cannot be reused while the entry holds it.
    struct Cache {
        // Ordering by owner stays stable after the image itself is gone, so an expired key can
        // still be found and erased.
        std::map<std::weak_ptr<const eng::Image>, eng::Texture, std::owner_less<>> textures;
        std::vector<std::weak_ptr<const eng::Image>> order;  // oldest first
    };
    static Cache cache;
    const std::weak_ptr<const eng::Image> key = image;
    auto it = cache.textures.find(key);
    if (it != cache.textures.end()) return it->second;
    // Drops the entry added first; a cache hit does not renew an entry's place. The map entry must
    // go before the key leaves the order list, because that key is needed to find it.
    if (cache.order.size() >= OVERLAY_TEXTURE_CACHE_LIMIT) {
        cache.textures.erase(cache.order.front());
        cache.order.erase(cache.order.begin());
    }
    eng::Texture texture = eng::Texture::create(image, blueprint.overlay_texture_path);
    // Whatever create returned is stored, even an empty texture, so it is not tried again while
    // the entry lasts. Both containers must receive the key to stay in step.
    cache.textures.emplace(key, texture);
    cache.order.push_back(key);
    return texture;
}

void BlueprintShapeDrawer::draw_icon(Canvas& target, const CraftBlueprintDef* blueprint, const Rect2f& rect,
                                     const Color& line_color, const Color& fill_color) {
    if (!blueprint || rect.size.x <= 1.0f || rect.size.y <= 1.0f) return;
    const Rect2f bounds = safe_bounds(*blueprint);
    // The tighter axis decides the scale, and 0.8 leaves a tenth of that axis free at each end.
    // Bounds of 1 x 2 in a 50 x 50 rectangle give 0.8 * min(50, 25) = 20, a drawing of 20 x 40.
    const double s = 0.8 * std::min(rect.size.x / std::max(0.001, static_cast<double>(bounds.size.x)),
                                    rect.size.y / std::max(0.001, static_cast<double>(bounds.size.y)));
    // Moves the middle of the bounds to the origin, which the transform below places at the
    // rectangle's centre. A centre of (1, 0.5) at scale 20 maps to (20, -10), so the offset is
    // (-20, 10).
    const Vec2f offset = -map_point(bounds.center(), s, Vec2f());
    target.push_transform(eng::Transform2D::translation(rect.center()));
    // Lines grow with the icon but stay at least 2.2 px wide; the scaled width takes over above a
    // scale of 68.75.
    draw_local(target, blueprint, s, offset, fill_color, line_color, with_alpha(line_color, 0.22),
               std::max(2.2, 0.032 * s), ICON_SAMPLE_LIMIT);
    target.pop_transform();
}

void BlueprintShapeDrawer::draw_local(Canvas& target, const CraftBlueprintDef* blueprint, double pixel_scale,
                                      Vec2f offset, const Color& fill_color, const Color& line_color,
                                      const Color& sample_color, double line_width, int64_t sample_limit,
                                      const Color& outline_color, double outline_width_extra) {
    // Written as a negated comparison so that NaN is rejected too; the finite check then stops
    // infinity.
    if (!blueprint || !(pixel_scale > 0.001) || !eng::is_finite(pixel_scale)) return;
    const bool outlined = outline_color.a > 0.0 && outline_width_extra > 0.0;
    const double outline_width = line_width + outline_width_extra;
    // A blueprint with a picture does not fall back to its collider shape. If the picture cannot
    // be drawn, the dots are left out as well.
    if (uses_texture_silhouette(blueprint)) {
        if (_draw_silhouette(target, *blueprint, pixel_scale, offset, fill_color, line_color, line_width, outlined,
                             outline_color, outline_width_extra)) {
            _draw_sample_dots(target, *blueprint, pixel_scale, offset, sample_color, sample_limit);
        }
        return;
    }
    if (blueprint->collider_type == "circle") {
        _draw_circle(target, *blueprint, pixel_scale, offset, fill_color, line_color, line_width, outlined,
                     outline_color, outline_width);
    } else if (!blueprint->collider_paths.empty()) {
        _draw_paths(target, *blueprint, pixel_scale, offset, fill_color, line_color, line_width, outlined,
                    outline_color, outline_width);
    } else {
        _draw_bounds(target, *blueprint, pixel_scale, offset, fill_color, line_color, line_width, outlined,
                     outline_color, outline_width);
    }
    _draw_sample_dots(target, *blueprint, pixel_scale, offset, sample_color, sample_limit);
}

void BlueprintShapeDrawer::_draw_circle(Canvas& target, const CraftBlueprintDef& blueprint, double s, Vec2f offset,
                                        const Color& fill, const Color& line, double line_width, bool outlined,
                                        const Color& outline, double outline_width) {
    const Vec2f center = map_point(blueprint.circle_offset, s, offset);
    const float radius = static_cast<float>(blueprint.circle_radius * s);
    target.draw_circle(center, radius, fill);
    // The wider outline goes first, so the line painted over it leaves only the extra width
    // visible. Paths and bounds use the same order.
    if (outlined) target.draw_arc(center, radius, 0.0f, static_cast<float>(eng::TAU), CIRCLE_POINTS, outline, width_of(outline_width));
    target.draw_arc(center, radius, 0.0f, static_cast<float>(eng::TAU), CIRCLE_POINTS, line, width_of(line_width));
}

void BlueprintShapeDrawer::_draw_paths(Canvas& target, const CraftBlueprintDef& blueprint, double s, Vec2f offset,
                                       const Color& fill, const Color& line, double line_width, bool outlined,
                                       const Color& outline, double outline_width) {
    std::vector<Vec2f> points;
    for (const CraftBlueprintDef::Polygon& path : blueprint.collider_paths) {
        // Skipping paths with fewer than two points also guarantees that front() below has an
        // element. A path of two points gets a line but no fill.
        if (path.size() < 2) continue;
        points.clear();
        points.reserve(path.size() + 1);
        for (Vec2f p : path) points.push_back(map_point(p, s, offset));
        if (points.size() >= 3 && fill.a > 0.0) target.draw_colored_polygon(points, fill);
        // The closing point is added after the fill, so the polygon gets no repeated vertex while
        // the line returns to its start: a triangle fills with 3 points and is stroked with 4.
        points.push_back(points.front());
        if (outlined) target.draw_polyline(points, outline, width_of(outline_width), true);
        target.draw_polyline(points, line, width_of(line_width), true);
    }
}

Rect2f BlueprintShapeDrawer::_bounds_draw_rect(const CraftBlueprintDef& blueprint, double s, Vec2f offset) {
    const Rect2f bounds = safe_bounds(blueprint);
    // Because y is flipped, the local corner with the largest y becomes the top one on screen. The
    // unit square around the origin at scale 100 and no offset gives a top left of (-50, -50).
    const Vec2f top_left = map_point(Vec2f(bounds.position.x, bounds.position.y + bounds.size.y), s, offset);
    return Rect2f(top_left, bounds.size * static_cast<float>(s));
}

void BlueprintShapeDrawer::_draw_bounds(Canvas& target, const CraftBlueprintDef& blueprint, double s, Vec2f offset,
                                        const Color& fill, const Color& line, double line_width, bool outlined,
                                        const Color& outline, double outline_width) {
    const Rect2f rect = _bounds_draw_rect(blueprint, s, offset);
    target.draw_rect(rect, fill, true);
    if (outlined) target.draw_rect(rect, outline, false, width_of(outline_width));
    target.draw_rect(rect, line, false, width_of(line_width));
}

// Builds the look from tinted copies of one picture, painted back to front: an enlarged one
// behind, then the fill, then the line colour. Returns false when nothing was drawn, which tells
// draw_local to leave out the dots.
bool BlueprintShapeDrawer::_draw_silhouette(Canvas& target, const CraftBlueprintDef& blueprint, double s,
                                            Vec2f offset, const Color& fill, const Color& line, double line_width,
                                            bool outlined, const Color& outline, double outline_width_extra) {
    const eng::Texture texture = overlay_texture(blueprint);
    if (!texture) return false;
    Rect2f source = blueprint.overlay_alpha_region();
    // An empty alpha region falls back to the whole picture.
    if (source.size.x <= 0.5f || source.size.y <= 0.5f) source = Rect2f(Vec2f(), texture.size());
    const Rect2f rect = _bounds_draw_rect(blueprint, s, offset);
    if (rect.size.x <= 1.0f || rect.size.y <= 1.0f) return false;
    if (outlined) {
        target.draw_texture_rect_region(texture, rect.grow(static_cast<float>(std::max(1.0, outline_width_extra))),
                                        source, outline.clamped());
    } else {
        // Without an outline, a faint copy in the line colour forms a soft edge instead. It
        // reaches 0.72 of the line width beyond the rectangle, but at least 1 px: a width of 2.2
        // gives about 1.58.
        target.draw_texture_rect_region(texture, rect.grow(static_cast<float>(std::max(1.0, 0.72 * line_width))),
                                        source, with_alpha(line, line.a * 0.22));
    }
    if (fill.a > 0.0) target.draw_texture_rect_region(texture, rect, source, with_alpha(fill, fill.a * 1.45));
    target.draw_texture_rect_region(texture, rect, source, line.clamped());
    return true;
}

void BlueprintShapeDrawer::_draw_sample_dots(Canvas& target, const CraftBlueprintDef& blueprint, double s,
                                             Vec2f offset, const Color& sample_color, int64_t sample_limit) {
    const int64_t n = static_cast<int64_t>(blueprint.sampled_points.size());
    // These checks also cover the cases where sample_step returns 0, which would keep the loop
    // below from ending.
    if (sample_limit <= 0 || !(sample_color.a > 0.0) || n == 0) return;
    const int64_t step = sample_step(n, sample_limit);
    // Dots follow the scale only between 125 and 280: scale 100 gives 1.25 px, 200 gives 2 and 400
    // gives 2.8.
    const float radius = static_cast<float>(eng::clampf(0.01 * s, 1.25, 2.8));
    for (int64_t i = 0; i < n; i += step) {
        target.draw_circle(map_point(blueprint.sampled_points[static_cast<size_t>(i)], s, offset), radius, sample_color);
    }
}

}  // namespace lm
