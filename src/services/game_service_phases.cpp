// Run starts, the lobby and the day phase machine.
#include "data/build_switches.h"
#include "services/economy_service.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/save_store.h"
#include "services/sfx_service.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/permanent_mode_config.h"

namespace lm {

namespace {

// A null, a non-object and an empty object all count as no field given.
bool has_keys(const eng::Json& field) { return field.is_object() && !field.empty(); }

}  // namespace

// Prepares the day's assets before returning, so the start sound and the save also happen within
// this call.
void GameService::start_new_run(int64_t seed, const eng::Json& field) { _start_new_run_internal(seed, field, true, true); }

// Leaves the assets to the loader; the start sound and the save are only flagged here and wait
// until the assets are ready.
void GameService::begin_new_run_loading(int64_t seed, const eng::Json& field) {
    _start_new_run_internal(seed, field, true, false);
}

// Whether the tutorial run is recorded and saved at its start is left to the caller through
// persist_run.
void GameService::start_tutorial_run(int64_t seed, const eng::Json& field, bool persist_run) {
    _start_new_run_internal(seed, field, persist_run, true, true);
}

void GameService::begin_permanent_mode_loading(int64_t seed) {
    // The endless mode is switched off in this build; its start (continuing the permanent save or
    // opening a new endless day) must be built before the switch is turned on.
    static_assert(!BuildSwitches::INFINITE_MODE_ENABLED, "the endless-mode start is not built");
    (void)seed;
}

// Shared by all the run starts. It settles the field, resets the state, opens the first day, then
// either finishes the asset, sound and save steps or flags them for later. The phase change comes
// last, so its listeners find the new run in place.
void GameService::_start_new_run_internal(int64_t seed, const eng::Json& field, bool persist_run,
                                          bool prepare_assets_now, bool tutorial_run) {
    // A field passed in wins; otherwise the last selected one is used again. The canonical result
    // is a separate value, so overwriting selected_field below can't disturb it.
    const eng::Json& wanted = !has_keys(field) && has_keys(selected_field) ? selected_field : field;
    const eng::Json run_field = FieldConfig::canonical_field(has_keys(wanted) ? wanted : eng::Json::object());
    if (has_keys(run_field)) selected_field = run_field;
    _record_run_start(run_field);
    _daily_settlement_interstitial_day_shown = -1;

    state.reset(seed, run_field);
    state.start_new_day();
    _reset_day_asset_progress();
    if (prepare_assets_now) {
        _prepare_day_assets();
        _mark_day_assets_ready(READY_STATUS);
    } else {
        _leave_day_assets_to_loader();
    }

    selected_stone.reset();
    last_bid_price = 0;
    last_bid_multiplier = 1.0;
    in_lobby = false;
    // Set after the reset, so the flag for this run is the one that stands. The copy on the
    // service is kept in step with it.
    state.tutorial_run = tutorial_run;
    tutorial_run_active = tutorial_run;
    tutorial_result_active = false;

    if (prepare_assets_now) {
        if (SfxService* sfx = _sfx()) sfx->play_start_game();
    } else {
        _play_start_sfx_after_day_assets_ready = true;
    }

    if (persist_run) {
        const std::string field_id = _field_id(run_field);
        if (prepare_assets_now) {
            if (SaveStore* saves = _saves(); saves && !field_id.empty()) saves->record_last_played_field_id(field_id);
            _save_run_at_day_start();
        } else {
            // The field id is stored with the flag because the deferred save runs after this call
            // and its local values are gone.
            _last_played_field_id_after_day_assets_ready = field_id;
            _save_run_after_day_assets_ready = true;
        }
    }

    _set_phase(Phase::BUY);
    if (EventBus* bus = _bus()) bus->publish_run_changed();
}

// Saves what needs saving before the lobby flags are set, since the autosave test reads in_lobby.
// A finished run on the result screen isn't autosaved, nor is a second call made from the lobby.
void GameService::enter_lobby() {
    // A tutorial run is never autosaved: leaving it ends it.
    if (tutorial_run_active) {
        _abort_tutorial_run();
    } else if (!in_lobby && phase != Phase::RESULT) {
        autosave_run();
    }
    if (_is_permanent_mode_run()) {
        if (SaveStore* saves = _saves()) {
            saves->record_last_played_field_id(PermanentModeConfig::FIELD_ID);
            saves->record_permanent_progress(state.day, state.cash, saves->permanent_highest_day());
        }
    }
    _clear_for_lobby();
    if (SfxService* sfx = _sfx()) sfx->play_close_store();
    if (EventBus* bus = _bus()) bus->publish_run_changed();
}

// Touches only the selection, the bid and the mode flags. The run state and the phase stay as they
// were.
void GameService::_clear_for_lobby() {
    in_lobby = true;
    tutorial_run_active = false;
    tutorial_result_active = false;
    selected_stone.reset();
    last_bid_price = 0;
    last_bid_multiplier = 1.0;
}

// Moves the day along BUY, SCRATCH, CRAFT, SELL and RENT, with ITEM_SHOP leading to BUY on the
// next day. RENT doesn't advance from here: it only reminds the player to pay. RESULT starts
// another run.
void GameService::continue_phase() {
    switch (phase) {
        case Phase::SELL:
            _set_phase(Phase::RENT);
            return;
        case Phase::BUY:
            // The stone is chosen before the phase is announced so that listeners see it, and the
            // collector's bid follows once SCRATCH is in force.
            _select_first_open_stone();
            _set_phase(Phase::SCRATCH);
            offer_collector_bid_on_scratch_entry();
            return;
        case Phase::SCRATCH:
            // Keeps the player's own choice if there is one. With no stone left to work on,
            // crafting is skipped and the shop opens for sales.
            if (!selected_stone) _select_first_open_stone();
            if (!selected_stone) {
                _enter_sell_phase();
                return;
            }
            // Only a fully opened stone may go on to crafting: a ratio of 0.99 is held back, 1.0
            // passes.
            if (selected_stone->opened_ratio < 1.0) {
                _toast("先刮完整才能下模");
                if (EventBus* bus = _bus()) bus->publish_run_changed();
                return;
            }
            _set_phase(Phase::CRAFT);
            return;
        case Phase::CRAFT:
            _enter_sell_phase();
            return;
        case Phase::ITEM_SHOP:
            _finish_item_shop_phase();
            return;
        case Phase::RENT:
            _toast("先缴清今日租金");
            return;
        case Phase::RESULT:
            maybe_show_high_activity_interstitial("play_again");
            start_new_run();
            return;
    }
}

void GameService::finish_processing() { _enter_sell_phase(); }

void GameService::return_to_scratch_processing() {
    // A stone that was sold or processed can't be scratched again, so another is picked; a usable
    // selection is kept.
    if (!selected_stone || selected_stone->sold || selected_stone->processed) _select_first_open_stone();
    _set_phase(Phase::SCRATCH);
    if (EventBus* bus = _bus()) bus->publish_run_changed();
}

// Moves the finished jewelry to the display before asking for an offer, since the customer chooses
// from the display. The old customer is cleared first because a request returns an offer that is
// still active instead of drawing a new one.
void GameService::_enter_sell_phase() {
    for (auto& piece : state.pending_jewelry) state.display_jewelry.push_back(std::move(piece));
    state.pending_jewelry.clear();
    state._reset_current_customer();
    _request_customer_offer(false, false);
    _set_phase(Phase::SELL);
    if (EventBus* bus = _bus()) bus->publish_run_changed();
}

// Closes the earnings while the day number still belongs to the day that ended, then advances and
// opens the new day. Progress is stored only after that, so a reload resumes at the new day.
void GameService::_finish_item_shop_phase() {
    state.close_day_earnings();
    state.day += 1;
    state.start_new_day();
    _prepare_day_assets();
    _mark_day_assets_ready(READY_STATUS);
    selected_stone.reset();
    last_bid_price = 0;
    last_bid_multiplier = 1.0;

    if (_is_permanent_mode_run()) {
        if (SaveStore* saves = _saves()) {
            saves->record_permanent_progress(state.day, state.cash, saves->permanent_highest_day());
        }
        _save_run_at_day_start();
    } else if (tutorial_run_active || state.tutorial_run) {
        // The tutorial ends after its single day. Its flags are dropped and the save is deleted
        // instead of being written.
        _complete_tutorial_once();
        tutorial_run_active = false;
        state.tutorial_run = false;
        if (SaveStore* saves = _saves()) saves->delete_save();
    } else {
        _save_run_at_day_start();
    }

    _set_phase(Phase::BUY);
    if (EventBus* bus = _bus()) bus->publish_run_changed();
}

// Prefers the first stone that still needs scratching and falls back to the first fully opened one
// not yet processed. With A at 1.0 and B at 0.4 it picks B; with A alone it picks A. If nothing
// qualifies, the selection ends up empty.
void GameService::_select_first_open_stone() {
    selected_stone.reset();
    std::shared_ptr<StoneData> first_unused;
    for (const auto& stone : state.owned_stones) {
        if (!stone || stone->sold || stone->processed) continue;
        if (stone->opened_ratio < 1.0) {
            selected_stone = stone;
            return;
        }
        if (!first_unused) first_unused = stone;
    }
    selected_stone = first_unused;
}

// A bid belongs to the scratch phase, so leaving that phase drops it, while setting SCRATCH again
// keeps it. The phase is stored before listeners are told.
void GameService::_set_phase(Phase new_phase) {
    if (phase == Phase::SCRATCH && new_phase != Phase::SCRATCH) last_bid_price = 0;
    phase = new_phase;
    if (EventBus* bus = _bus()) bus->publish_phase_changed(phase_value(phase));
}

// Outside a permanent run the factor is 1.0, so callers can multiply by it without a check.
double GameService::_permanent_infinite_item_multiplier(const std::string& item_id) const {
    if (!_is_permanent_mode_run()) return 1.0;
    return PermanentModeConfig::infinite_item_effect_multiplier(state.item_level(item_id));
}

bool GameService::_is_permanent_mode_run() const {
    return BuildSwitches::INFINITE_MODE_ENABLED && PermanentModeConfig::is_permanent_field(state.field);
}

// Accepts a string or an integer id, so 7 becomes "7". A missing id or one of another type gives
// an empty string, which callers treat as having no field to record.
std::string GameService::_field_id(const eng::Json& field) {
    if (!field.is_object()) return "";
    auto it = field.find("id");
    if (it == field.end()) return "";
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return it->dump();
    return "";
}

// Needed besides the phase test because entering the lobby leaves the phase unchanged.
bool GameService::_run_accepts(Phase required) const {
    return !in_lobby && !state.is_finished && phase == required;
}

// ---- Figures the screens share ---------------------------------------------------------------------------

int64_t GameService::rent_due_after_discount() const {
    // Without the economy service the full rent is shown, with no discount.
    const EconomyService* economy = _economy();
    return economy ? economy->rent_after_discount(&state) : state.rent_due;
}

int64_t GameService::run_days() const {
    if (tutorial_run_active || state.tutorial_run) return 1;
    return FieldConfig::max_days(state.field);
}

// Uses >= so that a day past the limit also counts as the last. A permanent run has no last day.
bool GameService::is_last_day() const {
    if (_is_permanent_mode_run()) return false;
    return state.day >= run_days();
}

// Null and sold entries are skipped. With one sold, one processed and two untouched stones, the
// result is 3, or 2 when only unprocessed ones are asked for.
int64_t GameService::held_stone_count(bool unprocessed_only) const {
    int64_t count = 0;
    for (const auto& stone : state.owned_stones) {
        if (stone && !stone->sold && !(unprocessed_only && stone->processed)) ++count;
    }
    return count;
}

// A bad index leaves the selection as it was. Choosing a stone that isn't fully opened while
// crafting goes back to scratching, because crafting needs an opened one.
void GameService::choose_owned_stone_for_processing(int64_t index) {
    select_owned_stone(index);
    if (phase == Phase::CRAFT && selected_stone && selected_stone->opened_ratio < 1.0) return_to_scratch_processing();
}

}  // namespace lm
