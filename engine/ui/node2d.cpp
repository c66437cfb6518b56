/*
 * Each setter stores and notifies the canvas only when the value really differs, so setting an
 * equal value triggers nothing; the transform is built afresh from the three fields on every call.
 */
#include "engine/ui/node2d.h"

namespace eng {

Node2D::Node2D(std::string name) : CanvasItem(std::move(name)) {}

void Node2D::set_position(const Vec2f& position) {
    if (position == _position) return;
    _position = position;
    notify_canvas_changed();
}

void Node2D::set_rotation(float radians) {
    if (radians == _rotation) return;
    _rotation = radians;
    notify_canvas_changed();
}

void Node2D::set_scale(const Vec2f& scale) {
    if (scale == _scale) return;
    _scale = scale;
    notify_canvas_changed();
}

Transform2D Node2D::get_transform() const { return Transform2D::from_parts(_rotation, _scale, _position); }

}  // namespace eng
