#include "engine/ui/texture_rect.h"

namespace eng {

TextureRect::TextureRect(std::string name) : Control(std::move(name)) { set_mouse_filter(MouseFilter::PASS); }

void TextureRect::set_texture(Texture texture) {
    if (texture == _texture) return;
    _texture = std::move(texture);
    update_minimum_size();
    queue_redraw();
}

void TextureRect::set_expand_mode(ExpandMode mode) {
    _expand_mode = mode;
    update_minimum_size();
}

void TextureRect::set_stretch_mode(StretchMode mode) {
    _stretch_mode = mode;
    queue_redraw();
}

void TextureRect::set_texture_filter(TextureFilter filter) {
    _filter = filter;
    queue_redraw();
}

void TextureRect::set_material(MaterialRef material) {
    _material = std::move(material);
    queue_redraw();
}

Vector2 TextureRect::_get_minimum_size() const {
    if (!_texture || _expand_mode == ExpandMode::IGNORE_SIZE) return Vector2();
    return _texture.size();
}

TextureRect::Placement TextureRect::placement() const {
    Placement p;
    const Vector2 tex = _texture.size();
    const Vector2 box = size();
    p.dest = Rect2(Vector2(), box);
    if (tex.x <= 0.0f || tex.y <= 0.0f) return p;
    switch (_stretch_mode) {
        case StretchMode::SCALE:
            break;
        case StretchMode::KEEP:
            p.dest = Rect2(Vector2(), tex);
            break;
        case StretchMode::KEEP_CENTERED:
            p.dest = Rect2((box - tex) / 2.0f, tex);
            break;
        case StretchMode::KEEP_ASPECT:
        case StretchMode::KEEP_ASPECT_CENTERED: {
            float w = box.y * tex.x / tex.y;
            float h = box.y;
            if (w > box.x) {
                w = box.x;
                h = w * tex.y / tex.x;
            }
            const Vector2 fitted(w, h);
            p.dest = Rect2(_stretch_mode == StretchMode::KEEP_ASPECT ? Vector2() : (box - fitted) / 2.0f, fitted);
            break;
        }
        case StretchMode::KEEP_ASPECT_COVERED: {
            // Fill the box and crop the overflow evenly from both sides.
            const float scale = std::max(box.x / tex.x, box.y / tex.y);
            if (scale <= 0.0f) break;
            const Vector2 shown = box / scale;
            p.source = Rect2((tex - shown) / 2.0f, shown);
            p.has_source = true;
            break;
        }
    }
    return p;
}

void TextureRect::_draw(Canvas& canvas) {
    if (!_texture) return;
    const Placement p = placement();
    if (p.has_source) {
        canvas.draw_texture_rect_region(_texture, p.dest, p.source, Color(1, 1, 1, 1), _material, _filter);
    } else {
        canvas.draw_texture_rect(_texture, p.dest, Color(1, 1, 1, 1), _material, _filter);
    }
}

}  // namespace eng
