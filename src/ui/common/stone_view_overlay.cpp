// StoneView: mapping between view points and stone UV, and what the overlay layer draws above the stone
// apart from the scratch effects (the brush cursor, the moulds with the selected one's guide box and
// handles), plus the drawings kept for the debug tools.
#include <algorithm>
#include <cmath>

#include "engine/core/numbers.h"
#include "engine/ui/canvas.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "ui/common/blueprint_shape_drawer.h"
#include "ui/common/stone_view.h"

namespace lm {

using eng::Canvas;
using eng::Color;
using eng::Rect2f;
using eng::Vec2f;

namespace {

// Radians in one degree, so angles below can be written in degrees: 160.0 * DEG is about 2.79.
constexpr double DEG = eng::TAU / 360.0;

// Mould colours by state: fill, line, sample dots, guide box, outline.
struct MouldColors {
    // The three tables below fill these by position, so a changed field order would swap colours
    // without any compile error.
    Color fill, line, sample, guide, outline;
};
const MouldColors INVALID_COLORS{{1.0, 0.16, 0.12, 0.1}, {1.0, 0.12, 0.08, 0.95}, {1.0, 0.1, 0.08, 0.28},
                                 {0.45, 0.0, 0.0, 0.28}, {0.22, 0.0, 0.0, 0.76}};
const MouldColors SELECTED_COLORS{{0.03, 0.18, 0.52, 0.22}, {0.03, 0.16, 0.48, 1.0}, {0.05, 0.24, 0.64, 0.38},
                                  {0.01, 0.04, 0.12, 0.38}, {0.0, 0.03, 0.14, 0.82}};
const MouldColors IDLE_COLORS{{0.02, 0.12, 0.36, 0.18}, {0.02, 0.1, 0.32, 1.0}, {0.03, 0.16, 0.46, 0.32},
                              {0.01, 0.04, 0.12, 0.32}, {0.0, 0.02, 0.1, 0.76}};
constexpr double INVALID_LINE_WIDTH = 4.8;
constexpr double SELECTED_LINE_WIDTH = 5.5;
constexpr double IDLE_LINE_WIDTH = 4.0;
constexpr float GUIDE_BOX_WIDTH = 2.0f;

const Color HANDLE_DISC(0.08, 0.1, 0.1, 0.76);
const Color HANDLE_ROTATE(1.0, 0.9, 0.4, 0.86);
const Color HANDLE_DELETE(1.0, 0.34, 0.3, 0.86);
const Color HANDLE_SCALE(0.45, 0.86, 1.0, 0.86);
constexpr int HANDLE_RING_POINTS = 36;
constexpr float HANDLE_RING_WIDTH = 2.4f;

// Screen y grows downwards, so a growing angle turns clockwise as seen.
Vec2f polar(double radius, double radians) {
    return Vec2f(static_cast<float>(radius * std::cos(radians)), static_cast<float>(radius * std::sin(radians)));
}

}  // namespace

// ------------------------------------------------------------------------------------------------ Geometry

Rect2f StoneView::base_stone_rect() const { return StoneViewCamera::base_stone_rect(size()); }

// Worked out from the control's present size and the camera on each call, so the conversions below
// need no update after a zoom, pan or resize.
Rect2f StoneView::current_stone_rect_in_view() const { return _camera.stone_rect(size()); }

// A miss gives (-1, -1), which no point on the stone can produce, so callers must test for it
// before using the result. With the stone at (100, 50) sized 400 x 200, the point (200, 100) gives
// (0.25, 0.25).
Vec2f StoneView::local_to_uv(Vec2f p) const {
    const Rect2f r = current_stone_rect_in_view();
    if (!r.has_point(p)) return Vec2f(-1.0f, -1.0f);
    return Vec2f((p.x - r.position.x) / r.size.x, (p.y - r.position.y) / r.size.y);
}

// Unlike local_to_uv this never reports a miss: a point left of the stone gets u = 0. A rectangle
// without area would mean dividing by zero, so it answers with the stone's centre.
Vec2f StoneView::local_to_uv_clamped(Vec2f p) const {
    const Rect2f r = current_stone_rect_in_view();
    if (!r.has_area()) return Vec2f(0.5f, 0.5f);
    return Vec2f(static_cast<float>(eng::clampf((p.x - r.position.x) / r.size.x, 0.0, 1.0)),
                 static_cast<float>(eng::clampf((p.y - r.position.y) / r.size.y, 0.0, 1.0)));
}

// The inverse of local_to_uv, without a range check: a UV outside 0..1 lands off the stone.
Vec2f StoneView::uv_to_local(Vec2f uv) const {
    const Rect2f r = current_stone_rect_in_view();
    return Vec2f(r.position.x + uv.x * r.size.x, r.position.y + uv.y * r.size.y);
}

StoneView::ShapeScreenGeometry StoneView::shape_screen_geometry(const CraftShapeData& shape,
                                                                const CraftBlueprintDef& blueprint) const {
    ShapeScreenGeometry g;
    g.center = uv_to_local(shape.position_uv);
    // Pixels per blueprint unit. The stone's width alone sets it for both axes, so a mould keeps
    // its proportions whatever the stone's aspect.
    g.pixel_scale = shape.scale * CraftBlueprintLibrary::world_to_uv() * current_stone_rect_in_view().size.x;
    const Rect2f& b = blueprint.local_bounds;
    const float s = static_cast<float>(g.pixel_scale);
    // Relative to the mould's centre and not yet rotated. Blueprint y points up and screen y down,
    // so the upper bound becomes the top edge: bounds from y = -1 to 3 at 10 pixels a unit give a
    // top of -30 and a height of 40, ending at 10.
    g.draw_rect = Rect2f(b.position.x * s, -(b.position.y + b.size.y) * s, b.size.x * s, b.size.y * s);
    g.draw_size = g.draw_rect.size;
    return g;
}

// Rotates the corners of the mould's box into view space and hangs the handles around the upright
// box enclosing them, so they keep their places (rotate above, delete lower left, scale lower
// right) at any angle. A 100 x 40 box centred on its mould and turned by 90 degrees spans 40 x
// 100, which puts the rotate handle 50 pixels plus the gap above the centre. An unknown blueprint
// gives an empty map.
std::map<int, Vec2f> StoneView::shape_handle_positions(const CraftShapeData& shape) const {
    std::map<int, Vec2f> handles;
    const CraftBlueprintLibrary::BlueprintPtr blueprint = CraftBlueprintLibrary::get_blueprint(shape.blueprint_id);
    if (!blueprint) return handles;
    const ShapeScreenGeometry g = shape_screen_geometry(shape, *blueprint);
    const Rect2f& box = g.draw_rect;
    const Vec2f corners[4] = {box.position, Vec2f(box.end().x, box.position.y), box.end(),
                              Vec2f(box.position.x, box.end().y)};
    // Inverted infinities, so the first corner replaces both bounds.
    Vec2f lo(INFINITY, INFINITY), hi(-INFINITY, -INFINITY);
    for (Vec2f corner : corners) {
        const Vec2f p = g.center + corner.rotated(static_cast<float>(shape.rotation));
        lo = Vec2f(std::min(lo.x, p.x), std::min(lo.y, p.y));
        hi = Vec2f(std::max(hi.x, p.x), std::max(hi.y, p.y));
    }
    const float gap = static_cast<float>(CRAFT_HANDLE_GAP_PX);
    handles[CRAFT_HANDLE_ROTATE] = Vec2f((lo.x + hi.x) * 0.5f, lo.y - gap);
    handles[CRAFT_HANDLE_DELETE] = Vec2f(lo.x - gap, hi.y + gap);
    handles[CRAFT_HANDLE_SCALE] = Vec2f(hi.x + gap, hi.y + gap);
    return handles;
}

int64_t StoneView::craft_overlay_sample_limit(bool selected) const {
    // The comparison is strict: reaching CRAFT_BUSY_SHAPE_COUNT already selects the busy limits.
    if (craft_shape_count() < CRAFT_BUSY_SHAPE_COUNT) return selected ? CRAFT_SAMPLE_LIMIT_SELECTED : CRAFT_SAMPLE_LIMIT_IDLE;
    return selected ? CRAFT_SAMPLE_LIMIT_BUSY_SELECTED : CRAFT_SAMPLE_LIMIT_BUSY_IDLE;
}

// ------------------------------------------------------------------------------------------------ Overlay

void StoneView::_draw_overlay(Canvas& target) {
    if (!_render_cache) return;
    // Converting the pictures takes a canvas, so this waits for the first draw that has a render
    // cache.
    if (!_scratch_vfx_prewarmed) _prewarm_scratch_vfx(target);
    _begin_effects_frame();
    const Rect2f rect = current_stone_rect_in_view();
    if (craft_mode) {
        _draw_shape_overlay(target, rect);
    } else {
        // Later calls paint over earlier ones: dust covers the cursor, and the floating texts stay
        // readable above both.
        _draw_brush_cursor(target, rect);
        _draw_scratch_dust(target, rect);
        _draw_scratch_float_texts(target, rect);
    }
}

void StoneView::_prewarm_scratch_vfx(Canvas& target) {
    // Drawn once outside the visible area so the first real burst finds its pictures converted.
    const Rect2f hidden(-96.0f, -96.0f, 8.0f, 8.0f);
    const Color faint(1.0, 1.0, 1.0, 0.01);
    for (const std::vector<eng::Texture>* pool : {&dust_textures(), &debris_textures(), &spark_textures()}) {
        for (const eng::Texture& texture : *pool) target.draw_texture_rect(texture, hidden, faint);
    }
    _scratch_vfx_prewarmed = true;
}

void StoneView::_draw_brush_cursor(Canvas& target, const Rect2f& rect) {
    const Vec2f pointer = get_local_mouse_position();
    if (!rect.has_point(pointer)) return;
    // The brush radius is a fraction of the stone's width, so the cursor grows with the zoom: 0.05
    // on a stone 800 pixels wide gives 40.
    const double r = brush_radius * rect.size.x;
    const double alpha = _is_scratching ? 0.3 : 0.16;
    target.draw_circle(pointer, static_cast<float>(0.78 * r), Color(0.16, 0.11, 0.07, alpha));
    target.draw_arc(pointer + Vec2f(1.5f, 1.0f), static_cast<float>(0.82 * r), 0.0f, static_cast<float>(eng::TAU), 28,
                    Color(0.98, 0.82, 0.35, 0.42), 2.0f);
    // The outer ring stops at 0.82 of a turn, leaving a gap of about 65 degrees.
    target.draw_arc(pointer, static_cast<float>(r), 0.0f, static_cast<float>(0.82 * eng::TAU), 36, Color(1.0, 0.92, 0.42, 0.8),
                    3.0f);
}

void StoneView::_draw_shape_overlay(Canvas& target, const Rect2f& rect) {
    (void)rect;
    if (!craft_shapes || craft_shapes->empty()) return;
    // Drawn in list order, so a later mould covers an earlier one, including the handles of a
    // selected one.
    for (const std::unique_ptr<CraftShapeData>& shape : *craft_shapes) {
        if (shape) _draw_blueprint_shape(target, *shape);
    }
}

void StoneView::_draw_blueprint_shape(Canvas& target, const CraftShapeData& shape) {
    const CraftBlueprintLibrary::BlueprintPtr blueprint = CraftBlueprintLibrary::get_blueprint(shape.blueprint_id);
    if (!blueprint) return;
    const ShapeScreenGeometry g = shape_screen_geometry(shape, *blueprint);
    // A mould of a pixel or less in either direction is skipped whole, handles included.
    if (g.draw_size.x <= 1.0f || g.draw_size.y <= 1.0f) return;
    // In review nothing counts as selected, which also leaves out the guide box and handles.
    const bool selected = !review_only && shape.instance_id == selected_shape_id;
    // Being invalid outranks being selected: such a mould keeps the invalid colours and width, yet
    // still gets its guide box and handles when selected.
    const MouldColors& colors = !shape.is_valid ? INVALID_COLORS : (selected ? SELECTED_COLORS : IDLE_COLORS);
    const double line_width = !shape.is_valid ? INVALID_LINE_WIDTH : (selected ? SELECTED_LINE_WIDTH : IDLE_LINE_WIDTH);
    // Three quarters of the line width, but at least 3: idle 4.0 gives 3.0, invalid 4.8 gives 3.6,
    // selected 5.5 gives 4.125.
    const double outline_extra = std::max(3.0, line_width * 0.75);

    // Rotation applies first and translation second, so the mould turns about its own centre.
    // Until the pop, coordinates are relative to that centre, as draw_rect is.
    target.push_transform(eng::Transform2D::translation(g.center) *
                          eng::Transform2D::rotation(static_cast<float>(shape.rotation)));
    BlueprintShapeDrawer::draw_local(target, blueprint.get(), g.pixel_scale, Vec2f(), colors.fill, colors.line,
                                     colors.sample, line_width, craft_overlay_sample_limit(selected), colors.outline,
                                     outline_extra);
    if (selected) target.draw_rect(g.draw_rect, colors.guide, false, GUIDE_BOX_WIDTH);
    target.pop_transform();
    // Must follow the pop: the handle positions are already in view coordinates with the rotation
    // applied, and the transform would move them a second time.
    if (selected) _draw_shape_handles(target, shape);
}

void StoneView::_draw_shape_handles(Canvas& target, const CraftShapeData& shape) {
    const std::map<int, Vec2f> handles = shape_handle_positions(shape);
    for (int handle : {CRAFT_HANDLE_ROTATE, CRAFT_HANDLE_DELETE, CRAFT_HANDLE_SCALE}) {
        const auto it = handles.find(handle);
        // The map is empty when the blueprint is not found, so a missing handle is passed over.
        if (it != handles.end()) _draw_handle(target, it->second, handle);
    }
}

void StoneView::_draw_handle(Canvas& target, Vec2f position, int handle) {
    // Any id other than delete or scale takes the rotate colour here and the rotate symbol below.
    const Color& color = handle == CRAFT_HANDLE_DELETE ? HANDLE_DELETE : (handle == CRAFT_HANDLE_SCALE ? HANDLE_SCALE : HANDLE_ROTATE);
    const float radius = static_cast<float>(CRAFT_HANDLE_RADIUS_PX);
    target.draw_circle(position, radius, HANDLE_DISC);
    target.draw_arc(position, radius, 0.0f, static_cast<float>(eng::TAU), HANDLE_RING_POINTS, color, HANDLE_RING_WIDTH);
    const Vec2f c = position;
    if (handle == CRAFT_HANDLE_DELETE) {
        target.draw_line(c + Vec2f(-6, -6), c + Vec2f(6, 6), color, 3.0f);
        target.draw_line(c + Vec2f(6, -6), c + Vec2f(-6, 6), color, 3.0f);
    } else if (handle == CRAFT_HANDLE_SCALE) {
        // A diagonal from lower left to upper right; the four short strokes make an arrowhead at
        // each end.
        target.draw_line(c + Vec2f(-7, 7), c + Vec2f(7, -7), color, 2.6f);
        target.draw_line(c + Vec2f(7, -7), c + Vec2f(2, -7), color, 2.6f);
        target.draw_line(c + Vec2f(7, -7), c + Vec2f(7, -2), color, 2.6f);
        target.draw_line(c + Vec2f(-7, 7), c + Vec2f(-2, 7), color, 2.6f);
        target.draw_line(c + Vec2f(-7, 7), c + Vec2f(-7, 2), color, 2.6f);
    } else {
        // Three quarters of a circle, from -110 to 160 degrees, clockwise on screen.
        target.draw_arc(c, 8.0f, static_cast<float>(-110.0 * DEG), static_cast<float>(160.0 * DEG), 28, color, 2.6f);
        const Vec2f end = c + polar(8.0, 160.0 * DEG);
        // The tangent at the arc's end: 160 + 90 = 250 degrees. n is t turned by a quarter, so the
        // two strokes leave the end on either side of t.
        const Vec2f t = polar(1.0, 250.0 * DEG);
        const Vec2f n(-t.y, t.x);
        target.draw_line(end, end + t * 3.0f + n * 2.8f, color, 2.6f);
        target.draw_line(end, end + t * 3.0f - n * 2.8f, color, 2.6f);
    }
}

}  // namespace lm
