/*
 * Dims the screen around a rectangular hole and takes mouse input everywhere but in that hole. The
 * owner moves the hole with set_hole_rect, which requests a redraw, while hit testing reads the
 * same rectangle directly.
 */
#include "ui/overlays/tutorial_spotlight_mask.h"

#include "engine/ui/canvas.h"
#include "ui/overlays/tutorial_guide_layout.h"

namespace lm {

using eng::Rect2f;
using eng::Vec2f;

TutorialSpotlightMask::TutorialSpotlightMask() {
    set_name("TutorialSpotlightMask");
    set_mouse_filter(eng::MouseFilter::STOP);
}

void TutorialSpotlightMask::set_hole_rect(const Rect2f& rect) {
    _hole_rect = rect;
    queue_redraw();
}

bool TutorialSpotlightMask::has_point(const Vec2f& local_point) const {
    return Rect2f(Vec2f(), size()).has_point(local_point) && !_hole_rect.has_point(local_point);
}

void TutorialSpotlightMask::_draw(eng::Canvas& canvas) {
    const Rect2f all(Vec2f(), size());
    // Cut to the mask's bounds so that no strip below gets a negative size when the hole reaches
    // past an edge.
    const Rect2f hole = TutorialGuideLayout::intersection(_hole_rect, all);
    if (!hole.has_area()) {
        canvas.draw_rect(all, MASK_COLOR);
        return;
    }
    // Four strips, above, below, left and right, that do not overlap; a translucent colour painted
    // twice would show darker.
    canvas.draw_rect(Rect2f(0, 0, all.size.x, hole.position.y), MASK_COLOR);
    canvas.draw_rect(Rect2f(0, hole.end().y, all.size.x, all.size.y - hole.end().y), MASK_COLOR);
    canvas.draw_rect(Rect2f(0, hole.position.y, hole.position.x, hole.size.y), MASK_COLOR);
    canvas.draw_rect(Rect2f(hole.end().x, hole.position.y, all.size.x - hole.end().x, hole.size.y), MASK_COLOR);
    for (int i = 0; i < 4; ++i) {
        // Outlines 5, 10, 15 and 20 px outside the hole, fading outwards with alphas of about
        // 0.18, 0.14, 0.10 and 0.06.
        const Rect2f glow = TutorialGuideLayout::intersection(hole.grow(static_cast<float>(i + 1) * 5.0f), all);
        eng::Color color = GLOW_COLOR;
        color.a = 0.18 * (1.0 - 0.22 * i);
        canvas.draw_rect(glow, color, false, 2.0f);
    }
}

}  // namespace lm
