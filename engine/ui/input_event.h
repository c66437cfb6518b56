// One pointer event as the scene tree routes it: mouse buttons (wheel notches are buttons), mouse motion,
// touch press/release and touch drag. Positions are in the receiving control's local space while it
// handles the event; global_position stays in viewport space.
#pragma once

#include <cstdint>

#include "engine/core/transform2d.h"
#include "engine/core/vec2f.h"

namespace eng {

enum class InputEventType { MOUSE_BUTTON, MOUSE_MOTION, SCREEN_TOUCH, SCREEN_DRAG };

enum class MouseButton { NONE = 0, LEFT = 1, RIGHT = 2, MIDDLE = 3, WHEEL_UP = 4, WHEEL_DOWN = 5, WHEEL_LEFT = 6, WHEEL_RIGHT = 7 };

// Bits of button_mask.
constexpr int MOUSE_MASK_LEFT = 1;
constexpr int MOUSE_MASK_RIGHT = 2;
constexpr int MOUSE_MASK_MIDDLE = 4;

struct InputEvent {
    InputEventType type = InputEventType::MOUSE_MOTION;
    Vec2f position;         // receiver's local space
    Vec2f global_position;  // viewport space
    Vec2f relative;         // motion since the last event (receiver's space for motion and drags)
    MouseButton button_index = MouseButton::NONE;
    bool pressed = false;
    // A release made up by the tree because the press capture ended without one (hide, free, focus loss).
    bool canceled = false;
    int button_mask = 0;
    float factor = 1.0f;  // wheel notches in this event
    int index = 0;        // touch index
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;

    static InputEvent mouse_button(MouseButton button, bool pressed, const Vec2f& position, int button_mask = 0);
    static InputEvent mouse_motion(const Vec2f& position, const Vec2f& relative, int button_mask = 0);
    static InputEvent touch(int index, bool pressed, const Vec2f& position);
    static InputEvent drag(int index, const Vec2f& position, const Vec2f& relative);

    bool is_mouse() const { return type == InputEventType::MOUSE_BUTTON || type == InputEventType::MOUSE_MOTION; }
    bool is_touch() const { return type == InputEventType::SCREEN_TOUCH || type == InputEventType::SCREEN_DRAG; }
    bool is_wheel() const {
        return type == InputEventType::MOUSE_BUTTON &&
               (button_index == MouseButton::WHEEL_UP || button_index == MouseButton::WHEEL_DOWN ||
                button_index == MouseButton::WHEEL_LEFT || button_index == MouseButton::WHEEL_RIGHT);
    }
    // A press or release of the left button or a touch: what buttons and sliders act on.
    bool is_primary_press() const {
        return (type == InputEventType::MOUSE_BUTTON && button_index == MouseButton::LEFT && pressed) ||
               (type == InputEventType::SCREEN_TOUCH && pressed);
    }
    bool is_primary_release() const {
        return (type == InputEventType::MOUSE_BUTTON && button_index == MouseButton::LEFT && !pressed) ||
               (type == InputEventType::SCREEN_TOUCH && !pressed);
    }
    // The same event seen through a transform (positions moved, relative turned and scaled).
    InputEvent transformed(const Transform2D& xform) const;
};

}  // namespace eng
