// Keeps each child at its minimum size in the middle of the container (positions floored to whole pixels).
#pragma once

#include "engine/ui/container.h"

namespace eng {

class CenterContainer : public Container {
public:
    explicit CenterContainer(std::string name = {}) : Container(std::move(name)) {}
    const char* class_name() const override { return "CenterContainer"; }
    const char* theme_type() const override { return "CenterContainer"; }

protected:
    Vec2f _get_minimum_size() const override;
    void _sort() override;
};

}  // namespace eng
