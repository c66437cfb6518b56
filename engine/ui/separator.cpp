/*
 * Reserves the themed separation across its short axis and draws a centred line along the other.
 */
#include "engine/ui/separator.h"

#include <cmath>

namespace eng {

Vec2f Separator::_get_minimum_size() const {
    const float s = static_cast<float>(get_theme_constant("separation"));
    return _vertical ? Vec2f(s, 0.0f) : Vec2f(0.0f, s);
}

void Separator::_draw(Canvas& canvas) {
    const float t = static_cast<float>(get_theme_constant("thickness"));
    if (t <= 0.0f) return;
    const Color c = get_theme_color("color");
    if (_vertical) {
        // Floored so the line starts on a whole pixel: thickness 1 in width 10 starts at 4, not
        // 4.5.
        canvas.draw_rect(Rect2f(std::floor((size().x - t) / 2.0f), 0.0f, t, size().y), c);
    } else {
        canvas.draw_rect(Rect2f(0.0f, std::floor((size().y - t) / 2.0f), size().x, t), c);
    }
}

}  // namespace eng
