// One input event as the scene tree routes it: mouse buttons (wheel notches are buttons), mouse motion,
// touch press/release and touch drag, which go to the control under the pointer; key presses and typed
// text, which go to the control that has the keyboard focus. Pointer positions are in the receiving
// control's local space while it handles the event; global_position stays in viewport space.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/transform2d.h"
#include "engine/core/vec2f.h"

namespace eng {

enum class InputEventType { MOUSE_BUTTON, MOUSE_MOTION, SCREEN_TOUCH, SCREEN_DRAG, KEY, TEXT };

// Keys the controls act on. Digits and letters are their lower-case ASCII codes ('0'..'9', 'a'..'z').
enum class Key : int {
    NONE = 0,
    BACKSPACE = 8,
    TAB = 9,
    ENTER = 13,
    ESCAPE = 27,
    SPACE = 32,
    DELETE = 127,
    LEFT = 0x1000,
    RIGHT,
    UP,
    DOWN,
    HOME,
    END,
    PAGE_UP,
    PAGE_DOWN,
    KP_ENTER,
};

// The key of a digit or letter character (either case); NONE for anything else.
Key key_for_char(char c);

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
    Key keycode = Key::NONE;
    bool echo = false;    // a key press repeated by holding the key
    std::string text;     // typed text (UTF-8)
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;

    static InputEvent mouse_button(MouseButton button, bool pressed, const Vec2f& position, int button_mask = 0);
    static InputEvent mouse_motion(const Vec2f& position, const Vec2f& relative, int button_mask = 0);
    static InputEvent touch(int index, bool pressed, const Vec2f& position);
    static InputEvent drag(int index, const Vec2f& position, const Vec2f& relative);
    static InputEvent key(Key keycode, bool pressed);
    static InputEvent text_input(std::string text);

    bool is_mouse() const { return type == InputEventType::MOUSE_BUTTON || type == InputEventType::MOUSE_MOTION; }
    bool is_touch() const { return type == InputEventType::SCREEN_TOUCH || type == InputEventType::SCREEN_DRAG; }
    bool is_pointer() const { return is_mouse() || is_touch(); }
    bool is_key_press(Key k) const { return type == InputEventType::KEY && pressed && keycode == k; }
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
