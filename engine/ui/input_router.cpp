/*
 * Turns raw input into calls on controls. push updates the tracked buttons, captures and hover,
 * picks a target by capture, hit test or keyboard focus, and hands the event to _deliver or
 * _deliver_to_focus. Those run handlers, which may accept the event, cancel the press, move the
 * focus or free controls in the middle of the work. For that reason captures, hover and focus are
 * weak references, state is changed before handlers are called, and targets are looked up again
 * afterwards. The accepted flag is shared by nested deliveries, so code that starts a new event
 * saves and restores it.
 */
#include "engine/ui/input_router.h"

#include <vector>

#include "engine/ui/control.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/tooltip_controller.h"

namespace eng {

namespace {

// Wheel directions and NONE give 0, so adding or removing their bit leaves a mask unchanged.
int mask_of(MouseButton b) {
    switch (b) {
        case MouseButton::LEFT: return MOUSE_MASK_LEFT;
        case MouseButton::RIGHT: return MOUSE_MASK_RIGHT;
        case MouseButton::MIDDLE: return MOUSE_MASK_MIDDLE;
        default: return 0;
    }
}

// Depth-first search that tries the children before the node itself, since a child is drawn over
// its parent. p stays in viewport space all the way down; parent_xform collects the transforms so
// that each control can map p into its own space. A hidden or deletion-queued node rules out its
// whole subtree.
Control* find_at(Node* node, const Vec2f& p, const Transform2D& parent_xform, bool is_root) {
    // A nested canvas is not searched from outside. The root is exempt because the search has to
    // start somewhere.
    if (!is_root && node->starts_own_canvas()) return nullptr;
    if (node->is_queued_for_deletion()) return nullptr;
    auto* item = dynamic_cast<CanvasItem*>(node);
    if (item && !item->is_visible()) return nullptr;
    const Transform2D xform = item ? parent_xform * item->get_transform() : parent_xform;
    auto* control = dynamic_cast<Control*>(node);
    const bool invertible = xform.is_invertible();
    // A transform with no inverse, such as a scale of 0, has no local point. The placeholder is
    // never tested, because both checks below also require invertible.
    const Vec2f local = invertible ? xform.affine_inverse().xform(p) : Vec2f();
    // Children are hit only inside a clipping control's clip rectangle (the control itself may still be
    // hit outside it, as a scroll area is on its bars).
    const bool children_reachable =
        invertible && !(control && control->clip_contents() && !control->clip_rect().has_point(local));
    if (children_reachable) {
        // The last child drawn lies on top, so the order is walked backwards and the first hit
        // wins.
        const std::vector<Node*> order = CanvasItem::children_in_draw_order(*node);
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            if (Control* hit = find_at(*it, p, xform, false)) return hit;
        }
    }
    // IGNORE is checked only here, after the children, so an ignoring control can still contain
    // controls that are hit.
    if (control && invertible && control->mouse_filter() != MouseFilter::IGNORE && control->has_point(local)) {
        return control;
    }
    return nullptr;
}

}  // namespace

Control* InputRouter::control_at(const Vec2f& global_point) const {
    Node* root = _tree.root();
    if (!root) return nullptr;
    return find_at(root, global_point, Transform2D(), true);
}

Control* InputRouter::mouse_capture() const { return _mouse_capture.get(); }

Control* InputRouter::hovered() const { return _hover.get(); }

Control* InputRouter::touch_capture(int index) const {
    auto it = _touch_captures.find(index);
    return it == _touch_captures.end() ? nullptr : it->second.get();
}

// The capturing control comes first, so the cursor keeps its shape when a drag leaves that
// control.
CursorShape InputRouter::cursor_shape() const {
    if (Control* c = _mouse_capture.get()) return c->default_cursor_shape();
    if (Control* c = _hover.get()) return c->default_cursor_shape();
    return CursorShape::ARROW;
}

// Weak references can outlive a control's place in the tree, so a live pointer alone is not enough
// to route to it: it must also be in this tree, visible through its ancestors and not waiting for
// deletion.
bool InputRouter::_usable(const Control* c) const {
    return c && c->tree() == &_tree && !c->is_queued_for_deletion() && c->is_visible_in_tree();
}

