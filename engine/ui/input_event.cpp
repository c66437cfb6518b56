/*
 * Builds events of each kind from default fields, setting just what that kind uses, and
 * re-expresses an event in another coordinate space. The pointer factories write one point to both
 * position and global_position; transformed later moves position and relative but leaves
 * global_position, which is how a receiver can still read the viewport point.
 */
#include "engine/ui/input_event.h"

namespace eng {

InputEvent InputEvent::mouse_button(MouseButton button, bool pressed, const Vec2f& position, int button_mask) {
    InputEvent e;
    e.type = InputEventType::MOUSE_BUTTON;
    e.button_index = button;
    e.pressed = pressed;
    e.position = position;
    e.global_position = position;
    e.button_mask = button_mask;
    return e;
}

InputEvent InputEvent::mouse_motion(const Vec2f& position, const Vec2f& relative, int button_mask) {
    InputEvent e;
    e.type = InputEventType::MOUSE_MOTION;
    e.position = position;
    e.global_position = position;
    e.relative = relative;
    e.button_mask = button_mask;
    return e;
}

InputEvent InputEvent::touch(int index, bool pressed, const Vec2f& position) {
    InputEvent e;
    e.type = InputEventType::SCREEN_TOUCH;
    e.index = index;
    e.pressed = pressed;
    e.position = position;
    e.global_position = position;
    return e;
}

InputEvent InputEvent::drag(int index, const Vec2f& position, const Vec2f& relative) {
    InputEvent e;
    e.type = InputEventType::SCREEN_DRAG;
    e.index = index;
    e.position = position;
    e.global_position = position;
    e.relative = relative;
    return e;
}

InputEvent InputEvent::key(Key keycode, bool pressed) {
    InputEvent e;
    e.type = InputEventType::KEY;
    e.keycode = keycode;
    e.pressed = pressed;
    return e;
}

InputEvent InputEvent::text_input(std::string text) {
    InputEvent e;
    e.type = InputEventType::TEXT;
    e.text = std::move(text);
    return e;
}

// Upper-case letters are shifted onto the lower-case codes: 'Q' is 81, and 81 - 65 + 97 gives 113,
// the code of 'q'.
Key key_for_char(char c) {
    if (c >= '0' && c <= '9') return static_cast<Key>(c);
    if (c >= 'a' && c <= 'z') return static_cast<Key>(c);
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(c - 'A' + 'a');
    return Key::NONE;
}

// relative is a displacement, so it skips the translation: under a pure shift by (-100, -50),
// position (110, 60) becomes (10, 10) while relative (3, 0) stays (3, 0).
InputEvent InputEvent::transformed(const Transform2D& xform) const {
    InputEvent e = *this;
    e.position = xform.xform(position);
    e.relative = xform.basis_xform(relative);
    return e;
}

}  // namespace eng
