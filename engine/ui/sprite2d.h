// A texture placed in 2D (centred on its position by default), tinted by the inherited modulate and
// optionally shaded by its own material: the jade slabs, sprites and bake layers inside render targets.
#pragma once

#include "engine/ui/canvas.h"
#include "engine/ui/material.h"
#include "engine/ui/node2d.h"
#include "engine/ui/texture.h"

namespace eng {

class Sprite2D : public Node2D {
public:
    explicit Sprite2D(std::string name = {});
    const char* class_name() const override { return "Sprite2D"; }

    const Texture& texture() const { return _texture; }
    void set_texture(const Texture& texture);
    // Centred: the texture's middle sits on the position; otherwise its top-left corner does.
    bool centered() const { return _centered; }
    void set_centered(bool centered);
    // Extra shift of the picture in local (unscaled) pixels.
    Vec2f offset() const { return _offset; }
    void set_offset(const Vec2f& offset);
    // Null draws the texture plainly.
    const MaterialRef& material() const { return _material; }
    void set_material(MaterialRef material);
    TextureFilter filter() const { return _filter; }
    void set_filter(TextureFilter filter);

    // The picture's rectangle in local coordinates.
    Rect2f rect() const;

protected:
    void _draw(Canvas& canvas) override;

private:
    Texture _texture;
    bool _centered = true;
    Vec2f _offset;
    MaterialRef _material;
    TextureFilter _filter = TextureFilter::LINEAR;
};

}  // namespace eng
