// Insets its children by per-side margins (theme constants "margin_left", "margin_top", "margin_right",
// "margin_bottom").
#pragma once

#include "engine/ui/container.h"

namespace eng {

class MarginContainer : public Container {
public:
    explicit MarginContainer(std::string name = {}) : Container(std::move(name)) {}
    const char* class_name() const override { return "MarginContainer"; }
    const char* theme_type() const override { return "MarginContainer"; }

    // Shortcut for the four constant overrides.
    void set_margins(int left, int top, int right, int bottom);
    int margin(Side side) const;

protected:
    Vec2f _get_minimum_size() const override;
    void _sort() override;
};

}  // namespace eng
