// The end of each day and of a run: the item shop with its cash refresh, the rent, the settlement after
// the last rent, the forfeit, and the run records the advertising pacing counts.
#include <algorithm>

#include "data/build_switches.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "services/economy_service.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/leaderboard_submissions.h"
#include "services/save_store.h"
#include "services/sfx_service.h"
#include "systems/runtime/economy_config.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/item_config.h"
#include "systems/runtime/monetization_config.h"
#include "systems/runtime/stone_generator.h"

namespace lm {

namespace {

// int64_t is plain long on some platforms, while the %lld in the toast formats needs exactly long
// long.
long long as_ll(int64_t v) { return static_cast<long long>(v); }

}  // namespace

// ---- Item shop -----------------------------------------------------------------------------------

bool GameService::buy_shop_item(int64_t index) {
    if (!_run_accepts(Phase::ITEM_SHOP)) return false;
    // The range is tested while the index is still signed, so a negative one is refused before the
    // cast to size_t below.
    if (index < 0 || index >= static_cast<int64_t>(state.shop_items.size())) return false;
    const auto& bought = state.shop_purchased_indices;
    if (std::find(bought.begin(), bought.end(), index) != bought.end()) {
        _toast("该道具已购买");
        return false;
    }
    const RogueItemDef item = state.shop_items[static_cast<size_t>(index)];
    const RogueItemState* owned = state.find_item(item.item_id);
    // A purchase that could raise nothing is not charged for.
    if (owned && owned->level >= ItemConfig::item_max_level(item.item_id)) {
        _toast("已满级");
        return false;
    }
    // The price depends on the offer and on the copy already owned, so it is taken before
    // add_or_upgrade_item changes that copy.
    const int64_t cost = ItemConfig::purchase_price(&item, owned);
    EconomyService* economy = _economy();
    // Paying is the last step that can refuse. Every earlier refusal leaves the cash alone, and a
    // refused payment leaves the items and the bought list alone.
    if (!economy || !economy->spend(&state, cost)) {
        _toast("现金不够");
        return false;
    }
    state.add_or_upgrade_item(item);
    state.shop_purchased_indices.push_back(index);
    _toast(eng::Log::format("入手 %s", item.display_name.c_str()));
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return true;
}

// The price grows by one step with each refresh already made today: the first is free, the second
// costs one step, the third two. The multiplication saturates, so a huge count cannot overflow
// into a negative price.
int64_t GameService::shop_cash_refresh_cost() const {
    return eng::sat_mul(state.item_used_today(SHOP_CASH_REFRESH_USE_KEY), SHOP_CASH_REFRESH_COST_STEP);
}

bool GameService::cash_refresh_shop() {
    if (!_run_accepts(Phase::ITEM_SHOP)) return false;
    // The count is read before mark_item_used raises it, so the price and the seed of this refresh
    // both rest on the refreshes made earlier.
    const int64_t refreshes = state.item_used_today(SHOP_CASH_REFRESH_USE_KEY);
    const int64_t cost = shop_cash_refresh_cost();
    // A free refresh skips the payment and so works without an economy service.
    if (cost > 0) {
        EconomyService* economy = _economy();
        if (!economy || !economy->spend(&state, cost)) {
            _toast("现金不够刷新道具");
            return false;
        }
    }
    // Offset days of their own, so each refresh of a run replays identically and never repeats the day's roll.
    const int64_t seed_day = eng::wrap_add(
        state.day, eng::wrap_add(MonetizationConfig::shop_refresh_seed_day_offset(), eng::wrap_add(refreshes, 1)));
    state.shop_items = StoneGenerator::generate_shop_items(seed_day, state.run_seed, state.field, state.rogue_items);
    // Purchases are stored as positions in shop_items. Kept across a new roll, they would block
    // whatever offer now stands at the same position.
    state.shop_purchased_indices.clear();
    state.mark_item_used(SHOP_CASH_REFRESH_USE_KEY);
    _toast(eng::Log::format("花费 %lld 刷新道具", as_ll(cost)));
    if (SfxService* sfx = _sfx()) sfx->play_open_store();
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return true;
}

// Returns a position in shop_items, or -1 when nothing unbought is affordable. The loupe wins over
// earlier offers: with cash 100 and offers at 50 and 80, the second being the loupe, the result is
// 1. With cash 60 the loupe is too dear and the result is 0.
int64_t GameService::tutorial_recommended_shop_index() const {
    const auto& offers = state.shop_items;
    const auto& bought = state.shop_purchased_indices;
    int64_t first_affordable = -1;
    for (size_t i = 0; i < offers.size(); ++i) {
        const auto index = static_cast<int64_t>(i);
        if (std::find(bought.begin(), bought.end(), index) != bought.end()) continue;
        if (ItemConfig::purchase_price(&offers[i], state.find_item(offers[i].item_id)) > state.cash) continue;
        if (offers[i].item_id == "loupe") return index;
        if (first_affordable < 0) first_affordable = index;
    }
    return first_affordable;
}

// Tops the cash up to exactly the cheapest price, and only when no offer is affordable. With cash
// 30 and prices 80 and 50 it earns 20. One affordable offer ends the method without a change.
void GameService::ensure_tutorial_shop_cash() {
    if (state.shop_items.empty()) return;
    int64_t cheapest = INT64_MAX;
    for (const RogueItemDef& offer : state.shop_items) {
        const int64_t price = ItemConfig::purchase_price(&offer, state.find_item(offer.item_id));
        if (price <= state.cash) return;
        cheapest = std::min(cheapest, price);
    }
    if (EconomyService* economy = _economy()) economy->earn(&state, cheapest - state.cash);
}

// ---- Rent ----------------------------------------------------------------------------------------

bool GameService::pay_rent() {
    if (!_run_accepts(Phase::RENT)) return false;
    EconomyService* economy = _economy();
    const int64_t rent = economy ? economy->rent_after_discount(&state) : 0;
    if (!economy || !economy->spend(&state, rent)) {
        // The phase stays RENT and the run is not ended here, so the player can try again or
        // forfeit. A later forfeit does not count as a second failure.
        _record_run_failure();
        _toast("现金不够交租");
        return false;
    }
    _toast(eng::Log::format("缴租 %lld", as_ll(rent)));
    if (_is_permanent_mode_run()) {
        if (SaveStore* saves = _saves()) {
            // The rent is paid, so this day itself is passed as the highest day reached, whereas
            // an autosave passes the stored one. The leaderboard then gets the value read back
            // from the store.
            saves->record_permanent_progress(state.day, state.cash, state.day);
            if (LeaderboardSubmissions* board = _leaderboard()) board->submit_permanent_day(saves->permanent_highest_day());
        }
    }
    _finish_rent_phase();
    return true;
}

void GameService::_finish_rent_phase() {
    if (tutorial_run_active || state.tutorial_run) {
        _finish_tutorial_result_phase();
        return;
    }
    EventBus* bus = _bus();
    // With a limit of 7 days, paying on day 6 leads to the shop and paying on day 7 falls through
    // to the settlement. A permanent run has no last day and goes to the shop each time.
    if (_is_permanent_mode_run() || state.day < FieldConfig::max_days(state.field)) {
        _set_phase(Phase::ITEM_SHOP);
        if (bus) bus->publish_run_changed();
        return;
    }

    state.final_score = EconomyConfig::final_score(state.cash, state.field);
    state.reward_diamonds = 0;
    state.reward_diamonds_claimed = true;
    _credit_normal_clear_cash_to_permanent_gold();
    // From here on autosave_run refuses to write, so it cannot queue again the run save that is
    // deleted below.
    state.is_finished = true;
    _unlock_pc_run_result(true);
    _record_run_clear();
    _submit_score(state.final_score);
    if (SaveStore* saves = _saves()) {
        saves->record_field_clear_score(_field_id(state.field), state.final_score);
        // Runs after the clear score is recorded, so the unlock check can take this clear into
        // account.
        saves->sync_permanent_mode_unlock_from_normal_progress();
        saves->delete_run_save_for_state(state);
    }
    _set_phase(Phase::RESULT);
    if (bus) {
        bus->publish_run_finished(state.final_score);
        bus->publish_run_changed();
    }
}

// Returns the amount credited, or 0 when nothing is due. The stored reward doubles as the guard:
// cash of 1200 sets it to 1200, and a second call then returns 0. The run's cash is not reduced,
// so the result still shows it.
int64_t GameService::_credit_normal_clear_cash_to_permanent_gold() {
    if (!BuildSwitches::INFINITE_MODE_ENABLED || state.settlement_permanent_gold_reward > 0) return 0;
    if (tutorial_run_active || state.tutorial_run || _is_permanent_mode_run() || state.cash <= 0) return 0;
    if (EconomyService* economy = _economy()) economy->earn_permanent_gold(state.cash);
    state.settlement_permanent_gold_reward = state.cash;
    return state.cash;
}

// ---- Forfeit -------------------------------------------------------------------------------------

void GameService::forfeit_run() {
    // A settled or forfeited run stays as it ended: a second press must not halve the payout again.
    if (in_lobby || phase == Phase::RESULT || state.is_finished) return;
    EventBus* bus = _bus();
    if (tutorial_run_active || state.tutorial_run) {
        _abort_tutorial_run();
        in_lobby = true;
        selected_stone.reset();
        last_bid_price = 0;
        if (bus) bus->publish_run_changed();
        return;
    }

    int64_t stock = 0;
    for (const auto& piece : state.display_jewelry) {
        // Each piece is halved and rounded on its own, halves away from zero: prices 25 and 35
        // give 13 and 18, so 31 together. Empty slots are skipped.
        if (piece) stock = eng::sat_add(stock, eng::round_half_away(static_cast<double>(piece->sell_price) * 0.5));
    }
    // Cash of 101 becomes 51, and with stock of 31 the payout is 82. The final score below is
    // worked out from this reduced amount.
    state.cash = eng::sat_add(eng::round_half_away(static_cast<double>(state.cash) * 0.5), stock);
    state.display_jewelry.clear();
    // A forfeit is not a clear, so the flag stays false. The RESULT phase set below is what makes
    // a second call return early.
    state.is_finished = false;
    state.final_score = EconomyConfig::final_score(state.cash, state.field);
    state.reward_diamonds = 0;
    _unlock_pc_run_result(false);

    _record_run_failure();
    _submit_score(state.final_score);
    if (SaveStore* saves = _saves()) saves->delete_run_save_for_state(state);
    _set_phase(Phase::RESULT);
    if (bus) {
        bus->publish_run_finished(state.final_score);
        bus->publish_run_changed();
    }
}

void GameService::_submit_score(int64_t score) const {
    if (LeaderboardSubmissions* board = _leaderboard()) board->submit_score(_field_id(state.field), score);
}

// ---- Run records ---------------------------------------------------------------------------------

void GameService::_record_run_start(const eng::Json& field) {
    session_run_starts += 1;
    const std::string field_id = _field_id(field);
    if (!field_id.empty()) field_run_starts[field_id] += 1;
    _interstitial_shown_this_run = false;
    // Lets the new run count one failure of its own.
    _failure_recorded_this_run = false;
}

// Counts the clear and keeps the streak on one field: clearing A, A, B gives 1, 2, 1. A field
// without an id restarts the streak at 1 and adds to the session total only.
void GameService::_record_run_clear() {
    session_completed_runs += 1;
    const std::string field_id = _field_id(state.field);
    if (!field_id.empty()) field_clear_counts[field_id] += 1;
    if (!field_id.empty() && field_id == _last_completed_field_id) {
        consecutive_same_field_clears += 1;
    } else {
        consecutive_same_field_clears = 1;
    }
    // Stored only after the comparison above, which needs the field of the previous clear.
    _last_completed_field_id = field_id;
}

// Counts at most once per run, until _record_run_start clears the flag. The streak drops to 0, so
// the next clear gives 1 even on the same field.
void GameService::_record_run_failure() {
    if (_failure_recorded_this_run) return;
    _failure_recorded_this_run = true;
    _last_run_failed_msec = eng::Clock::ticks_msec();
    consecutive_same_field_clears = 0;
}

}  // namespace lm
