// The hand-drawn divider of the lobby's invoice cards: one line across the control with a slight kink
// at 46 % of its width, so it reads as ruled by hand. Takes no pointer input.
#pragma once

#include "engine/core/color.h"
#include "engine/ui/control.h"

namespace lm {

class LobbySketchHairline : public eng::Control {
public:
    explicit LobbySketchHairline(std::string name = {});
    const char* class_name() const override { return "LobbySketchHairline"; }

    static constexpr float KINK_AT = 0.46f;
    static constexpr float DEFAULT_MIN_HEIGHT = 4;

    eng::Color line_color{0, 0, 0, 0.30};
    float stroke_width = 2.0f;
    // How far the kink drops below the middle (negative: rises); the far end comes back past the middle.
    float skew_px = 1.0f;

protected:
    void _enter_tree() override;
    void _draw(eng::Canvas& canvas) override;
};

}  // namespace lm