// A handler may push another event while one is being delivered. The inner event starts
// unaccepted, and the outer event's flag is put back at the end, so neither affects the other.
void InputRouter::push(const InputEvent& in) {
    const bool saved_accept = _accepted;
    _accepted = false;
    InputEvent event = in;
    // The incoming position is taken as the viewport point; whatever the caller put in
    // global_position is overwritten.
    event.global_position = in.position;
    switch (event.type) {
        case InputEventType::MOUSE_BUTTON: {
            _mouse_position = event.global_position;
            if (event.pressed) _tree.tooltips().pressed();
            if (event.is_wheel()) {
                // Wheel notches are instant: they go to the capturing control during a drag, otherwise to
                // the control under the pointer, and capture nothing.
                Control* target = _mouse_capture.get();
                if (!_usable(target)) target = control_at(event.global_position);
                // Wheel events report the buttons tracked here, not the mask they arrived with.
                event.button_mask = _button_mask;
                if (target) _deliver(target, event);
                break;
            }
            const int bit = mask_of(event.button_index);
            if (event.pressed) {
                _button_mask |= bit;
                event.button_mask = _button_mask;
                Control* target = _mouse_capture.get();
                bool focusing = false;
                // Further buttons join a running capture instead of starting their own. Left (1)
                // then right (2) makes the capture mask 3, and the capture lasts until both are
                // released, wherever the pointer is.
                if (_usable(target) && _capture_mask != 0) {
                    _capture_mask |= bit;
                } else {
                    target = control_at(event.global_position);
                    // The capture is stored before the focus moves. If a focus handler hides or
                    // removes the control, the tree notifications find it through the capture and
                    // clear it, and the lookup after the focus change then yields null.
                    _mouse_capture = WeakRef<Control>(target);
                    _capture_mask = target ? bit : 0;
                    if (event.button_index == MouseButton::LEFT) focusing = _focus_on_press(target);
                    // A focus handler may have taken the control away.
                    target = _mouse_capture.get();
                }
                _focusing_press = focusing;
                if (target) _deliver(target, event);
                _focusing_press = false;
            } else {
                _button_mask &= ~bit;
                event.button_mask = _button_mask;
                Control* target = _mouse_capture.get();
                // A release without the press that captured it goes nowhere.
                if (!target || (_capture_mask & bit) == 0) break;
                _capture_mask &= ~bit;
                const bool ends = _capture_mask == 0;
                // The capture is dropped before the release is delivered, so a handler that asks
                // sees no capture. The ends flag tells _deliver that this release finishes the
                // press.
                if (ends) _mouse_capture.reset();
                _deliver(target, event, ends);
                // The capture may have ended over another control.
                _set_hover(control_at(_mouse_position));
            }
            break;
        }
        case InputEventType::MOUSE_MOTION: {
            _mouse_position = event.global_position;
            // Motion replaces the tracked buttons with the event's own mask, so a motion event
            // must carry the buttons really held: one built with the default 0 clears them.
            _button_mask = event.button_mask;
            Control* capture = _mouse_capture.get();
            if (capture && !_usable(capture)) capture = nullptr;
            Control* hit = control_at(event.global_position);
            if (capture) {
                // While captured only the capturing control shows hover, and only with the pointer over it.
                _set_hover(hit == capture ? capture : nullptr);
                _deliver(capture, event);
            } else {
                _set_hover(hit);
                if (hit) _deliver(hit, event);
            }
            _tree.tooltips().pointer_moved(_hover.get(), _button_mask);
            break;
        }
        case InputEventType::SCREEN_TOUCH: {
            if (event.pressed) {
                _tree.tooltips().pressed();
                Control* target = control_at(event.global_position);
                // An entry is stored even when the touch hit nothing. It marks the finger as down,
                // which the drag case below relies on.
                _touch_captures[event.index] = WeakRef<Control>(target);
                _focusing_press = _focus_on_press(target);
                target = touch_capture(event.index);
                if (target) _deliver(target, event);
                _focusing_press = false;
            } else {
                auto it = _touch_captures.find(event.index);
                if (it == _touch_captures.end()) break;
                Control* target = it->second.get();
                // Erased before delivery, because a handler may change the map and the iterator
                // must not be used after that.
                _touch_captures.erase(it);
                if (target) _deliver(target, event, true);
            }
            break;
        }
        case InputEventType::SCREEN_DRAG: {
            Control* target = touch_capture(event.index);
            if (target && !_usable(target)) target = nullptr;
            // An entry with no usable control means the drag goes nowhere. No entry at all, as
            // after cancel_press, means the drag goes to the control now under the finger.
            if (!target && _touch_captures.count(event.index) == 0) target = control_at(event.global_position);
            if (target) _deliver(target, event);
            break;
        }
        case InputEventType::KEY:
        case InputEventType::TEXT: _deliver_to_focus(event); break;
    }
    _accepted = saved_accept;
}

