/*
 * Draws a divider as two strokes that meet at a kink, with all points derived from the control's
 * current size.
 */
#include "ui/lobby/lobby_sketch_hairline.h"

#include <algorithm>

#include "engine/ui/canvas.h"

namespace lm {

LobbySketchHairline::LobbySketchHairline(std::string name) : eng::Control(std::move(name)) {
    set_mouse_filter(eng::MouseFilter::IGNORE);
}

void LobbySketchHairline::_enter_tree() {
    eng::Control::_enter_tree();
    // Only an unset minimum size is replaced, so a size chosen before the control enters the tree
    // is kept.
    if (custom_minimum_size() == eng::Vec2f()) set_custom_minimum_size(eng::Vec2f(0.0f, DEFAULT_MIN_HEIGHT));
}

void LobbySketchHairline::_draw(eng::Canvas& canvas) {
    const eng::Vec2f area = size();
    const float mid = std::max(1.0f, area.y / 2.0f);
    // At 200 by 4 with a skew of 1, the line runs from (0, 2) through (92, 3) to (200, 1.45).
    const eng::Vec2f kink(area.x * KINK_AT, mid + skew_px);
    canvas.draw_line(eng::Vec2f(0.0f, mid), kink, line_color, stroke_width, true);
    canvas.draw_line(kink, eng::Vec2f(area.x, mid - 0.55f * skew_px), line_color, stroke_width, true);
}

}  // namespace lm
