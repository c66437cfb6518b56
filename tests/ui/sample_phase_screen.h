// A phase screen written from the context, the part header and the kit alone, the way every screen
// of the game is: it fills the centre from the game service and asks for the pause dialog, which
// another part answers, through the context. The main screen's own header is never included here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "services/game_service.h"
#include "ui/main_screen_part.h"
#include "ui/screen_context.h"
#include "ui/visual/paper_style.h"

namespace main_screen_testing {

class SamplePhaseScreen : public lm::PhaseScreen {
public:
    explicit SamplePhaseScreen(lm::ScreenContext& context) : _context(context) {}

    void render(lm::Phase) override {
        ++renders;
        lm::GameService* game = _context.game();
        eng::VBoxContainer* center = _context.center();
        if (!game || !center) return;
        auto body = std::make_unique<eng::PanelContainer>("SampleBody");
        body->add_theme_stylebox_override("panel", eng::make_style_box(lm::PaperStyle::paper_box()));
        body->add(std::make_unique<eng::Label>("SampleCash", std::to_string(game->state.cash)));
        center->add(std::move(body));
        auto pause = lm::PaperStyle::make_button("Pause");
        pause->set_name("SamplePause");
        pause->pressed.connect(_context.screen(), [this] { _context.toggle_pause_overlay(); });
        center->add(std::move(pause));
    }

    int renders = 0;

private:
    lm::ScreenContext& _context;
};

}  // namespace main_screen_testing
