/*
 * Draws the themed box in local coordinates, skipping one that paints nothing.
 */
#include "engine/ui/panel.h"

namespace eng {

void Panel::_draw(Canvas& canvas) {
    const StyleBoxRef style = get_theme_stylebox("panel");
    if (style->draws_anything()) canvas.draw_style_box(*style, Rect2f(Vec2f(), size()));
}

}  // namespace eng
