// A range shown as its number in a text field with up and down arrows at the right; the upper half of the
// arrow column adds a step, the lower half takes one away, and so does the wheel. A number typed into the
// field is taken on Enter or when the focus moves away, snapped to the step and clamped to the range; text
// that is no number gives the shown value back. Theme items: normal and focus boxes, font, font_size,
// font_color (handed to the field), arrow_color, buttons_width.
#pragma once

#include <string>

#include "engine/core/weak_ref.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/range.h"

namespace eng {

class SpinBox : public Range {
public:
    explicit SpinBox(std::string name = {});
    const char* class_name() const override { return "SpinBox"; }
    const char* theme_type() const override { return "SpinBox"; }

    bool is_editable() const { return _editable; }
    void set_editable(bool editable);
    // Whether the wheel steps the value only while the number field has the keyboard focus; otherwise
    // the notch goes on to the containers (a spin box inside a scrolled page). Off by default. On, the box
    // and its field pass pointer events on to their parents (they still take their own).
    bool wheel_needs_focus() const { return _wheel_needs_focus; }
    void set_wheel_needs_focus(bool needs_focus);
    // The number as shown: whole numbers without decimals, otherwise as many decimals as the step has.
    std::string value_text() const;
    // The field the number is typed into (a child named "LineEdit").
    LineEdit* line_edit() const { return _line_edit.get(); }

protected:
    Vec2f _get_minimum_size() const override;
    void _draw(Canvas& canvas) override;
    void _gui_input(const InputEvent& event) override;
    void _value_changed() override;
    void _range_changed() override;
    void _resized() override;
    void _theme_changed() override;
    void _enter_tree() override;

private:
    Rect2f _arrow_rect() const;
    void _place_line_edit();
    void _style_line_edit();
    void _show_value();
    void _submit(const std::string& text);
    bool _step_by_wheel(const InputEvent& event);

    bool _editable = true;
    bool _wheel_needs_focus = false;
    WeakRef<LineEdit> _line_edit;
};

}  // namespace eng