// Delivers to target and then climbs through its ancestors until the event is accepted, a STOP
// control is reached or a canvas boundary ends the path. The event must be in viewport space. Pass
// ends_capture when a real release finishes the press, so that the first control hears of the end
// even if a bound handler takes the release.
void InputRouter::_deliver(Control* target, const InputEvent& event, bool ends_capture) {
    ++_delivery_depth;
    WeakRef<Control> current(target);
    bool first = true;
    while (Control* c = current.get()) {
        const Transform2D g = c->get_global_transform();
        // A control that ignores the pointer or cannot be mapped gets no call, but the climb goes
        // on past it.
        if (c->mouse_filter() != MouseFilter::IGNORE && g.is_invertible()) {
            // Each receiver's copy is made from the viewport event with that control's own global
            // transform, not from the copy its child received.
            const InputEvent local = event.transformed(g.affine_inverse());
            // Bound handlers first; one that accepts stops the control's own handling.
            c->gui_input.emit(local);
            if (!current.get()) break;
            if (!_accepted) {
                c->_gui_input(local);
            } else if (first && ends_capture && !event.canceled) {
                // The release was taken, but the press it ends must still end: as a cancelled one.
                InputEvent cancelled = local;
                // The canceled mark lets the control leave its pressed state without treating the
                // release as a click.
                cancelled.canceled = true;
                c->_gui_input(cancelled);
            }
        }
        first = false;
        if (_accepted) break;
        c = current.get();
        if (!c || !c->is_inside_tree()) break;
        if (c->mouse_filter() == MouseFilter::STOP) break;
        // Up to the next control; plain nodes and other canvas items pass the event on.
        Control* next = nullptr;
        for (Node* p = c->parent(); p; p = p->parent()) {
            // Input does not cross from one canvas to the one around it, matching the hit test.
            if (p->starts_own_canvas()) break;
            if ((next = dynamic_cast<Control*>(p))) break;
        }
        current = WeakRef<Control>(next);
    }
    --_delivery_depth;
}

// Goes to the focus owner alone: an unaccepted key or text event does not climb to the parents. It
// is passed on untransformed, since it has no pointer position to map.
void InputRouter::_deliver_to_focus(const InputEvent& event) {
    Control* c = _focus.get();
    if (!_usable(c)) return;
    ++_delivery_depth;
    WeakRef<Control> ref(c);
    c->gui_input.emit(event);
    if (ref.get() && !_accepted) c->_gui_input(event);
    --_delivery_depth;
}

// Handles a pointer event of either kind; key and text events leave everything as it was. The
// accepted flag is set after the cancelled release has gone out, because that delivery restores
// the flag, and only while a delivery is running, as otherwise there is no event to stop.
void InputRouter::cancel_press(const InputEvent& event) {
    if (event.is_touch()) {
        _cancel_touch_capture(event.index);
    } else if (event.is_mouse()) {
        _cancel_mouse_capture();
    } else {
        return;
    }
    // The event that turned the press into something else is not the control's any more either.
    if (_delivery_depth > 0) _accepted = true;
}

Control* InputRouter::focus_owner() const { return _focus.get(); }

// nullptr drops the focus. _focus changes before the old owner is told, so a handler of the old
// owner that asks for the focus owner already sees the new one.
void InputRouter::set_focus(Control* control) {
    if (control && !_usable(control)) return;
    Control* old = _focus.get();
    if (old == control) return;
    _focus = WeakRef<Control>(control);
    WeakRef<Control> now(control);
    if (old) old->_set_focused(false);
    // A handler of the old owner may have moved the focus again; that move has told its control.
    if (Control* c = now.get(); c && _focus.get() == c) c->_set_focused(true);
}

bool InputRouter::wants_text_input() const {
    Control* c = _focus.get();
    return _usable(c) && c->_wants_text_input();
}

bool InputRouter::_focus_on_press(Control* target) {
    // The first control on the press's way up that takes focus by click; a press anywhere else lets go.
    Control* taker = nullptr;
    for (Control* c = target; c;) {
        if (c->mouse_filter() != MouseFilter::IGNORE && c->focus_mode() == FocusMode::CLICK) {
            taker = c;
            break;
        }
        if (c->mouse_filter() == MouseFilter::STOP) break;
        Control* next = nullptr;
        for (Node* p = c->parent(); p; p = p->parent()) {
            if (p->starts_own_canvas()) break;
            if ((next = dynamic_cast<Control*>(p))) break;
        }
        c = next;
    }
    // Pressing the control that already has the focus is not a focusing press, so a field can tell
    // its first click from later ones.
    if (taker == _focus.get()) return false;
    set_focus(taker);
    // Handlers run by set_focus may have moved the focus on, so success is judged by who owns it
    // now.
    return taker && _focus.get() == taker;
}

