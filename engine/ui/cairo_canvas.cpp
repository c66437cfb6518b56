/*
 * Turns drawing calls into Cairo paths, patterns and text layouts on one context, each shape
 * wrapped in its own cairo_save and cairo_restore so that colour, width and clip do not leak into
 * the next. Pushes of transforms and clips save the context too and add an entry to _states, which
 * mirrors Cairo's matrix, its inverse and the device clip. Between begin_damage and end_damage,
 * most draws first test their bounds against the damage rectangle and return early when they miss
 * it. Pictures that the rectangle cuts go through _draw_matched_picture, which relies on that
 * mirror to place the samples where a whole draw would. Pushes and pops must therefore go through
 * the canvas, not straight to the context.
 */
#include "engine/ui/cairo_canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "engine/core/numbers.h"
#include "engine/ui/clip_stable_sampling.h"
#include "engine/ui/font_library.h"
#include "engine/ui/material_evaluator.h"
#include "engine/ui/style_box_painter.h"
#include "engine/ui/text_layout_cache.h"
#include "engine/ui/texture_surface_cache.h"

namespace eng {

namespace {

void set_color(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// True for scaling, mirroring and moving; any turn or skew gives false, a quarter turn included.
bool axis_aligned(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return m.xy == 0.0 && m.yx == 0.0;
}

// Moves a point to the nearest device pixel centre (or edge), so hairlines and clips land on whole pixels.
void snap_point(cairo_t* cr, double& x, double& y, bool to_centre) {
    // The rounding happens in device space and the result goes back to user space, because callers
    // build their paths there. A device x of 10.7 becomes 10.5 as a centre and 11 as an edge.
    cairo_user_to_device(cr, &x, &y);
    if (to_centre) {
        x = std::floor(x) + 0.5;
        y = std::floor(y) + 0.5;
    } else {
        x = std::round(x);
        y = std::round(y);
    }
    cairo_device_to_user(cr, &x, &y);
}

bool finite_point(const Vec2f& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool is_identity(const cairo_matrix_t& m) {
    return m.xx == 1.0 && m.yx == 0.0 && m.xy == 0.0 && m.yy == 1.0 && m.x0 == 0.0 && m.y0 == 0.0;
}

// The comparison is exact on purpose: _states repeats Cairo's own arithmetic, so an untouched
// matrix agrees to the last bit.
bool same_matrix(const cairo_matrix_t& a, const cairo_matrix_t& b) {
    return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

// The whole pixels a composite covers, as Cairo rounds a path's extents out.
PixelRect rounded_out(double x1, double y1, double x2, double y2) {
    // The clamp comes before the cast, since converting a double beyond the range of int is
    // undefined. Edges 2.3 and 5.1 round out to 2 and 6.
    auto edge = [](double v) { return static_cast<int>(std::clamp(v, -1e8, 1e8)); };
    return PixelRect::from_edges(edge(std::floor(x1)), edge(std::floor(y1)), edge(std::ceil(x2)), edge(std::ceil(y2)));
}

}  // namespace

// The base entry describes the bare context and is never popped, so _states.back() is valid at any
// depth.
CairoCanvas::CairoCanvas(cairo_surface_t* surface) : _cr(cairo_create(surface)) {
    State base;
    cairo_matrix_init_identity(&base.ctm);
    cairo_matrix_init_identity(&base.inverse);
    if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
        base.clip = PixelRect::of_size(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    } else {
        base.clip_known = false;
    }
    _states.push_back(base);
}

// A damage still open is ended first. The rectangle is clipped through the current matrix, so it
// means device pixels only while no transform is pushed. This cairo_save is not counted in _depth,
// which keeps pops from undoing it; end_damage holds the matching restore.
void CairoCanvas::begin_damage(const PixelRect& rect) {
    if (_damaged) end_damage();
    cairo_save(_cr);
    cairo_new_path(_cr);
    cairo_rectangle(_cr, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(_cr);
    _damage = rect;
    _damaged = true;
}

void CairoCanvas::end_damage() {
    if (!_damaged) return;
    // Pushes left open lie above the damage's save on Cairo's stack, so they must close before the
    // restore below can reach it.
    pop_all();
    cairo_restore(_cr);
    _damaged = false;
}

// A push starts as a copy of its parent, so a nested clip can only shrink and an unknown clip
// stays unknown for everything inside it.
void CairoCanvas::_push_state() { _states.push_back(_states.back()); }

// Maps the four grown corners to the device and compares their bounding box with the damage. It
// errs towards drawing: under a turn the box is larger than the shape, and a corner that is not
// finite answers false.
bool CairoCanvas::_outside_damage(const Rect2f& bounds, float reach) const {
    if (!_damaged) return false;
    double xs[2] = {bounds.position.x - reach, bounds.position.x + bounds.size.x + reach};
    double ys[2] = {bounds.position.y - reach, bounds.position.y + bounds.size.y + reach};
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        // The low bit of i picks the x and the high bit the y, so 0 to 3 visit all four corners.
        double x = xs[i % 2], y = ys[i / 2];
        cairo_user_to_device(_cr, &x, &y);
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        x0 = i == 0 ? x : std::min(x0, x);
        y0 = i == 0 ? y : std::min(y0, y);
        x1 = i == 0 ? x : std::max(x1, x);
        y1 = i == 0 ? y : std::max(y1, y);
    }
    // Two device pixels more for antialiasing and rounding.
    return x1 + 2.0 <= _damage.x || y1 + 2.0 <= _damage.y || x0 - 2.0 >= _damage.right() || y0 - 2.0 >= _damage.bottom();
}

bool CairoCanvas::_points_outside_damage(const std::vector<Vec2f>& points, float reach) const {
    if (!_damaged || points.empty()) return false;
    Rect2f box(points.front(), Vec2f());
    for (const Vec2f& p : points) {
        if (finite_point(p)) box = box.expand(p);
    }
    // A box that is not finite cannot be judged, so the answer is false and the drawing goes
    // ahead.
    return finite_point(box.position) && finite_point(box.size) && _outside_damage(box, reach);
}

CairoCanvas::~CairoCanvas() { cairo_destroy(_cr); }

void CairoCanvas::clear(const Color& color) {
    cairo_save(_cr);
    // This lifts the damage clip as well, so a clear during a partial redraw still covers the
    // whole surface; the restore brings the clip back.
    cairo_reset_clip(_cr);
    cairo_identity_matrix(_cr);
    // SOURCE replaces the pixels, alpha included. With the default OVER operator a transparent
    // colour would leave the old picture in place.
    cairo_set_operator(_cr, CAIRO_OPERATOR_SOURCE);
    set_color(_cr, color);
    cairo_paint(_cr);
    cairo_restore(_cr);
}

void CairoCanvas::draw_rect(const Rect2f& rect, const Color& color, bool filled, float width) {
    // The width matters only for outlines: a positive one is stroked at that width, and zero or
    // less, the default, gives the hairline below.
    if (color.a <= 0.0 || _outside_damage(rect, filled ? 0.0f : std::max(width, 1.0f))) return;
    cairo_save(_cr);
    set_color(_cr, color);
    if (filled) {
        cairo_rectangle(_cr, rect.position.x, rect.position.y, rect.size.x, rect.size.y);
        cairo_fill(_cr);
    } else if (width > 0.0f) {
        // The outline straddles the edges, half the width on each side.
        cairo_set_line_join(_cr, CAIRO_LINE_JOIN_MITER);
        cairo_set_line_width(_cr, width);
        cairo_rectangle(_cr, rect.position.x, rect.position.y, rect.size.x, rect.size.y);
        cairo_stroke(_cr);
    } else {
        // A hairline covers the rectangle's own edge pixels.
        cairo_set_line_join(_cr, CAIRO_LINE_JOIN_MITER);
        cairo_set_line_width(_cr, 1.0);
        // Moving in by half a unit centres the stroke on the edge pixels: at scale 1 a 10 by 4
        // rectangle at the origin strokes a 9 by 3 path from (0.5, 0.5), which covers columns 0 to
        // 9 and rows 0 to 3.
        cairo_rectangle(_cr, rect.position.x + 0.5, rect.position.y + 0.5, rect.size.x - 1.0, rect.size.y - 1.0);
        cairo_stroke(_cr);
    }
    cairo_restore(_cr);
}

void CairoCanvas::draw_circle(const Vec2f& center, float radius, const Color& color) {
    // Written as a negated comparison, the radius test also turns away NaN.
    if (color.a <= 0.0 || !(radius > 0.0f) || !finite_point(center)) return;
    if (_outside_damage(Rect2f(center, Vec2f()), radius)) return;
    cairo_save(_cr);
    set_color(_cr, color);
    // cairo_arc joins the arc to a current point with a line, so an older path must be dropped
    // first.
    cairo_new_path(_cr);
    cairo_arc(_cr, center.x, center.y, radius, 0.0, TAU);
    cairo_fill(_cr);
    cairo_restore(_cr);
}

// Common end of lines, arcs and polylines. The points are in local units and must not repeat the
// first one at the end when closed is set.
void CairoCanvas::_stroke_polyline(const std::vector<Vec2f>& points, const Color& color, float width,
                                   bool antialiased, bool closed) {
    if (points.size() < 2 || color.a <= 0.0) return;
    // Half the width each side with round joins; a hairline is widened to a device pixel.
    if (_points_outside_damage(points, std::max(width, 1.0f))) return;
    cairo_save(_cr);
    set_color(_cr, color);
    bool hairline = !(width > 0.0f);
    double line_width = hairline ? 1.0 : width;
    if (!hairline && !antialiased) {
        // An aliased line thinner than a device pixel (a scaled-down canvas) would only show where it
        // happens to cover pixel centres; it is drawn one device pixel wide instead.
        double wx = line_width, wy = 0.0, hx = 0.0, hy = line_width;
        cairo_user_to_device_distance(_cr, &wx, &wy);
        cairo_user_to_device_distance(_cr, &hx, &hy);
        // Under uneven scaling the thinner direction decides, so the line is widened enough for
        // both axes.
        const double device_width = std::min(std::hypot(wx, wy), std::hypot(hx, hy));
        if (device_width > 0.0 && device_width < 1.0) {
            // A width of 2 on a canvas scaled by 0.25 is 0.5 device pixels; 2 / 0.5 gives 4, which
            // comes out as exactly one. Marking it a hairline also lets it snap to pixel centres.
            line_width /= device_width;
            hairline = true;
        }
    }
    cairo_set_line_width(_cr, line_width);
    cairo_set_line_cap(_cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(_cr, CAIRO_LINE_JOIN_ROUND);
    if (!antialiased) cairo_set_antialias(_cr, CAIRO_ANTIALIAS_NONE);
    const bool snap = hairline && axis_aligned(_cr);
    cairo_new_path(_cr);
    bool started = false;
    for (const Vec2f& p : points) {
        // A point that is not finite is left out and its neighbours are joined directly. If none
        // is left the path is empty, and closing or stroking it does nothing.
        if (!finite_point(p)) continue;
        double x = p.x, y = p.y;
        if (snap) snap_point(_cr, x, y, true);
        if (!started) {
            cairo_move_to(_cr, x, y);
            started = true;
        } else {
            cairo_line_to(_cr, x, y);
        }
    }
    if (closed) cairo_close_path(_cr);
    cairo_stroke(_cr);
    cairo_restore(_cr);
}

void CairoCanvas::draw_arc(const Vec2f& center, float radius, float start_angle, float end_angle, int point_count,
                           const Color& color, float width, bool antialiased) {
    // Fewer than two points would make the division by point_count - 1 below fail.
    if (point_count < 2 || !(radius > 0.0f)) return;
    std::vector<Vec2f> points;
    points.reserve(static_cast<size_t>(point_count));
    const double span = static_cast<double>(end_angle) - static_cast<double>(start_angle);
    for (int i = 0; i < point_count; ++i) {
        // Both ends are included: 5 points from 0 to pi lie pi/4 apart.
        const double a = start_angle + span * static_cast<double>(i) / static_cast<double>(point_count - 1);
        points.emplace_back(center.x + radius * static_cast<float>(std::cos(a)),
                            center.y + radius * static_cast<float>(std::sin(a)));
    }
    // The arc is passed as open even for a full turn, so its two ends meet without a join.
    _stroke_polyline(points, color, width, antialiased, false);
}

void CairoCanvas::draw_line(const Vec2f& from, const Vec2f& to, const Color& color, float width,
                            bool antialiased) {
    _stroke_polyline({from, to}, color, width, antialiased, false);
}

void CairoCanvas::draw_polyline(const std::vector<Vec2f>& points, const Color& color, float width,
                                bool antialiased) {
    // A polyline whose last point repeats the first closes with a proper join.
    const bool closed = points.size() > 2 && points.front() == points.back();
    if (closed) {
        // The repeated point is dropped because closing the path draws that last edge: A, B, C, A
        // becomes A, B, C, closed.
        std::vector<Vec2f> open(points.begin(), points.end() - 1);
        _stroke_polyline(open, color, width, antialiased, true);
    } else {
        _stroke_polyline(points, color, width, antialiased, false);
    }
}

void CairoCanvas::draw_colored_polygon(const std::vector<Vec2f>& points, const Color& color) {
    if (points.size() < 3 || color.a <= 0.0) return;
    // No extra reach is needed for a fill; the margin inside _outside_damage covers the
    // antialiased rim.
    if (_points_outside_damage(points, 0.0f)) return;
    cairo_save(_cr);
    set_color(_cr, color);
    cairo_new_path(_cr);
    bool started = false;
    for (const Vec2f& p : points) {
        if (!finite_point(p)) continue;
        if (!started) {
            cairo_move_to(_cr, p.x, p.y);
            started = true;
        } else {
            cairo_line_to(_cr, p.x, p.y);
        }
    }
    cairo_close_path(_cr);
    cairo_fill(_cr);
    cairo_restore(_cr);
}

void CairoCanvas::draw_style_box(const StyleBox& style, const Rect2f& rect) {
    // The shadow reaches past the box by its size and offset; edges are rounded to whole pixels.
    const float reach = std::max(0.0f, style.shadow_size) + std::max(std::fabs(style.shadow_offset.x), std::fabs(style.shadow_offset.y)) + 1.0f;
    if (_outside_damage(rect, reach)) return;
    StyleBoxPainter::paint(_cr, style, rect);
}

void CairoCanvas::draw_texture_rect(const Texture& texture, const Rect2f& rect, const Color& modulate,
                                    const MaterialRef& material, TextureFilter filter) {
    draw_texture_rect_region(texture, rect, Rect2f(Vec2f(), texture.size()), modulate, material, filter);
}

void CairoCanvas::draw_texture_rect_region(const Texture& texture, const Rect2f& rect, const Rect2f& src_rect,
                                           const Color& modulate, const MaterialRef& material,
                                           TextureFilter filter) {
    if (texture.is_null() || modulate.a <= 0.0) return;
    // These sizes become divisors in the scale and material steps below. Negative sizes pass and
    // mirror the picture.
    if (rect.size.x == 0.0f || rect.size.y == 0.0f || src_rect.size.x == 0.0f || src_rect.size.y == 0.0f) return;
    if (!finite_point(rect.position) || !finite_point(rect.size)) return;
    // A mirrored rectangle has its position on the far side, so it is turned into a positive one
    // for the test.
    if (_outside_damage(Rect2f(rect.position.x + std::min(rect.size.x, 0.0f), rect.position.y + std::min(rect.size.y, 0.0f),
                               std::fabs(rect.size.x), std::fabs(rect.size.y)), 0.0f)) {
        return;
    }
    Texture shown = texture;
    Rect2f src = src_rect;
    if (material) {
        // The whole texture's size on the device, so a material is shaded no larger than it is shown.
        double dx = rect.size.x * (texture.width() / static_cast<double>(src_rect.size.x));
        double dy = 0.0;
        cairo_user_to_device_distance(_cr, &dx, &dy);
        double ex = 0.0;
        double ey = rect.size.y * (texture.height() / static_cast<double>(src_rect.size.y));
        cairo_user_to_device_distance(_cr, &ex, &ey);
        const Vec2f drawn(static_cast<float>(std::hypot(dx, dy)), static_cast<float>(std::hypot(ex, ey)));
        shown = MaterialEvaluator::shared().shade(material, texture, drawn);
        if (shown.width() != texture.width() || shown.height() != texture.height()) {
            const Vec2f k(static_cast<float>(shown.width()) / static_cast<float>(texture.width()),
                          static_cast<float>(shown.height()) / static_cast<float>(texture.height()));
            // The region follows the size of the shaded result: if 64 pixels were shaded at 32, k
            // is 0.5 and a region starting at 16 starts at 8.
            src = Rect2f(src_rect.position * k, src_rect.size * k);
        }
    }
    SurfaceRef surface = TextureSurfaceCache::shared().surface(shown, modulate);
    if (!surface) return;

    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface.get());
    // Pattern space is texture pixels: map the destination rectangle onto the source region.
    cairo_matrix_t m;
    // Cairo applies the step added last first: subtract the destination's position, scale, then
    // add the source's. For a destination at (10, 20) sized 100 by 50 and a source at the origin
    // sized 50 by 25, the point (60, 45) reads pixel (25, 12.5).
    cairo_matrix_init_translate(&m, src.position.x, src.position.y);
    cairo_matrix_scale(&m, src.size.x / rect.size.x, src.size.y / rect.size.y);
    cairo_matrix_translate(&m, -rect.position.x, -rect.position.y);
    const bool nearest = filter == TextureFilter::NEAREST;
    cairo_pattern_set_filter(pattern, nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    // Filtering at the texture's border repeats the edge pixels instead of blending with
    // transparency. A region inside the texture can still pick up its neighbouring pixels.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // A false result has painted nothing, so the ordinary draw below takes over.
    if (_damaged && _draw_matched_picture(pattern, m, rect, nearest, modulate.a)) {
        cairo_pattern_destroy(pattern);
        return;
    }
    cairo_pattern_set_matrix(pattern, &m);

    cairo_save(_cr);
    cairo_set_source(_cr, pattern);
    cairo_new_path(_cr);
    cairo_rectangle(_cr, rect.position.x, rect.position.y, rect.size.x, rect.size.y);
    if (modulate.a >= 1.0) {
        cairo_fill(_cr);
    } else {
        // cairo_fill takes no opacity, so the rectangle becomes a clip and the pattern is painted
        // through it with the alpha.
        cairo_clip(_cr);
        cairo_paint_with_alpha(_cr, modulate.a);
    }
    cairo_restore(_cr);
    cairo_pattern_destroy(pattern);
}

// Compares the pixels a whole draw would cover with those the damage leaves, and asks
// ClipStableSampling for a matrix that gives the smaller area the same samples. False also covers
// the cases where an ordinary draw needs no correction.
bool CairoCanvas::_draw_matched_picture(cairo_pattern_t* pattern, const cairo_matrix_t& picture_matrix,
                                        const Rect2f& rect, bool nearest, double alpha) {
    const State& state = _states.back();
    cairo_matrix_t ctm;
    cairo_get_matrix(_cr, &ctm);
    // The device-to-picture matrix exactly as Cairo forms it from the inverse it keeps.
    cairo_matrix_t device_to_picture = picture_matrix;
    // Device to user comes first, then user to picture. An identity inverse skips the product, so
    // the matrix stays bit for bit the one passed in.
    if (!is_identity(state.inverse)) cairo_matrix_multiply(&device_to_picture, &state.inverse, &picture_matrix);
    cairo_save(_cr);
    cairo_new_path(_cr);
    cairo_rectangle(_cr, rect.position.x, rect.position.y, rect.size.x, rect.size.y);
    // Cairo keeps the path in device space, so resetting the matrix after building it leaves the
    // shape alone and makes the extents below come out in device pixels.
    cairo_identity_matrix(_cr);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_path_extents(_cr, &x1, &y1, &x2, &y2);
    // Cairo composites the path's whole pixels inside the clip, and fixes a scaled picture's rounding at
    // the centre of that area: the area of a whole draw and the one the damage leaves of it.
    const PixelRect whole = rounded_out(x1, y1, x2, y2).intersected(state.clip);
    // If the whole covers x from 0 to 100 and the damage 10 to 30, the two centres are 50 and 20;
    // that shift is what the matched matrix has to make up for.
    const PixelRect part = whole.intersected(_damage);
    cairo_matrix_t matched = device_to_picture;
    bool drawn = false;
    // Either nothing of the picture shows, or the damage cuts nothing off and the centre stays the
    // same.
    if (part.empty() || part == whole) {
        drawn = false;
    } else if (!state.clip_known || !same_matrix(ctm, state.ctm) ||
               !ClipStableSampling::matching_matrix(device_to_picture, nearest, whole.x + whole.width / 2.0,
                                                    whole.y + whole.height / 2.0, part.x + part.width / 2.0,
                                                    part.y + part.height / 2.0, matched)) {
        // A map Cairo cannot make fails a whole draw too; only an anchored one comes out different.
        const ClipStableSampling::FixedMap map = ClipStableSampling::fixed_map(device_to_picture, nearest, 0.0, 0.0);
        // This only counts. The caller still draws the picture the ordinary way, and whoever
        // redraws can read the counter afterwards.
        if (map.valid && map.anchored) ++_unmatched_draws;
    } else if (!same_matrix(matched, device_to_picture)) {
        // The context's matrix is the identity here, so the pattern takes a device to picture
        // matrix directly.
        cairo_pattern_set_matrix(pattern, &matched);
        cairo_set_source(_cr, pattern);
        if (alpha >= 1.0) {
            cairo_fill(_cr);
        } else {
            cairo_clip(_cr);
            cairo_paint_with_alpha(_cr, alpha);
        }
        drawn = true;
    }
    // cairo_restore does not bring back or drop the path. A rectangle left over would join the
    // empty one that push_transform clips to for a collapsed transform.
    cairo_new_path(_cr);
    cairo_restore(_cr);
    return drawn;
}

std::shared_ptr<const TextLayout> CairoCanvas::string_layout(const Font& font, const std::string& text,
                                                          HorizontalAlignment alignment, float width, int font_size) {
    TextStyle style;
    style.families = FontLibrary::family_list(font);
    style.weight = font.weight();
    style.size_px = font_size;
    // Without a positive width there is no box to align in, so the alignment is ignored.
    if (width > 0.0f) {
        style.width = width;
        style.align = alignment == HorizontalAlignment::CENTER  ? TextAlign::CENTER
                      : alignment == HorizontalAlignment::RIGHT ? TextAlign::RIGHT
                                                                : TextAlign::LEFT;
    }
    return TextLayoutCache::shared().get(text, style);
}

void CairoCanvas::draw_string(const Font& font, const Vec2f& baseline_origin, const std::string& text,
                              HorizontalAlignment alignment, float width, int font_size, const Color& color) {
    if (text.empty() || color.a <= 0.0 || font_size <= 0 || !finite_point(baseline_origin)) return;
    auto layout = string_layout(font, text, alignment, width, font_size);
    // The layout is drawn from its top, so the baseline offset is taken off: a baseline at y = 100
    // with an offset of 12 starts the layout at 88.
    layout->draw(_cr, Vec2f(baseline_origin.x, baseline_origin.y - layout->baseline()), color);
}

void CairoCanvas::push_transform(const Transform2D& xform) {
    // Saved before the transform is checked, so a collapsed one also needs its pop.
    cairo_save(_cr);
    ++_depth;
    _push_state();
    State& state = _states.back();
    cairo_matrix_t m;
    cairo_matrix_init(&m, xform.x.x, xform.x.y, xform.y.x, xform.y.y, xform.origin.x, xform.origin.y);
    // A collapsed transform (zero scale) would put Cairo in an error state; it draws nothing instead.
    cairo_matrix_t inverse = m;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) {
        // A clip without area hides everything until the pop. Cairo's matrix is left as it was,
        // and so are the state's copies, which still agree with it.
        cairo_rectangle(_cr, 0, 0, 0, 0);
        cairo_clip(_cr);
        state.clip = PixelRect();
        return;
    }
    cairo_transform(_cr, &m);
    if (!is_identity(m)) {
        // The new transform applies before the older ones, and the inverse undoes them in the
        // opposite order. Inverting the finished matrix instead could round differently from the
        // inverse Cairo keeps.
        cairo_matrix_multiply(&state.ctm, &m, &state.ctm);
        cairo_matrix_multiply(&state.inverse, &state.inverse, &inverse);
    }
}

void CairoCanvas::pop_transform() { _pop(); }

void CairoCanvas::push_clip(const Rect2f& rect) {
    cairo_save(_cr);
    ++_depth;
    _push_state();
    State& state = _states.back();
    double x0 = rect.position.x, y0 = rect.position.y;
    double x1 = x0 + rect.size.x, y1 = y0 + rect.size.y;
    if (axis_aligned(_cr)) {
        // Whole-pixel clips keep edges hard (and take Cairo's fast path).
        snap_point(_cr, x0, y0, false);
        snap_point(_cr, x1, y1, false);
        double dx0 = x0, dy0 = y0, dx1 = x1, dy1 = y1;
        cairo_user_to_device(_cr, &dx0, &dy0);
        cairo_user_to_device(_cr, &dx1, &dy1);
        // Snapped edges can return from user space a hair off, and rounding out would then turn
        // 10.0000001 into 11; rounding first removes that. The min and max put mirrored edges in
        // order.
        state.clip = state.clip.intersected(rounded_out(std::round(std::min(dx0, dx1)), std::round(std::min(dy0, dy1)),
                                                        std::round(std::max(dx0, dx1)), std::round(std::max(dy0, dy1))));
    } else {
        // A turned clip is no pixel rectangle, so the state keeps the outer clip and marks it as
        // inexact.
        state.clip_known = false;
    }
    cairo_new_path(_cr);
    cairo_rectangle(_cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(_cr);
}

void CairoCanvas::pop_clip() { _pop(); }

void CairoCanvas::_pop() {
    // An extra pop is ignored. Otherwise it would undo the save of begin_damage, or put the
    // context in an error state when no save is left.
    if (_depth == 0) return;
    --_depth;
    if (_states.size() > 1) _states.pop_back();
    cairo_restore(_cr);
}

// Unwinds only the counted pushes; an open damage clip stays in force.
void CairoCanvas::pop_all() {
    while (_depth > 0) _pop();
}

}  // namespace eng
