// The box a tooltip shows in: the "panel" style box of TooltipPanel around lines of text in the
// TooltipLabel font, size and colour. It takes no pointer input; the tree's TooltipController places it.
#pragma once

#include <string>

#include "engine/ui/control.h"

namespace eng {

class TooltipPanel : public Control {
public:
    explicit TooltipPanel(std::string name = "TooltipPanel");
    const char* class_name() const override { return "TooltipPanel"; }
    const char* theme_type() const override { return "TooltipPanel"; }

    // Lines break at "\n" only.
    const std::string& text() const { return _text; }
    void set_text(std::string text);

protected:
    Vec2f _get_minimum_size() const override;
    void _draw(Canvas& canvas) override;

private:
    std::string _text;
};

}  // namespace eng
