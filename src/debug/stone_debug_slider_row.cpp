/*
 * Lays out a name label, a slider and a percentage label, and keeps the percentage in step with
 * the slider. The start value is set without a signal and before the handler is connected, so
 * building the row runs no action. After that a change of the slider goes through one handler.
 */
#include "debug/stone_debug_slider_row.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "debug/stone_debug_style.h"

namespace lm {

StoneDebugSliderRow::StoneDebugSliderRow(const std::string& name, const std::string& node_name, double start_value)
    : eng::HBoxContainer(node_name + "Row") {
    set_separation(8);
    set_h_size_flags(eng::SIZE_EXPAND_FILL);

    eng::Label* name_label = add(StoneDebugStyle::make_info_label(name));
    name_label->set_autowrap_mode(eng::Label::AutowrapMode::OFF);
    name_label->set_h_size_flags(eng::SIZE_FILL);
    name_label->set_custom_minimum_size(eng::Vec2f(NAME_MIN_WIDTH, 0));
    name_label->set_v_size_flags(eng::SIZE_SHRINK_CENTER);

    _slider = add(StoneDebugStyle::make_slider(node_name));
    _slider->set_value_no_signal(start_value);

    // Read back from the slider rather than from start_value, so the text matches whatever number
    // the slider actually holds.
    _value_label = add(StoneDebugStyle::make_info_label(percent_text(_slider->value())));
    _value_label->set_name(node_name + "Value");
    _value_label->set_autowrap_mode(eng::Label::AutowrapMode::OFF);
    _value_label->set_h_size_flags(eng::SIZE_FILL);
    _value_label->set_custom_minimum_size(eng::Vec2f(VALUE_MIN_WIDTH, 0));
    _value_label->set_horizontal_alignment(eng::HorizontalAlignment::RIGHT);
    _value_label->set_v_size_flags(eng::SIZE_SHRINK_CENTER);

    _slider->value_changed.connect(*this, [this](double value) { _on_value_changed(value); });
}

// 0.25 becomes "25%"; the doubled percent sign prints a single one.
std::string StoneDebugSliderRow::percent_text(double value) { return eng::Log::format("%.0f%%", value * 100.0); }

void StoneDebugSliderRow::_on_value_changed(double value) {
    _value_label->set_text(percent_text(value));
    // Until set_action is called the function is empty, and calling an empty std::function throws.
    if (_action) _action(value);
}

}  // namespace lm
