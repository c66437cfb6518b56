/*
 * Fills in and measures the plain data of a box look. minimum_size, offset and content_rect all
 * rest on margin, so the space reserved and the place of the content agree.
 */
#include "engine/ui/style_box.h"

namespace eng {

StyleBox StyleBox::empty() {
    StyleBox b;
    b.draw_center = false;
    b.bg_color = Color(0, 0, 0, 0);
    b.border_color = Color(0, 0, 0, 0);
    return b;
}

StyleBox StyleBox::flat(const Color& fill) {
    StyleBox b;
    b.bg_color = fill;
    return b;
}

void StyleBox::set_border_width_all(float w) {
    for (float& v : border_width) v = w;
}

void StyleBox::set_corner_radius_all(float r) {
    for (float& v : corner_radius) v = r;
}

void StyleBox::set_content_margin_all(float m) {
    for (float& v : content_margin) v = m;
}

void StyleBox::set_content_margins(float left, float top, float right, float bottom) {
    content_margin[SIDE_LEFT] = left;
    content_margin[SIDE_TOP] = top;
    content_margin[SIDE_RIGHT] = right;
    content_margin[SIDE_BOTTOM] = bottom;
}

// A border counts only with a visible colour and at least one side wider than 0.
bool StyleBox::draws_anything() const {
    if (draw_center && bg_color.a > 0.0) return true;
    if (shadow_size > 0.0f && shadow_color.a > 0.0) return true;
    if (border_color.a > 0.0) {
        for (float w : border_width) {
            if (w > 0.0f) return true;
        }
    }
    return false;
}

// Zero is a real margin and only a negative one falls back: with a border of 2, -1 gives 2 and 0
// gives 0.
float StyleBox::margin(Side side) const {
    const float m = content_margin[side];
    return m >= 0.0f ? m : border_width[side];
}

Vec2f StyleBox::minimum_size() const {
    return {margin(SIDE_LEFT) + margin(SIDE_RIGHT), margin(SIDE_TOP) + margin(SIDE_BOTTOM)};
}

// The size is not clamped, so an outer rectangle smaller than minimum_size() yields a negative
// one.
Rect2f StyleBox::content_rect(const Rect2f& outer) const {
    return Rect2f(outer.position + offset(), outer.size - minimum_size());
}

}  // namespace eng
