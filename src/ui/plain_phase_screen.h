// The plain body of a day phase whose own screen is not built yet: one paper panel naming the phase with
// the run's figures for it, and the button (or two) that call the run action the phase's screen calls, so
// a run can be walked from the first purchase to the result.
#pragma once

#include <memory>
#include <vector>

#include "ui/main_screen_part.h"
#include "ui/screen_context.h"

namespace eng {
class Control;
}

namespace lm {

class PlainPhaseScreen : public PhaseScreen {
public:
    explicit PlainPhaseScreen(ScreenContext& context) : _context(context) {}

    void render(Phase phase) override;
    float bottom_min_height(Phase phase, bool landscape, eng::Vec2f viewport) const override;

private:
    // The panel goes into the centre; its buttons into the centre on the desktop layout, else into
    // the bottom bar.
    void _add_buttons(std::vector<std::unique_ptr<eng::Control>> buttons);

    ScreenContext& _context;
};

}  // namespace lm
