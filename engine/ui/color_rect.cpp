/*
 * Stores a fill colour and asks for a redraw only when it differs.
 */
#include "engine/ui/color_rect.h"

namespace eng {

void ColorRect::set_color(const Color& color) {
    if (color == _color) return;
    _color = color;
    queue_redraw();
}

}  // namespace eng
