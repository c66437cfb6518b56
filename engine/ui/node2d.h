// A free-standing 2D canvas item placed by position, rotation and scale rather than by layout: the
// content of render targets (sprites, custom-draw painters) and the framing nodes that turn and scale it.
#pragma once

#include "engine/ui/canvas_item.h"

namespace eng {

class Node2D : public CanvasItem {
public:
    explicit Node2D(std::string name = {});
    const char* class_name() const override { return "Node2D"; }

    Vec2f position() const { return _position; }
    void set_position(const Vec2f& position);
    // Radians, clockwise on screen.
    float rotation() const { return _rotation; }
    void set_rotation(float radians);
    Vec2f scale() const { return _scale; }
    void set_scale(const Vec2f& scale);
    void set_uniform_scale(float scale) { set_scale(Vec2f(scale, scale)); }

    // Scale, then rotate, then move.
    Transform2D get_transform() const override;

private:
    Vec2f _position;
    float _rotation = 0.0f;
    Vec2f _scale{1.0f, 1.0f};
};

}  // namespace eng
