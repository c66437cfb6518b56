// Routes pointer events through the scene tree: hit-tests in reverse drawing order, delivers to the hit
// control and bubbles up through PASS controls until one accepts or a STOP control is reached, keeps the
// press capture (mouse and each touch) and the hover, and cancels a capture with a made-up release when
// its control is hidden, freed or taken out of the tree, or the window loses focus.
#pragma once

#include <map>

#include "engine/core/vec2f.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/input_event.h"

namespace eng {

class Control;
class Node;
class SceneTree;
enum class CursorShape;

class InputRouter {
public:
    explicit InputRouter(SceneTree& tree) : _tree(tree) {}

    void push(const InputEvent& event);
    void focus_lost();

    // Topmost control under a viewport point that takes the pointer (nullptr when none).
    Control* control_at(const Vec2f& global_point) const;

    Vec2f mouse_position() const { return _mouse_position; }
    int button_mask() const { return _button_mask; }
    Control* mouse_capture() const;
    Control* touch_capture(int index) const;
    Control* hovered() const;
    // The cursor the pointer should show: the hovered (or capturing) control's.
    CursorShape cursor_shape() const;

    // Called by controls while handling an event.
    void accept_event() { _accepted = true; }
    bool is_event_accepted() const { return _accepted; }

    // Tree notifications: a node (and its subtree) is leaving the tree or being freed; something was hidden.
    void node_leaving(Node* node);
    void visibility_changed();

private:
    void _deliver(Control* target, const InputEvent& event);
    void _set_hover(Control* control);
    void _cancel_mouse_capture();
    void _cancel_touch_capture(int index);
    bool _usable(const Control* c) const;

    SceneTree& _tree;
    Vec2f _mouse_position;
    int _button_mask = 0;
    WeakRef<Control> _mouse_capture;
    int _capture_mask = 0;  // buttons held since the capturing press
    WeakRef<Control> _hover;
    std::map<int, WeakRef<Control>> _touch_captures;
    bool _accepted = false;
};

}  // namespace eng
