// A vertical scroll area for the body of a popup: as tall as its content until the card it sits in runs
// out of room on the screen, then only as tall as the card allows, with the rest reached by the wheel or
// the scroll bar.
#pragma once

#include "engine/ui/scroll_container.h"

namespace lm {

class PopupScrollBody : public eng::ScrollContainer {
public:
    // The least height a limited body keeps.
    static constexpr float MIN_HEIGHT = 96.0f;

    explicit PopupScrollBody(std::string name = {});
    const char* class_name() const override { return "PopupScrollBody"; }

    // The height of the content: what the body takes while it is not limited.
    float natural_height() const;
    // Below 0 the body is not limited.
    float height_limit() const { return _height_limit; }
    void set_height_limit(float limit);

protected:
    eng::Vec2f _get_minimum_size() const override;

private:
    float _height_limit = -1.0f;
};

}  // namespace lm
