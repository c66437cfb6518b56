/*
 * Paints a flat paper fill and lays translucent bands and edge lines over it. The drawing depends
 * on the control's current size alone and keeps nothing between calls. The fill must come first,
 * because everything after it is blended on top.
 */
#include "ui/stone_market_preview_texture.h"

#include "engine/ui/canvas.h"
#include "ui/visual/paper_style.h"

namespace lm {

namespace {

constexpr eng::Color PAPER_FILL = color8(244, 237, 218);
constexpr eng::Color LIGHT{1.0, 0.98, 0.9, 1.0};
constexpr eng::Color SHADE{0.35, 0.27, 0.16, 1.0};
constexpr eng::Color SHADOW_LINE{0.2, 0.15, 0.1, 1.0};

// Works on a copy, so the shared colours stay opaque and each band picks its own strength.
constexpr eng::Color with_alpha(eng::Color c, double a) {
    c.a = a;
    return c;
}

}  // namespace

StoneMarketPreviewTexture::StoneMarketPreviewTexture() : eng::Control(NODE_NAME) {
    set_mouse_filter(eng::MouseFilter::IGNORE);
}

void StoneMarketPreviewTexture::_draw(eng::Canvas& canvas) {
    const float w = size().x;
    const float h = size().y;
    if (w <= 1.0f || h <= 1.0f) return;
    canvas.draw_rect(eng::Rect2f(0, 0, w, h), PAPER_FILL);
    canvas.draw_rect(eng::Rect2f(0, 0, w, 10), with_alpha(LIGHT, 0.46));
    canvas.draw_rect(eng::Rect2f(0, 0, 10, h), with_alpha(LIGHT, 0.24));
    // The shade bands are placed from the far edges: at a height of 100 this one covers 82 to 100.
    canvas.draw_rect(eng::Rect2f(0, h - 18, w, 18), with_alpha(SHADE, 0.08));
    canvas.draw_rect(eng::Rect2f(w - 18, 0, 18, h), with_alpha(SHADE, 0.06));
    // Bright lines at the top and left against dark ones at the bottom and right make the sheet
    // look raised.
    canvas.draw_line(eng::Vec2f(1, 1), eng::Vec2f(w - 2, 1), eng::Color(1, 1, 1, 0.7), 2.0f);
    canvas.draw_line(eng::Vec2f(1, 1), eng::Vec2f(1, h - 2), eng::Color(1, 1, 1, 0.36), 2.0f);
    canvas.draw_line(eng::Vec2f(1, h - 2), eng::Vec2f(w - 2, h - 2), with_alpha(SHADOW_LINE, 0.16), 2.0f);
    canvas.draw_line(eng::Vec2f(w - 2, 1), eng::Vec2f(w - 2, h - 2), with_alpha(SHADOW_LINE, 0.12), 2.0f);
}

}  // namespace lm
