/*
 * Lays every sortable child into the same rectangle, the container's size less four margins that
 * are read from the theme each time.
 */
#include "engine/ui/margin_container.h"

#include "engine/ui/size_math.h"

namespace eng {

namespace {
// Indexed by Side, so the order must match the values of that enum.
const char* const MARGIN_NAMES[4] = {"margin_left", "margin_top", "margin_right", "margin_bottom"};
}

void MarginContainer::set_margins(int left, int top, int right, int bottom) {
    add_theme_constant_override(MARGIN_NAMES[SIDE_LEFT], left);
    add_theme_constant_override(MARGIN_NAMES[SIDE_TOP], top);
    add_theme_constant_override(MARGIN_NAMES[SIDE_RIGHT], right);
    add_theme_constant_override(MARGIN_NAMES[SIDE_BOTTOM], bottom);
}

int MarginContainer::margin(Side side) const { return get_theme_constant(MARGIN_NAMES[side]); }

Vec2f MarginContainer::_get_minimum_size() const {
    Vec2f inner;
    // The children share one area, so the largest width and height count, not the sum: 40x10 and
    // 20x30 with margins of 5 need 50x40.
    for (Control* c : _sortable_children()) inner = max_each(inner, c->combined_minimum_size());
    return inner + Vec2f(static_cast<float>(margin(SIDE_LEFT) + margin(SIDE_RIGHT)),
                           static_cast<float>(margin(SIDE_TOP) + margin(SIDE_BOTTOM)));
}

void MarginContainer::_sort() {
    const float l = static_cast<float>(margin(SIDE_LEFT));
    const float t = static_cast<float>(margin(SIDE_TOP));
    const Rect2f inner(l, t, size().x - l - static_cast<float>(margin(SIDE_RIGHT)),
                      size().y - t - static_cast<float>(margin(SIDE_BOTTOM)));
    // Children overlap, as each gets the whole inner rectangle.
    for (Control* c : _sortable_children()) fit_child_in_rect(*c, inner);
}

}  // namespace eng
