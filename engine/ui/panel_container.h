// A container that paints the "panel" style box and places its children inside the box's content margins.
#pragma once

#include "engine/ui/container.h"

namespace eng {

class PanelContainer : public Container {
public:
    explicit PanelContainer(std::string name = {});
    const char* class_name() const override { return "PanelContainer"; }
    const char* theme_type() const override { return "PanelContainer"; }

protected:
    Vec2f _get_minimum_size() const override;
    void _sort() override;
    void _draw(Canvas& canvas) override;
};

}  // namespace eng
