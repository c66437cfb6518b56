// A control that shows a texture stretched, kept at its size or fitted by aspect into its rectangle,
// optionally through a material and with nearest or linear filtering.
#pragma once

#include <memory>

#include "engine/ui/canvas.h"
#include "engine/ui/control.h"
#include "engine/ui/texture.h"

namespace eng {

class TextureRect : public Control {
public:
    // KEEP_SIZE takes the texture's size as minimum size; IGNORE_SIZE takes none.
    enum class ExpandMode { KEEP_SIZE, IGNORE_SIZE };
    enum class StretchMode { SCALE, KEEP, KEEP_CENTERED, KEEP_ASPECT, KEEP_ASPECT_CENTERED, KEEP_ASPECT_COVERED };

    explicit TextureRect(std::string name = {});
    const char* class_name() const override { return "TextureRect"; }
    // A layer of a composed picture: stretched over the rectangle it is given, linear filtered, with no
    // minimum size of its own, letting the pointer through.
    static std::unique_ptr<TextureRect> make_layer(std::string name);

    const Texture& texture() const { return _texture; }
    void set_texture(Texture texture);
    ExpandMode expand_mode() const { return _expand_mode; }
    void set_expand_mode(ExpandMode mode);
    StretchMode stretch_mode() const { return _stretch_mode; }
    void set_stretch_mode(StretchMode mode);
    TextureFilter texture_filter() const { return _filter; }
    void set_texture_filter(TextureFilter filter);
    const MaterialRef& material() const { return _material; }
    void set_material(MaterialRef material);

    // Where the texture lands (destination) and which part of it is shown (source, in texture pixels).
    struct Placement {
        Rect2f dest;
        Rect2f source;
        bool has_source = false;
    };
    Placement placement() const;

protected:
    Vec2f _get_minimum_size() const override;
    void _draw(Canvas& canvas) override;

private:
    Texture _texture;
    ExpandMode _expand_mode = ExpandMode::KEEP_SIZE;
    StretchMode _stretch_mode = StretchMode::SCALE;
    TextureFilter _filter = TextureFilter::LINEAR;
    MaterialRef _material;
};

}  // namespace eng
