// A thin line across (HSeparator) or down (VSeparator) its rectangle between other controls. Theme items:
// separation (the least thickness of the control), thickness (of the line), color.
#pragma once

#include "engine/ui/control.h"

namespace eng {

class Separator : public Control {
public:
    Separator(bool vertical, std::string name = {}) : Control(std::move(name)), _vertical(vertical) {}
    const char* class_name() const override { return _vertical ? "VSeparator" : "HSeparator"; }
    const char* theme_type() const override { return _vertical ? "VSeparator" : "HSeparator"; }

protected:
    Vec2f _get_minimum_size() const override;
    void _draw(Canvas& canvas) override;

private:
    bool _vertical;
};

class HSeparator : public Separator {
public:
    explicit HSeparator(std::string name = {}) : Separator(false, std::move(name)) {}
};

class VSeparator : public Separator {
public:
    explicit VSeparator(std::string name = {}) : Separator(true, std::move(name)) {}
};

}  // namespace eng
