// The result phase: how the run ended (won or given up) on a hero card, the final score with the cash
// left and the field's multiplier, and the ways on: another run on the same field or the lobby. The
// tutorial's end shows its own completion card with only the way to the lobby.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/json_reader.h"
#include "ui/main_screen_part.h"
#include "ui/screen_context.h"

namespace eng {
class Control;
}

namespace lm {

struct RunState;

class ResultScreen : public PhaseScreen {
public:
    // Settled (finished), on or past the field's last day, with no debt.
    static bool is_win(const RunState& state);
    // The hero's field line; "" when the field has no name. m is the field's whole multiplier.
    static std::string field_line(const RunState& state, const eng::Json& field, bool win);

    explicit ResultScreen(ScreenContext& context) : _context(context) {}

    void render(Phase phase) override;
    float bottom_min_height(Phase phase, bool landscape, eng::Vec2f viewport) const override;

private:
    void _render_tutorial_result();
    std::unique_ptr<eng::Control> _build_hero(bool win, const std::string& field_line) const;
    std::unique_ptr<eng::Control> _build_score_card(const RunState& state, const eng::Json& field) const;

    ScreenContext& _context;
};

}  // namespace lm
