/*
 * Shows a tooltip after the pointer has rested on a control for the delay, and hides it when the
 * hover changes or a button is pressed. Pointer events arm or cancel the wait, process() counts it
 * down, and _show() fills and places one panel that is reused. Control and panel are held weakly,
 * so each use has to check that they still exist.
 */
#include "engine/ui/tooltip_controller.h"

#include <algorithm>

#include "engine/ui/control.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/tooltip_panel.h"

namespace eng {

TooltipPanel* TooltipController::shown() const {
    TooltipPanel* p = _panel.get();
    return p && p->is_visible() ? p : nullptr;
}

void TooltipController::hide() {
    if (TooltipPanel* p = _panel.get()) p->hide();
}

// Cancels the wait without starting a new one; pointer_moved() calls this first and then arms it.
void TooltipController::hover_changed(Control* hovered) {
    if (hovered == _target.get()) return;
    hide();
    _target = WeakRef<Control>(hovered);
    _waiting = false;
}

void TooltipController::pointer_moved(Control* hovered, int button_mask) {
    hover_changed(hovered);
    // Moving within the same control leaves a visible tooltip where it is.
    if (shown()) return;
    // The delay counts from the last movement, and not while a button is held.
    _waiting = hovered && button_mask == 0;
    _waited = 0.0;
}

void TooltipController::pressed() {
    hide();
    _waiting = false;
}

void TooltipController::process(double delta) {
    if (!_waiting) return;
    Control* target = _target.get();
    // The target may have gone, lost the hover or become hidden without a pointer event, so it is
    // checked on each step.
    if (!target || target != _tree.input().hovered() || !target->is_visible_in_tree()) {
        _waiting = false;
        return;
    }
    _waited += delta;
    // The small tolerance absorbs rounding: ten steps of 0.1 add up to slightly less than 1.0 in
    // doubles.
    if (_waited + 1e-9 < _delay) return;
    // Cleared before showing, so a control with empty text is not asked again until the pointer
    // moves.
    _waiting = false;
    _show(*target);
}

void TooltipController::_show(Control& target) {
    const std::string text = target.tooltip_for(target.get_local_mouse_position());
    if (text.empty()) return;
    TooltipPanel* panel = _panel.get();
    if (!panel || panel->tree() != &_tree || panel->is_queued_for_deletion()) {
        panel = _tree.root()->make_child<TooltipPanel>();
        panel->set_z_index(Z_INDEX);
        _panel = WeakRef<TooltipPanel>(panel);
    } else {
        // Stay the last child of the root, above screens added since.
        _tree.root()->move_child(panel, -1);
    }
    // Themed like the control it explains.
    ThemeRef theme;
    // The nearest themed ancestor wins, starting at the target itself; with none, a null theme
    // replaces the one left from the previous target.
    for (const Node* n = &target; n && !theme; n = n->parent()) {
        if (const auto* c = dynamic_cast<const Control*>(n)) theme = c->theme();
    }
    if (panel->theme() != theme) panel->set_theme(theme);
    panel->set_text(text);
    // Measured after theme and text are set, since both can change the size.
    const Vec2f size = panel->combined_minimum_size();
    const Vec2f view = _tree.viewport_size();
    const Vec2f mouse = _tree.input().mouse_position();
    Vec2f at(mouse.x + OFFSET_X, mouse.y + OFFSET_Y);
    if (at.x + size.x > view.x) at.x = view.x - size.x;
    // Flips above the pointer: with the mouse at y = 580 and a height of 40, the top is 536.
    if (at.y + size.y > view.y) at.y = mouse.y - size.y - 4.0f;
    at.x = std::max(0.0f, at.x);
    // The maximum is applied last, so a panel taller than the view keeps its top edge visible.
    at.y = std::max(0.0f, std::min(at.y, view.y - size.y));
    panel->set_rect(Rect2f(at, size));
    panel->show();
}

}  // namespace eng
