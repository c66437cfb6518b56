/*
 * Finds the rectangle of a picture that holds visible pixels and draws just that part at its own
 * place inside the sprite's rectangle.
 */
#include "render/jade_sprite.h"

#include <algorithm>

#include "engine/ui/canvas.h"

namespace lm {

JadeSprite::JadeSprite(std::string name) : eng::Sprite2D(std::move(name)) {}

void JadeSprite::set_content_rect(const eng::Rect2f& texels) {
    if (texels == _content) return;
    _content = texels;
    // An equal rectangle has returned above, so setting the same content again costs no redraw.
    queue_redraw();
}

eng::Rect2f JadeSprite::content_bounds(const eng::Image& picture) {
    const int64_t w = picture.width();
    const int64_t h = picture.height();
    int64_t x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            if (picture.get_pixel(x, y).a == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    // x1 is still -1 when no pixel had alpha, and the empty rectangle then makes _draw skip the
    // sprite.
    if (x1 < 0) return eng::Rect2f();
    constexpr int64_t MARGIN = 2;
    x0 = std::max<int64_t>(0, x0 - MARGIN);
    y0 = std::max<int64_t>(0, y0 - MARGIN);
    // The last column found is inclusive, so 1 is added to make an open end: content 10..20 in a
    // wide picture becomes 8..23, 15 texels.
    x1 = std::min<int64_t>(w, x1 + 1 + MARGIN);
    y1 = std::min<int64_t>(h, y1 + 1 + MARGIN);
    return eng::Rect2f(eng::Vec2f(static_cast<float>(x0), static_cast<float>(y0)),
                       eng::Vec2f(static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)));
}

void JadeSprite::_draw(eng::Canvas& canvas) {
    // Written as negated comparisons so that a NaN size is refused too.
    if (texture().is_null() || !(_content.size.x > 0.0f) || !(_content.size.y > 0.0f)) return;
    const eng::Rect2f whole = rect();
    const eng::Rect2f shown(whole.position + _content.position, _content.size);
    canvas.draw_texture_rect_region(texture(), shown, _content, eng::Color(1, 1, 1, 1), material(), filter());
}

}  // namespace lm
