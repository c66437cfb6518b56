// The main screen's side of the tutorial run: starting it by itself for a first-time player, starting it
// from the debug button or after a reset of the local progress, and fixing its first day.
#include "engine/core/service_registry.h"
#include "services/game_service.h"
#include "services/save_service.h"
#include "systems/runtime/tutorial_stones.h"
#include "ui/main_screen.h"

namespace lm {

bool MainScreen::_tutorial_active() const {
    GameService* game = _game_service();
    auto* saves = eng::find_service<SaveService>();
    if (!game || !game->tutorial_run_active || game->in_lobby || game->state.day != 1) return false;
    return !saves || !saves->is_tutorial_completed();
}

bool MainScreen::run_intro_passed() const { return _intro_shown_this_run && !eng::alive(_intro_screen); }

void MainScreen::_maybe_start_first_tutorial_run() {
    GameService* game = _game_service();
    auto* saves = eng::find_service<SaveService>();
    if (_starting_tutorial_run || !game || !saves || !game->in_lobby) return;
    if (saves->has_save() || saves->is_tutorial_completed()) return;
    const bool persist = _save_next_auto_tutorial_run;
    _save_next_auto_tutorial_run = false;
    _start_tutorial_run(false, persist);
}

void MainScreen::_start_tutorial_run(bool reset_progress, bool persist_run) {
    GameService* game = _game_service();
    if (!game) return;
    _starting_tutorial_run = true;
    _intro_shown_this_run = false;
    _for_parts([](MainScreenPart& part) { part.reset_for_tutorial_start(); });
    game->start_tutorial_from_first_step(reset_progress, persist_run);
    _starting_tutorial_run = false;
}

void MainScreen::_ensure_tutorial_first_day_guardrails() {
    GameService* game = _game_service();
    if (!game) return;
    TutorialStones::apply_first_day_guardrails(game->state);
}

void MainScreen::_on_lobby_local_progress_reset_requested() {
    _save_next_auto_tutorial_run = true;
    _route();
}

}  // namespace lm
