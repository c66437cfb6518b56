/*
 * Works out where a texture lands inside a control's rectangle and draws it there. The setters
 * store a property and request what depends on it: a new minimum size, a redraw, or both. On
 * drawing, placement() turns the stretch mode into a destination and, when the picture must be
 * cropped, a source region, which decides the canvas call used.
 */
#include "engine/ui/texture_rect.h"

namespace eng {

TextureRect::TextureRect(std::string name) : Control(std::move(name)) { set_mouse_filter(MouseFilter::PASS); }

std::unique_ptr<TextureRect> TextureRect::make_layer(std::string name) {
    auto layer = std::make_unique<TextureRect>(std::move(name));
    // Replaces the PASS filter that the constructor has just set.
    layer->set_mouse_filter(MouseFilter::IGNORE);
    layer->set_expand_mode(ExpandMode::IGNORE_SIZE);
    layer->set_stretch_mode(StretchMode::SCALE);
    layer->set_texture_filter(TextureFilter::LINEAR);
    return layer;
}

void TextureRect::set_texture(Texture texture) {
    // Assigning an equal texture returns early, so repeating the call costs neither a layout
    // update nor a redraw.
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

Vec2f TextureRect::_get_minimum_size() const {
    if (!_texture || _expand_mode == ExpandMode::IGNORE_SIZE) return Vec2f();
    return _texture.size();
}

TextureRect::Placement TextureRect::placement() const {
    Placement p;
    const Vec2f tex = _texture.size();
    const Vec2f box = size();
    p.dest = Rect2f(Vec2f(), box);
    // The aspect modes divide by the texture's size, so a picture without extent leaves dest as
    // the whole box.
    if (tex.x <= 0.0f || tex.y <= 0.0f) return p;
    switch (_stretch_mode) {
        case StretchMode::SCALE:
            break;
        case StretchMode::KEEP:
            p.dest = Rect2f(Vec2f(), tex);
            break;
        case StretchMode::KEEP_CENTERED:
            p.dest = Rect2f((box - tex) / 2.0f, tex);
            break;
        case StretchMode::KEEP_ASPECT:
        case StretchMode::KEEP_ASPECT_CENTERED: {
            // Tries the full height first and falls back to the full width if that is too wide. A
            // 200x100 texture in a 100x100 box gives w = 200, so w becomes 100 and h 50; centred,
            // it lands at (0, 25).
            float w = box.y * tex.x / tex.y;
            float h = box.y;
            if (w > box.x) {
                w = box.x;
                h = w * tex.y / tex.x;
            }
            const Vec2f fitted(w, h);
            p.dest = Rect2f(_stretch_mode == StretchMode::KEEP_ASPECT ? Vec2f() : (box - fitted) / 2.0f, fitted);
            break;
        }
        case StretchMode::KEEP_ASPECT_COVERED: {
            // Fill the box and crop the overflow evenly from both sides.
            const float scale = std::max(box.x / tex.x, box.y / tex.y);
            // The division below needs a positive scale.
            if (scale <= 0.0f) break;
            // The box measured in texture pixels. A 200x100 texture in a 100x100 box has scale 1,
            // so the source is 100x100 starting at (50, 0).
            const Vec2f shown = box / scale;
            p.source = Rect2f((tex - shown) / 2.0f, shown);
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
