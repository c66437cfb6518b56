// Routes input through the scene tree. Pointer events: hit-tests in reverse drawing order, delivers to the
// hit control and bubbles up through PASS controls until one accepts or a STOP control is reached, keeps
// the press capture (mouse and each touch) and the hover, and cancels a capture with a made-up release
// when its control is hidden, freed or taken out of the tree, when the window loses focus, or when a
// handler asks. Key and text events go to the keyboard focus owner, which a press moves and which is
// dropped when its control is hidden, freed or leaves the tree. Each control's bound handlers
// (gui_input) see an event before the control's own handling.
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

    // Ends the press the given pointer event belongs to (the mouse capture, or the touch of its index):
    // the capturing control gets a cancelled release at once and the capture ends, so a button does not
    // fire. The rest of the gesture goes to whatever is under the pointer; its release reaches nobody.
    // For handlers that turn a press into something else (a drag that scrolls).
    void cancel_press(const InputEvent& event);

    // The keyboard focus owner (nullptr when none). set_focus refuses controls outside this tree.
    Control* focus_owner() const;
    void set_focus(Control* control);
    // While a press that just moved the focus is being delivered (fields that select all on focus).
    bool is_focusing_press() const { return _focusing_press; }
    // While the focus is being dropped because its control was hidden, freed or left the tree (fields
    // commit only when the player moved the focus).
    bool is_dropping_focus() const { return _dropping_focus; }
    // Whether the focus owner takes typed text (the platform turns text input on for it).
    bool wants_text_input() const;

    // Tree notifications: a node (and its subtree) is leaving the tree or being freed; something was hidden.
    void node_leaving(Node* node);
    void visibility_changed();

private:
    void _deliver(Control* target, const InputEvent& event, bool ends_capture = false);
    void _deliver_to_focus(const InputEvent& event);
    bool _focus_on_press(Control* target);
    void _drop_focus();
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
    WeakRef<Control> _focus;
    bool _accepted = false;
    bool _focusing_press = false;
    bool _dropping_focus = false;
    int _delivery_depth = 0;
};

}  // namespace eng
