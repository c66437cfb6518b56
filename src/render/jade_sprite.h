// A jade layer or slab sprite that draws only the part of its picture holding anything (the art leaves
// wide transparent margins around each blob, band and crack), so compositing turned sprites into the
// jade field costs their content and not their square. Looks exactly like the whole picture drawn.
#pragma once

#include "engine/core/rect2f.h"
#include "engine/ui/sprite2d.h"

namespace lm {

class JadeSprite : public eng::Sprite2D {
public:
    explicit JadeSprite(std::string name = {});
    const char* class_name() const override { return "JadeSprite"; }

    // The part of the picture to draw, in texels; an empty rectangle draws nothing.
    const eng::Rect2f& content_rect() const { return _content; }
    void set_content_rect(const eng::Rect2f& texels);

    // The texels of a picture whose alpha is above zero, grown by two texels for the bilinear reads and held
    // to the picture; empty for a picture without any.
    static eng::Rect2f content_bounds(const eng::Image& picture);

protected:
    void _draw(eng::Canvas& canvas) override;

private:
    eng::Rect2f _content;
};

}  // namespace lm
