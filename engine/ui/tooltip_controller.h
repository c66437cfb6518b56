// Shows the tooltip of the control under the resting pointer: after the pointer has stayed still over it
// with no button held for the delay, the control's tooltip text (read at that moment, so a translated
// text shows) appears in a TooltipPanel on the top layer, themed like the control and placed inside the
// viewport. It hides on any press, when the pointer leaves the control, and when the control is hidden
// or freed. The scene tree owns one and drives it from its input router and process step.
#pragma once

#include "engine/core/vec2f.h"
#include "engine/core/weak_ref.h"

namespace eng {

class Control;
class SceneTree;
class TooltipPanel;

class TooltipController {
public:
    static constexpr double DEFAULT_DELAY = 0.5;  // seconds
    // Above every popup.
    static constexpr int Z_INDEX = 8192;
    // Where the panel goes relative to the pointer when it fits there.
    static constexpr float OFFSET_X = 12.0f;
    static constexpr float OFFSET_Y = 20.0f;

    explicit TooltipController(SceneTree& tree) : _tree(tree) {}

    double delay() const { return _delay; }
    void set_delay(double seconds) { _delay = seconds < 0.0 ? 0.0 : seconds; }

    // The panel while a tooltip shows (nullptr otherwise).
    TooltipPanel* shown() const;
    void hide();

    // From the input router and the tree's process step.
    void hover_changed(Control* hovered);
    void pointer_moved(Control* hovered, int button_mask);
    void pressed();
    void process(double delta);

private:
    void _show(Control& target);

    SceneTree& _tree;
    double _delay = DEFAULT_DELAY;
    WeakRef<Control> _target;
    bool _waiting = false;
    double _waited = 0.0;
    WeakRef<TooltipPanel> _panel;
};

}  // namespace eng
