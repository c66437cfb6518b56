// Writing the run snapshot.
#include "services/game_service.h"
#include "services/save_store.h"

namespace lm {

void GameService::autosave_run(bool include_day_state) {
    if (in_lobby || state.is_finished || phase == Phase::RESULT) return;
    if (tutorial_run_active || tutorial_result_active || state.tutorial_run) return;
    SaveStore* saves = _saves();
    if (!saves) return;
    if (_is_permanent_mode_run()) saves->record_permanent_progress(state.day, state.cash, saves->permanent_highest_day());
    // Before the day's assets are ready only the run shell is written.
    saves->save_run_state(state, phase_value(phase), selected_stone.get(), last_bid_price, last_bid_multiplier,
                          include_day_state && day_assets_are_ready);
}

void GameService::_save_run_at_day_start() {
    if (SaveStore* saves = _saves()) saves->save_run_state(state, phase_value(Phase::BUY), nullptr, 0, 1.0, true);
}

}  // namespace lm
