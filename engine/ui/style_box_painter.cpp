#include "engine/ui/style_box_painter.h"

#include <cairo.h>

#include <cmath>

namespace eng {

namespace {

constexpr double HALF_PI = 1.57079632679489661923;

float non_negative(float v) { return v > 0.0f ? v : 0.0f; }

// Snaps the rectangle's edges to whole device pixels when the user space is not rotated or skewed.
Rect2 snapped(cairo_t* cr, const Rect2& rect) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0.0 || m.yx != 0.0 || m.xx == 0.0 || m.yy == 0.0) return rect;
    double x0 = rect.position.x, y0 = rect.position.y;
    double x1 = rect.position.x + rect.size.x, y1 = rect.position.y + rect.size.y;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    x0 = std::round(x0);
    y0 = std::round(y0);
    x1 = std::round(x1);
    y1 = std::round(y1);
    cairo_device_to_user(cr, &x0, &y0);
    cairo_device_to_user(cr, &x1, &y1);
    return Rect2(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                 static_cast<float>(y1 - y0));
}

void corner_arc(cairo_t* cr, double cx, double cy, double rx, double ry, double a0, double a1) {
    if (rx <= 0.0 || ry <= 0.0) {
        cairo_line_to(cr, cx, cy);
        return;
    }
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0.0, 0.0, 1.0, a0, a1);
    cairo_restore(cr);
}

}  // namespace

void StyleBoxPainter::fitted_radii(const StyleBox& style, const Vector2& size, float out[4]) {
    float r[4];
    for (int i = 0; i < 4; ++i) r[i] = non_negative(style.corner_radius[i]);
    const float w = non_negative(size.x);
    const float h = non_negative(size.y);
    // Each side limits the pair of corners on it; a corner takes the tightest of its two sides.
    auto limit = [](float a, float b, float side) {
        const float sum = a + b;
        return sum > side && sum > 0.0f ? side / sum : 1.0f;
    };
    const float top = limit(r[CORNER_TOP_LEFT], r[CORNER_TOP_RIGHT], w);
    const float bottom = limit(r[CORNER_BOTTOM_LEFT], r[CORNER_BOTTOM_RIGHT], w);
    const float left = limit(r[CORNER_TOP_LEFT], r[CORNER_BOTTOM_LEFT], h);
    const float right = limit(r[CORNER_TOP_RIGHT], r[CORNER_BOTTOM_RIGHT], h);
    out[CORNER_TOP_LEFT] = r[CORNER_TOP_LEFT] * std::fmin(top, left);
    out[CORNER_TOP_RIGHT] = r[CORNER_TOP_RIGHT] * std::fmin(top, right);
    out[CORNER_BOTTOM_RIGHT] = r[CORNER_BOTTOM_RIGHT] * std::fmin(bottom, right);
    out[CORNER_BOTTOM_LEFT] = r[CORNER_BOTTOM_LEFT] * std::fmin(bottom, left);
}

void StyleBoxPainter::rounded_rect_path(cairo_t* cr, const Rect2& rect, const float rx[4], const float ry[4]) {
    const double x0 = rect.position.x, y0 = rect.position.y;
    const double x1 = x0 + rect.size.x, y1 = y0 + rect.size.y;
    cairo_new_sub_path(cr);
    corner_arc(cr, x0 + rx[CORNER_TOP_LEFT], y0 + ry[CORNER_TOP_LEFT], rx[CORNER_TOP_LEFT], ry[CORNER_TOP_LEFT],
               2.0 * HALF_PI, 3.0 * HALF_PI);
    corner_arc(cr, x1 - rx[CORNER_TOP_RIGHT], y0 + ry[CORNER_TOP_RIGHT], rx[CORNER_TOP_RIGHT],
               ry[CORNER_TOP_RIGHT], 3.0 * HALF_PI, 4.0 * HALF_PI);
    corner_arc(cr, x1 - rx[CORNER_BOTTOM_RIGHT], y1 - ry[CORNER_BOTTOM_RIGHT], rx[CORNER_BOTTOM_RIGHT],
               ry[CORNER_BOTTOM_RIGHT], 0.0, HALF_PI);
    corner_arc(cr, x0 + rx[CORNER_BOTTOM_LEFT], y1 - ry[CORNER_BOTTOM_LEFT], rx[CORNER_BOTTOM_LEFT],
               ry[CORNER_BOTTOM_LEFT], HALF_PI, 2.0 * HALF_PI);
    cairo_close_path(cr);
}

