// A plain control that paints the "panel" style box over its rectangle; children are placed by anchors.
#pragma once

#include "engine/ui/control.h"

namespace eng {

class Panel : public Control {
public:
    explicit Panel(std::string name = {}) : Control(std::move(name)) {}
    const char* class_name() const override { return "Panel"; }
    const char* theme_type() const override { return "Panel"; }

protected:
    void _draw(Canvas& canvas) override;
};

}  // namespace eng
