// Continuing a saved run, the end-of-frame autosave, abandoning the saved run and the full local reset.
#include "engine/core/scheduler.h"
#include "services/economy_service.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/save_service.h"
#include "systems/runtime/economy_config.h"

namespace lm {

namespace {

// Continue and the full reset need the whole save service, not only the writes the run controller's
// other operations use.
SaveService* save_service() { return eng::find_service<SaveService>(); }

}  // namespace

GameService::Phase GameService::_phase_from_saved_value(int64_t value) {
    if (value >= phase_value(Phase::SELL) && value <= phase_value(Phase::RESULT)) return static_cast<Phase>(value);
    return Phase::BUY;
}

std::shared_ptr<StoneData> GameService::_stone_from_saved_ref(const eng::Json& ref) {
    if (!ref.is_object()) return nullptr;
    const int64_t index = SaveService::_whole(ref, "index", -1);
    if (index < 0) return nullptr;
    const std::string pool = SaveService::_text(ref, "pool", "");
    if (pool == "owned") {
        if (index >= static_cast<int64_t>(state.owned_stones.size())) return nullptr;
        return state.owned_stones[static_cast<size_t>(index)];
    }
    if (pool == "generated") return _materialize_market_stone_at(index);
    return nullptr;
}

bool GameService::continue_saved_run(bool permanent_mode) {
    if (permanent_mode && !SaveService::INFINITE_MODE_ENABLED) return false;
    SaveService* saves = save_service();
    if (!saves) return false;
    SaveService::LoadedRunSnapshot snapshot = saves->load_run_snapshot(permanent_mode);
    if (snapshot.empty()) return false;

    state = std::move(*snapshot.state);
    const bool tutorial = state.tutorial_run;
    selected_field = state.field;
    if (const std::string field_id = _field_id(selected_field); !field_id.empty()) {
        saves->record_last_played_field_id(field_id);
    }

    Phase restored = Phase::BUY;
    _reset_day_asset_progress();
    if (snapshot.has_day_state) {
        _mark_day_assets_ready(READY_STATUS);
        restored = _phase_from_saved_value(snapshot.phase);
        // Scratching and cutting belong to bought stones: a market stone named there (only an edited save
        // can do that) would be opened and sold without being paid for.
        const bool working_phase = restored == Phase::SCRATCH || restored == Phase::CRAFT;
        const bool names_market = SaveService::_text(snapshot.selected_stone_ref, "pool", "") == "generated";
        selected_stone = working_phase && names_market ? nullptr : _stone_from_saved_ref(snapshot.selected_stone_ref);
        if (!selected_stone && working_phase) _select_first_open_stone();
        last_bid_price = snapshot.last_bid_price;
        last_bid_multiplier = snapshot.last_bid_multiplier;
    } else {
        // A run shell: the saved day begins again and the run intro prepares its assets.
        state.start_new_day();
        _leave_day_assets_to_loader();
        selected_stone.reset();
        last_bid_price = 0;
        last_bid_multiplier = 1.0;
        _play_start_sfx_after_day_assets_ready = true;
    }
    in_lobby = false;
    tutorial_run_active = tutorial;
    tutorial_result_active = false;
    _set_phase(restored);
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return true;
}

void GameService::abandon_saved_run() {
    if (tutorial_run_active) {
        _abort_tutorial_run();
    } else if (SaveStore* saves = _saves()) {
        if (in_lobby) {
            saves->delete_save();
        } else {
            saves->delete_run_save_for_state(state);
        }
    }
    tutorial_run_active = false;
    tutorial_result_active = false;
}

bool GameService::delete_local_save_and_reset_tutorial() {
    SaveService* saves = save_service();
    if (saves && !saves->delete_all_run_saves()) return false;
    _reset_day_asset_progress();
    bool written = !saves || saves->reset_local_progress_preserving_settings();
    const int64_t diamonds = EconomyConfig::initial_diamonds();
    EconomyService* economy = _economy();
    if (economy) economy->diamond_balance = diamonds;
    if (saves) written = saves->write_diamond_balance(diamonds) && written;
    if (EventBus* bus = _bus()) {
        bus->publish_diamonds_changed(diamonds);
        bus->publish_permanent_gold_changed(saves ? saves->permanent_gold_balance() : 0);
    }

    state.reset();
    state.start_new_day();
    _clear_for_lobby();
    selected_field = eng::Json::object();
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return written;
}

// ---- Autosave ---------------------------------------------------------------------------------------

void GameService::_on_run_changed_for_autosave() {
    if (_autosave_deferred) return;
    _autosave_deferred = true;
    // Bound to this service, so a call still queued when the service goes is dropped.
    eng::Scheduler::main().call_deferred(*this, [this] { _flush_autosave_deferred(); });
}

void GameService::_flush_autosave_deferred() {
    // Already written by flush_pending_autosave: one run_changed, one write.
    if (!_autosave_deferred) return;
    _autosave_deferred = false;
    autosave_run();
}

void GameService::flush_pending_autosave() { _flush_autosave_deferred(); }

}  // namespace lm