void StyleBoxPainter::paint(cairo_t* cr, const StyleBox& style, const Rect2& area) {
    if (!style.draws_anything()) return;
    const Rect2 rect = snapped(cr, area);
    if (rect.size.x <= 0.0f || rect.size.y <= 0.0f) return;

    float radius[4];
    fitted_radii(style, rect.size, radius);

    cairo_save(cr);
    cairo_set_antialias(cr, style.anti_aliased ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);

    // Shadow: the box shape moved by the offset in full shadow colour, fading linearly to nothing over
    // shadow_size pixels outward. Drawn as nested shapes one pixel apart whose alphas compound to the ramp.
    const int steps = static_cast<int>(std::ceil(style.shadow_size));
    if (steps > 0 && style.shadow_color.a > 0.0) {
        const Color& c = style.shadow_color;
        const Rect2 base(rect.position + style.shadow_offset, rect.size);
        double below = 0.0;  // alpha already laid down by the outer shapes
        for (int k = steps; k >= 0; --k) {
            // Target alpha of ring k (k pixels outside the base): the ramp's value at the ring's middle.
            const double t = k == 0 ? 1.0 : 1.0 - (k - 0.5) / style.shadow_size;
            const double target = c.a * (t > 0.0 ? t : 0.0);
            if (target <= below) continue;
            const double a = (target - below) / (1.0 - below);
            const Rect2 grown = base.grow(static_cast<float>(k));
            float rr[4];
            for (int i = 0; i < 4; ++i) rr[i] = radius[i] > 0.0f ? radius[i] + static_cast<float>(k) : 0.0f;
            rounded_rect_path(cr, grown, rr, rr);
            cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
            cairo_fill(cr);
            below = target;
        }
    }

    const float bl = non_negative(style.border_width[SIDE_LEFT]);
    const float bt = non_negative(style.border_width[SIDE_TOP]);
    const float br = non_negative(style.border_width[SIDE_RIGHT]);
    const float bb = non_negative(style.border_width[SIDE_BOTTOM]);
    const bool has_border = style.border_color.a > 0.0 && (bl > 0.0f || bt > 0.0f || br > 0.0f || bb > 0.0f);

    Rect2 inner(rect.position.x + bl, rect.position.y + bt, non_negative(rect.size.x - bl - br),
                non_negative(rect.size.y - bt - bb));
    float irx[4], iry[4];
    irx[CORNER_TOP_LEFT] = non_negative(radius[CORNER_TOP_LEFT] - bl);
    iry[CORNER_TOP_LEFT] = non_negative(radius[CORNER_TOP_LEFT] - bt);
    irx[CORNER_TOP_RIGHT] = non_negative(radius[CORNER_TOP_RIGHT] - br);
    iry[CORNER_TOP_RIGHT] = non_negative(radius[CORNER_TOP_RIGHT] - bt);
    irx[CORNER_BOTTOM_RIGHT] = non_negative(radius[CORNER_BOTTOM_RIGHT] - br);
    iry[CORNER_BOTTOM_RIGHT] = non_negative(radius[CORNER_BOTTOM_RIGHT] - bb);
    irx[CORNER_BOTTOM_LEFT] = non_negative(radius[CORNER_BOTTOM_LEFT] - bl);
    iry[CORNER_BOTTOM_LEFT] = non_negative(radius[CORNER_BOTTOM_LEFT] - bb);
    const bool inner_empty = inner.size.x <= 0.0f || inner.size.y <= 0.0f;

    if (style.draw_center && style.bg_color.a > 0.0) {
        const Color& c = style.bg_color;
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        if (!has_border || style.border_color.a >= 1.0) {
            // An opaque border covers the fill's edge, so fill the whole shape: no seam at the inner edge.
            rounded_rect_path(cr, rect, radius, radius);
            cairo_fill(cr);
        } else if (!inner_empty) {
            rounded_rect_path(cr, inner, irx, iry);
            cairo_fill(cr);
        }
    }

    if (has_border) {
        const Color& c = style.border_color;
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        rounded_rect_path(cr, rect, radius, radius);
        if (!inner_empty) rounded_rect_path(cr, inner, irx, iry);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

}  // namespace eng
