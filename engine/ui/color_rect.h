// A control filled with one colour (backgrounds, dims behind modal cards).
#pragma once

#include "engine/ui/control.h"

namespace eng {

class ColorRect : public Control {
public:
    explicit ColorRect(std::string name = {}, const Color& color = Color(1, 1, 1, 1))
        : Control(std::move(name)), _color(color) {}
    const char* class_name() const override { return "ColorRect"; }

    const Color& color() const { return _color; }
    void set_color(const Color& color);

protected:
    void _draw(Canvas& canvas) override { canvas.draw_rect(Rect2f(Vec2f(), size()), _color); }

private:
    Color _color;
};

}  // namespace eng
