// The tutorial run's own steps: the forced collector bid, the result after its first rent, leaving it
// early, and marking it completed (with its one-time reward) once.
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/save_store.h"
#include "services/sfx_service.h"
#include "systems/runtime/economy_config.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/tutorial_stones.h"

namespace lm {

namespace {

constexpr double TUTORIAL_COLLECTOR_BID_MULTIPLIER = 1.38;

}  // namespace

bool GameService::force_tutorial_collector_bid(int64_t price) {
    StoneData* stone = selected_stone.get();
    if (!stone || stone->sold || stone->processed || last_bid_price > 0) return false;
    if (price <= 0) {
        _offer_max_collector_bid();
        return true;
    }
    last_bid_price = price;
    last_bid_multiplier = TUTORIAL_COLLECTOR_BID_MULTIPLIER;
    if (EventBus* bus = _bus()) bus->publish_bid(price, stone);
    if (SfxService* sfx = _sfx()) sfx->play_talk();
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return true;
}

void GameService::_finish_tutorial_result_phase() {
    tutorial_run_active = false;
    tutorial_result_active = true;
    _complete_tutorial_once();
    state.final_score = EconomyConfig::final_score(state.cash, state.field);
    state.is_finished = true;
    if (SaveStore* saves = _saves()) saves->delete_save();
    _set_phase(Phase::RESULT);
    if (EventBus* bus = _bus()) bus->publish_run_changed();
}

void GameService::_abort_tutorial_run() {
    // Left early, the tutorial still counts as completed, so the lobby does not start it again.
    _complete_tutorial_once();
    tutorial_run_active = false;
    tutorial_result_active = false;
    state.tutorial_run = false;
    if (SaveStore* saves = _saves()) saves->delete_save();
}

bool GameService::_complete_tutorial_once() {
    state.tutorial_run = false;
    const bool granted = _grant_tutorial_reward_once();
    state.reward_diamonds = 0;
    state.reward_diamonds_claimed = true;
    if (SaveStore* saves = _saves()) saves->mark_tutorial_completed();
    return granted;
}

bool GameService::_grant_tutorial_reward_once() {
    SaveStore* saves = _saves();
    if (!saves || saves->has_claimed_one_time_reward(TUTORIAL_REWARD_ID)) return false;
    // The reward is only marked: it pays no diamonds.
    saves->mark_one_time_reward_claimed(TUTORIAL_REWARD_ID);
    return true;
}

void GameService::start_tutorial_from_first_step(bool replay, bool persist_run) {
    SaveStore* saves = _saves();
    if (saves) {
        if (replay) {
            if (saves->is_tutorial_completed()) saves->mark_one_time_reward_claimed(TUTORIAL_REWARD_ID);
            saves->reset_tutorial_progress();
        } else if (!saves->is_tutorial_completed()) {
            saves->reset_tutorial_progress();
        }
    }
    const std::vector<eng::Json> fields = FieldConfig::fields();
    start_tutorial_run(TutorialStones::TUTORIAL_RUN_SEED, fields.empty() ? eng::Json::object() : fields.front(),
                       persist_run);
    TutorialStones::apply_first_day_guardrails(state);
    if (!saves) return;
    if (persist_run) {
        saves->save_run_state(state, phase_value(phase), selected_stone.get(), last_bid_price, last_bid_multiplier,
                              day_assets_are_ready);
    } else if (saves->has_save()) {
        // Only a save read as valid is deleted; an unreadable one was moved aside when it was read.
        saves->delete_save();
    }
}

void GameService::save_tutorial_day_state() {
    if (!tutorial_run_active) return;
    TutorialStones::apply_first_day_guardrails(state);
    SaveStore* saves = _saves();
    if (!state.tutorial_run || !saves || !saves->has_save()) return;
    saves->save_run_state(state, phase_value(phase), selected_stone.get(), last_bid_price, last_bid_multiplier,
                          day_assets_are_ready);
}

}  // namespace lm
