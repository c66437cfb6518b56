// The paper backdrop under a market stone's thumbnail in the buy phase's stone cards: a warm paper fill
// with light bands at the top and left, shade bands at the bottom and right and a bevel of thin lines.
// Takes no pointer input and redraws whenever it is resized; draws nothing at 1 pixel or less.
#pragma once

#include "engine/ui/control.h"

namespace lm {

class StoneMarketPreviewTexture : public eng::Control {
public:
    static constexpr const char* NODE_NAME = "StoneMarketPreviewTexture";

    StoneMarketPreviewTexture();
    const char* class_name() const override { return "StoneMarketPreviewTexture"; }

protected:
    void _draw(eng::Canvas& canvas) override;
    void _resized() override { queue_redraw(); }
};

}  // namespace lm
