// The small picture on the rewarded-ad preparing card: a red video screen in a gold frame on a gold
// stand line, a light play triangle on the screen and a gold sparkle at its upper right corner. It
// draws itself, scaled evenly to fit its rectangle, and takes no pointer input.
#pragma once

#include "engine/ui/control.h"

namespace lm {

class RewardedAdPreparingIcon : public eng::Control {
public:
    // The square the drawing is designed in; it is scaled to the control's smaller side.
    static constexpr float DESIGN_SIZE = 64.0f;

    RewardedAdPreparingIcon();
    const char* class_name() const override { return "RewardedAdPreparingIcon"; }

protected:
    void _draw(eng::Canvas& canvas) override;
    void _resized() override { queue_redraw(); }
};

}  // namespace lm
