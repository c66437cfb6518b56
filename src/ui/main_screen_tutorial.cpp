// The main screen's side of the tutorial run: starting it by itself for a first-time player, starting it
// from the debug button or after a reset of the local progress, and fixing its first day.
#include "engine/core/service_registry.h"
#include "services/game_service.h"
#include "services/save_service.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/tutorial_stones.h"
#include "ui/main_screen.h"

namespace lm {

bool MainScreen::_tutorial_active() const {
    GameService* game = _game_service();
    auto* saves = eng::find_service<SaveService>();
    if (!game || !game->tutorial_run_active || game->in_lobby || game->state.day != 1) return false;
    return !saves || !saves->is_tutorial_completed();
}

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
    auto* saves = eng::find_service<SaveService>();
    _starting_tutorial_run = true;
    if (saves) {
        if (reset_progress) {
            // A replay never grants the completion reward again.
            if (saves->is_tutorial_completed()) saves->mark_one_time_reward_claimed(GameService::TUTORIAL_REWARD_ID);
            saves->reset_tutorial_progress();
        } else if (!saves->is_tutorial_completed()) {
            saves->reset_tutorial_progress();
        }
    }
    const std::vector<eng::Json> fields = FieldConfig::fields();
    const eng::Json field = fields.empty() ? eng::Json::object() : fields.front();
    _intro_shown_this_run = false;
    _for_parts([](MainScreenPart& part) { part.reset_for_tutorial_start(); });
    game->start_tutorial_run(TutorialStones::TUTORIAL_RUN_SEED, field, persist_run);
    _ensure_tutorial_first_day_guardrails();
    if (saves) {
        if (persist_run) {
            saves->save_run_state(game->state, phase_value(game->phase), game->selected_stone.get(),
                                  game->last_bid_price, game->last_bid_multiplier, game->day_assets_are_ready);
        } else if (saves->has_save()) {
            // Only a save read as valid is deleted; an unreadable one was moved aside when it was read.
            saves->delete_save();
        }
    }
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