// The previous flag is restored, not cleared, so a drop nested in another one does not end the
// outer one's state early.
void InputRouter::_drop_focus() {
    const bool saved = _dropping_focus;
    _dropping_focus = true;
    set_focus(nullptr);
    _dropping_focus = saved;
}

// _hover is updated before the controls are told, and read again after the old control's handler
// has run, since that handler may have freed the new control.
void InputRouter::_set_hover(Control* control) {
    Control* old = _hover.get();
    if (old == control) return;
    _hover = WeakRef<Control>(control);
    _tree.tooltips().hover_changed(control);
    if (old) old->_set_hovered(false);
    if (Control* now = _hover.get()) now->_set_hovered(true);
}

// The capture is cleared first, so a handler that cancels again finds nothing to do. One release
// is sent for each captured button: with left and right held (mask 3), the left release reports
// mask 2 and the right one mask 0.
void InputRouter::_cancel_mouse_capture() {
    Control* c = _mouse_capture.get();
    const int mask = _capture_mask;
    _mouse_capture.reset();
    _capture_mask = 0;
    if (!c) return;
    WeakRef<Control> held(c);
    for (MouseButton b : {MouseButton::LEFT, MouseButton::RIGHT, MouseButton::MIDDLE}) {
        if ((mask & mask_of(b)) == 0) continue;
        Control* target = held.get();
        if (!target) break;
        _button_mask &= ~mask_of(b);
        InputEvent release = InputEvent::mouse_button(b, false, _mouse_position, _button_mask);
        release.canceled = true;
        // The made-up release has its own accepted state; without the restore it would overwrite
        // that of the event being handled.
        const bool saved = _accepted;
        _accepted = false;
        _deliver(target, release);
        _accepted = saved;
    }
}

void InputRouter::_cancel_touch_capture(int index) {
    auto it = _touch_captures.find(index);
    if (it == _touch_captures.end()) return;
    Control* c = it->second.get();
    _touch_captures.erase(it);
    if (!c) return;
    // No last touch point is kept, so the release is placed at the control's centre: for a size of
    // 100 by 40, local (50, 20), converted here to viewport space as _deliver expects.
    InputEvent release = InputEvent::touch(index, false, c->get_global_transform().xform(c->size() * 0.5f));
    release.canceled = true;
    const bool saved = _accepted;
    _accepted = false;
    _deliver(c, release);
    _accepted = saved;
}

// Covers the node and everything below it. Presses are cancelled before hover and focus are
// dropped.
void InputRouter::node_leaving(Node* node) {
    if (!node) return;
    auto inside = [node](const Control* c) { return c && (c == node || node->is_ancestor_of(c)); };
    if (inside(_mouse_capture.get())) _cancel_mouse_capture();
    // Indices are gathered first because cancelling erases map entries and runs handlers, which
    // would break a loop over the map itself.
    std::vector<int> touches;
    for (const auto& [index, ref] : _touch_captures) {
        if (inside(ref.get())) touches.push_back(index);
    }
    for (int index : touches) _cancel_touch_capture(index);
    if (inside(_hover.get())) _set_hover(nullptr);
    if (inside(_focus.get())) _drop_focus();
}

// No node is named, so every held reference is checked again and those no longer usable are let
// go.
void InputRouter::visibility_changed() {
    Control* c = _mouse_capture.get();
    if (c && !_usable(c)) _cancel_mouse_capture();
    std::vector<int> touches;
    for (const auto& [index, ref] : _touch_captures) {
        Control* t = ref.get();
        if (t && !_usable(t)) touches.push_back(index);
    }
    for (int index : touches) _cancel_touch_capture(index);
    Control* h = _hover.get();
    if (h && !_usable(h)) _set_hover(nullptr);
    Control* f = _focus.get();
    if (f && !_usable(f)) _drop_focus();
}

// The keyboard focus owner is kept; only pointer state is reset.
void InputRouter::focus_lost() {
    _cancel_mouse_capture();
    std::vector<int> touches;
    for (const auto& [index, ref] : _touch_captures) touches.push_back(index);
    for (int index : touches) _cancel_touch_capture(index);
    // Also clears buttons that were pressed over no control and so belonged to no capture.
    _button_mask = 0;
    _set_hover(nullptr);
    _tree.tooltips().hide();
}

}  // namespace eng
