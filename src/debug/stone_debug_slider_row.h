// One row of the stone debug screen's presence chances: a name, a 0..1 slider in steps of 0.01 and the
// value as a whole percentage. A change shows the new percentage first and then runs the row's action.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/box_container.h"

namespace eng {
class HSlider;
class Label;
}  // namespace eng

namespace lm {

class StoneDebugSliderRow : public eng::HBoxContainer {
public:
    static constexpr float NAME_MIN_WIDTH = 48.0f;
    static constexpr float VALUE_MIN_WIDTH = 56.0f;

    // name: the row's label; node_name: the slider's node name.
    StoneDebugSliderRow(const std::string& name, const std::string& node_name, double start_value);
    const char* class_name() const override { return "StoneDebugSliderRow"; }

    // "%.0f%%" of value × 100.
    static std::string percent_text(double value);

    void set_action(std::function<void(double)> action) { _action = std::move(action); }
    eng::HSlider* slider() const { return _slider; }
    eng::Label* value_label() const { return _value_label; }

private:
    void _on_value_changed(double value);

    eng::HSlider* _slider = nullptr;
    eng::Label* _value_label = nullptr;
    std::function<void(double)> _action;
};

}  // namespace lm
