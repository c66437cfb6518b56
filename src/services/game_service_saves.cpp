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
    saves->queue_run_save(state, phase_value(phase), selected_stone.get(), last_bid_price, last_bid_multiplier,
                          include_day_state && day_assets_are_ready);
    _note_run_save_outcome(*saves);
}

void GameService::_save_run_at_day_start() {
    SaveStore* saves = _saves();
    if (!saves) return;
    saves->queue_run_save(state, phase_value(Phase::BUY), nullptr, 0, 1.0, true);
    _note_run_save_outcome(*saves);
}

void GameService::_note_run_save_outcome(SaveStore& saves) {
    const SaveStore::RunSaveOutcome outcome = saves.take_run_save_outcome();
    if (outcome == SaveStore::RunSaveOutcome::NONE) return;
    const bool failed = outcome == SaveStore::RunSaveOutcome::FAILED;
    // The previous save stays on disk; tell the player once, not on every frame the disk stays full.
    if (failed && !_autosave_failed) _toast("存档失败，本次进度未能保存");
    _autosave_failed = failed;
}

}  // namespace lm
