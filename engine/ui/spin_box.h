// A range shown as its number with up and down arrows at the right; the upper half of the arrow column
// adds a step, the lower half takes one away, and so does the wheel.
#pragma once

#include <string>

#include "engine/ui/range.h"

namespace eng {

class SpinBox : public Range {
public:
    explicit SpinBox(std::string name = {});
    const char* class_name() const override { return "SpinBox"; }
    const char* theme_type() const override { return "SpinBox"; }

    bool is_editable() const { return _editable; }
    void set_editable(bool editable) { _editable = editable; }
    // The number as shown: whole numbers without decimals, otherwise as many decimals as the step has.
    std::string value_text() const;

protected:
    Vec2f _get_minimum_size() const override;
    void _draw(Canvas& canvas) override;
    void _gui_input(const InputEvent& event) override;
    void _value_changed() override;

private:
    Rect2f _arrow_rect() const;
    bool _editable = true;
};

}  // namespace eng
