/*
 * Holds a texture with its placement, material and filter, and draws it as one untinted rectangle,
 * or nothing when the texture is null. The setters return early on an equal value, so only a real
 * change queues a redraw.
 */
#include "engine/ui/sprite2d.h"

namespace eng {

Sprite2D::Sprite2D(std::string name) : Node2D(std::move(name)) {}

void Sprite2D::set_texture(const Texture& texture) {
    if (texture == _texture) return;
    _texture = texture;
    queue_redraw();
}

void Sprite2D::set_centered(bool centered) {
    if (centered == _centered) return;
    _centered = centered;
    queue_redraw();
}

void Sprite2D::set_offset(const Vec2f& offset) {
    if (offset == _offset) return;
    _offset = offset;
    queue_redraw();
}

void Sprite2D::set_material(MaterialRef material) {
    if (material == _material) return;
    _material = std::move(material);
    queue_redraw();
}

void Sprite2D::set_filter(TextureFilter filter) {
    if (filter == _filter) return;
    _filter = filter;
    queue_redraw();
}

// A centred 64 by 32 texture with offset (10, 0) starts at (-22, -16); uncentred it starts at (10,
// 0).
Rect2f Sprite2D::rect() const {
    const Vec2f size = _texture.size();
    const Vec2f origin = _centered ? size * -0.5f : Vec2f();
    return Rect2f(origin + _offset, size);
}

void Sprite2D::_draw(Canvas& canvas) {
    if (_texture.is_null()) return;
    canvas.draw_texture_rect(_texture, rect(), Color(1, 1, 1, 1), _material, _filter);
}

}  // namespace eng
