// Advertising: when an interstitial may interrupt the player, the rewarded-ad gate, and the actions that
// would trade a rewarded ad for a benefit.
#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "services/ad_platform.h"
#include "services/economy_service.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/sfx_service.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/monetization_config.h"
#include "systems/runtime/stone_generator.h"

namespace lm {

namespace {

// Timestamp used for an event that has not happened yet. It is taken from AdPlatform, so the marks
// kept here and the platform's rewarded-ad mark share one starting value.
constexpr int64_t LONG_AGO_MSEC = AdPlatform::LONG_AGO_MSEC;
constexpr const char* REWARDED_REFUSAL_TOAST = "PC版不提供广告入口";

// The %lld in the toast formats needs a long long, while int64_t may be a plain long on some
// platforms, so counts and sums are cast before they go through varargs.
long long as_ll(int64_t v) { return static_cast<long long>(v); }

// Times are tick-clock milliseconds (never below the long-ago mark) and limits at most a day.
bool elapsed_at_least(int64_t now, int64_t since, int64_t seconds) { return now - since >= seconds * 1000; }

// Counts as success only for an object whose "ok" is the boolean true. A missing key, {"ok": 1} or
// a non-object reads as failure. The is_boolean test comes before get<bool>(), which would throw
// on another type.
bool result_ok(const eng::Json& result) {
    if (!result.is_object()) return false;
    auto it = result.find("ok");
    return it != result.end() && it->is_boolean() && it->get<bool>();
}

// The size is cast to signed instead of the index to unsigned, so -1 stays negative and is refused
// rather than becoming a huge value. With three entries, 0 to 2 pass and 3 fails.
bool index_inside(int64_t index, size_t size) { return index >= 0 && index < static_cast<int64_t>(size); }

}  // namespace

// ---- Interstitials -------------------------------------------------------------------------------

bool GameService::_can_show_high_activity_interstitial() const {
    // The gates below must all pass, and then a single activity threshold is enough. Nothing is
    // changed here; the caller records the showing.
    if (!MonetizationConfig::interstitial_enabled(INTERSTITIAL_HIGH_ACTIVITY)) return false;
    if (_interstitial_shown_this_run) return false;
    // The comparison is inclusive: with a shield of 3, the first three run starts of the session
    // are blocked and the fourth is the first that can go on.
    if (session_run_starts <= MonetizationConfig::high_activity_new_player_run_shield()) return false;
    // This count also includes daily settlement interstitials, so they use up the same session
    // allowance and, through _last_interstitial_msec, restart the cooldown below.
    if (_session_interstitial_count >= MonetizationConfig::high_activity_session_limit()) return false;
    const int64_t now = eng::Clock::ticks_msec();
    if (!elapsed_at_least(now, _last_interstitial_msec, MonetizationConfig::high_activity_cooldown_seconds())) {
        return false;
    }
    const AdPlatform* platform = _ad_platform();
    // Without a platform the rewarded-ad wait is measured from the long-ago mark. That doesn't
    // lead to an ad, since maybe_show_high_activity_interstitial tests the platform again before
    // showing.
    const int64_t last_rewarded = platform ? platform->last_rewarded_ad_msec() : LONG_AGO_MSEC;
    if (!elapsed_at_least(now, last_rewarded, MonetizationConfig::high_activity_rewarded_ad_cooldown_seconds())) {
        return false;
    }
    if (!elapsed_at_least(now, _last_run_failed_msec, MonetizationConfig::high_activity_failure_grace_seconds())) {
        return false;
    }

    // The run's field takes precedence; the selected field is used only when the run's field
    // yields no id.
    std::string field_id = _field_id(state.field);
    if (field_id.empty()) field_id = _field_id(selected_field);
    // Uses find so that a field without an entry reads as 0 and the map is left alone; operator[]
    // would insert, and does not compile on a const map. With no field id at all, the per-field
    // counts are 0.
    auto count_of = [&field_id](const std::map<std::string, int64_t>& counts) -> int64_t {
        if (field_id.empty()) return 0;
        auto it = counts.find(field_id);
        return it == counts.end() ? 0 : it->second;
    };
    const int64_t same_field_clears = MonetizationConfig::high_activity_min_same_field_clears();
    // Any one threshold suffices. The last two share a limit but read different counters: clears
    // recorded for field_id, and the running streak, which is not looked up by field and so still
    // counts when field_id is empty.
    return _threshold_reached(session_completed_runs, MonetizationConfig::high_activity_min_completed_runs()) ||
           _threshold_reached(session_run_starts, MonetizationConfig::high_activity_min_session_starts()) ||
           _threshold_reached(count_of(field_run_starts), MonetizationConfig::high_activity_min_same_field_starts()) ||
           _threshold_reached(count_of(field_clear_counts), same_field_clears) ||
           _threshold_reached(consecutive_same_field_clears, same_field_clears);
}

bool GameService::maybe_show_high_activity_interstitial(const std::string& reason) {
    if (!_can_show_high_activity_interstitial()) return false;
    AdPlatform* platform = _ad_platform();
    if (!platform) return false;
    const eng::Json result = platform->show_interstitial_ad_by_name(
        MonetizationConfig::interstitial_placement_name(INTERSTITIAL_HIGH_ACTIVITY));
    // A failed showing leaves the flag, count and timestamp untouched, so it costs no allowance
    // and a later call may try again.
    if (!result_ok(result)) return false;
    _interstitial_shown_this_run = true;
    _session_interstitial_count += 1;
    // The clock is read again after the platform call, so the cooldown runs from its return and
    // not from the earlier eligibility check.
    _last_interstitial_msec = eng::Clock::ticks_msec();
    // The reason's text is not used; it only decides whether the toast appears.
    if (!reason.empty()) _toast("稍作休息，马上回来");
    return true;
}

// Has its own rules: it checks neither the session limit nor the cooldown, and it leaves
// _interstitial_shown_this_run alone, though it does feed the shared count and timestamp.
bool GameService::maybe_show_daily_settlement_interstitial(const std::string& reason) {
    (void)reason;
    if (!MonetizationConfig::interstitial_enabled(INTERSTITIAL_DAILY_SETTLEMENT)) return false;
    if (in_lobby || phase != Phase::BUY || state.is_finished) return false;
    if (tutorial_run_active || tutorial_result_active || state.tutorial_run) return false;
    // At most one successful showing for a given day, and none on day 1. After a showing on day 2
    // the marker is 2, so further calls that day stop here, while day 3 passes.
    if (state.day <= 1 || _daily_settlement_interstitial_day_shown == state.day) return false;
    AdPlatform* platform = _ad_platform();
    if (!platform) return false;
    const eng::Json result = platform->show_interstitial_ad_by_name(
        MonetizationConfig::interstitial_placement_name(INTERSTITIAL_DAILY_SETTLEMENT));
    if (!result_ok(result)) return false;
    _daily_settlement_interstitial_day_shown = state.day;
    _session_interstitial_count += 1;
    _last_interstitial_msec = eng::Clock::ticks_msec();
    return true;
}

// Clears the counters and marks held by the service. The rewarded-ad time belongs to the platform
// and is not reset, so that wait can still hold back an interstitial afterwards.
void GameService::reset_session_ad_tracking() {
    session_run_starts = 0;
    session_completed_runs = 0;
    field_run_starts.clear();
    field_clear_counts.clear();
    consecutive_same_field_clears = 0;
    _last_completed_field_id.clear();
    _interstitial_shown_this_run = false;
    _failure_recorded_this_run = false;
    _session_interstitial_count = 0;
    _last_interstitial_msec = LONG_AGO_MSEC;
    _last_run_failed_msec = LONG_AGO_MSEC;
    // Day 1 and below are refused before the marker matters, so -1 can't match a day that would
    // otherwise be shown.
    _daily_settlement_interstitial_day_shown = -1;
}

// Lifts only the wait between interstitials; the per-run flag, session limit, rewarded-ad wait and
// failure grace still apply.
void GameService::force_interstitial_cooldown_elapsed() { _last_interstitial_msec = LONG_AGO_MSEC; }

// ---- The rewarded-ad gate ------------------------------------------------------------------------

eng::Task<bool> GameService::_show_rewarded_ad(std::string placement_id) {
    // The desktop build offers no rewarded placement: nothing is requested and no use is counted.
    (void)placement_id;
    _toast(REWARDED_REFUSAL_TOAST);
    // With false from here, each ad_ coroutine below ends at its !granted test and does not reach
    // its grant.
    co_return false;
}

// ---- Rewarded actions ----------------------------------------------------------------------------
// Each coroutine holds the service's life token across the gate, so a grant never runs into a freed
// service.

eng::Task<bool> GameService::ad_buy_stone(int64_t index) {
    if (!index_inside(index, state.generated_stones.size())) co_return false;
    // The stone is materialized before the gate, so a stone that can't be produced ends the action
    // without any ad request or toast.
    if (!_materialize_market_stone_at(index)) co_return false;
    const std::weak_ptr<char> life = _life;
    const bool granted = co_await _show_rewarded_ad(AD_STONE_BUY);
    // This test has to come straight after the co_await. Both operands are locals in the coroutine
    // frame, so they can be read even if the service is gone; any member access must wait until it
    // passes.
    if (!granted || life.expired()) co_return false;
    co_return _grant_ad_stone(index);
}

eng::Task<bool> GameService::ad_buy_shop_item(int64_t index) {
    if (!index_inside(index, state.shop_items.size())) co_return false;
    const auto& bought = state.shop_purchased_indices;
    // Purchases are tracked by slot, not by item, so two slots holding the same item can each be
    // taken once. The reference to the list is used only before the suspension.
    if (std::find(bought.begin(), bought.end(), index) != bought.end()) {
        _toast("该道具已购买");
        co_return false;
    }
    const std::weak_ptr<char> life = _life;
    const bool granted = co_await _show_rewarded_ad(AD_SHOP_ITEM_BUY);
    if (!granted || life.expired()) co_return false;
    co_return _grant_ad_shop_item(index);
}

eng::Task<bool> GameService::ad_refresh_shop() {
    const std::weak_ptr<char> life = _life;
    const bool granted = co_await _show_rewarded_ad(AD_SHOP_REFRESH);
    if (!granted || life.expired()) co_return false;
    co_return _grant_ad_shop_refresh();
}

eng::Task<bool> GameService::ad_appraise_stone(int64_t index) {
    if (!index_inside(index, state.generated_stones.size())) co_return false;
    const std::weak_ptr<char> life = _life;
    const bool granted = co_await _show_rewarded_ad(AD_STONE_APPRAISAL_LEGACY);
    if (!granted || life.expired()) co_return false;
    co_return _grant_ad_appraisal(index);
}

eng::Task<bool> GameService::ad_call_collector() {
    const StoneData* stone = selected_stone.get();
    if (!stone || stone->sold || stone->processed) {
        _toast("没有能出价的原石");
        co_return false;
    }
    // A positive last_bid_price means an offer is already open. The grant repeats this test
    // without a toast, as a bid may arrive during the wait.
    if (last_bid_price > 0) {
        _toast("藏家已经在出价");
        co_return false;
    }
    const std::weak_ptr<char> life = _life;
    const bool granted = co_await _show_rewarded_ad(AD_CALL_COLLECTOR);
    if (!granted || life.expired()) co_return false;
    co_return _grant_ad_collector_call();
}

eng::Task<bool> GameService::ad_repair_selected_stone() {
    if (!selected_stone) co_return false;
    const std::weak_ptr<char> life = _life;
    const bool granted = co_await _show_rewarded_ad(AD_STONE_REPAIR);
    if (!granted || life.expired()) co_return false;
    co_return _grant_ad_stone_repair();
}

eng::Task<bool> GameService::ad_clearance_sale() {
    if (state.display_jewelry.empty()) {
        _toast("展柜没有可甩卖的首饰");
        co_return false;
    }
    const std::weak_ptr<char> life = _life;
    const bool granted = co_await _show_rewarded_ad(AD_CLEARANCE_SALE);
    if (!granted || life.expired()) co_return false;
    co_return _grant_ad_clearance_sale();
}

eng::Task<bool> GameService::ad_rent_rescue_and_pay_rent() {
    const EconomyService* economy = _economy();
    const int64_t rent = economy ? economy->rent_after_discount(&state) : 0;
    // Having exactly the rent counts as enough: with rent 500, cash of 500 is refused and 499 goes
    // on. Without an economy service the rent reads as 0, so non-negative cash is refused too.
    if (state.cash >= rent) {
        _toast("现金足够，不需要租金救急");
        co_return false;
    }
    const std::weak_ptr<char> life = _life;
    const bool granted = co_await _show_rewarded_ad(AD_RENT_RESCUE);
    if (!granted || life.expired()) co_return false;
    co_return _grant_ad_rent_rescue();
}

eng::Task<bool> GameService::ad_revive_and_pay_rent() { co_return co_await ad_rent_rescue_and_pay_rent(); }

// ---- Grants --------------------------------------------------------------------------------------
// The run may have moved on while the ad played, so each grant checks its target again.

bool GameService::_grant_ad_stone(int64_t index) {
    if (!index_inside(index, state.generated_stones.size())) return false;
    // The shared_ptr is copied before the erase, which destroys the list's own pointer and shifts
    // later stones down one index. The copy keeps the stone alive for owned_stones and
    // selected_stone.
    std::shared_ptr<StoneData> stone = state.generated_stones[static_cast<size_t>(index)];
    if (!stone) return false;
    state.generated_stones.erase(state.generated_stones.begin() + index);
    state.owned_stones.push_back(stone);
    stone->display_order = state.next_stone_display_order;
    state.next_stone_display_order += 1;
    selected_stone = stone;
    _toast(eng::Log::format("看广告白拿了 %s", stone->display_name.c_str()));
    if (SfxService* sfx = _sfx()) sfx->play_get_stone();
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return true;
}

bool GameService::_grant_ad_shop_item(int64_t index) {
    if (!index_inside(index, state.shop_items.size())) return false;
    auto& bought = state.shop_purchased_indices;
    if (std::find(bought.begin(), bought.end(), index) != bought.end()) return false;
    // Copied by value, so the name in the toast doesn't depend on what add_or_upgrade_item does to
    // the state. The item stays in shop_items and only its index is marked, which keeps the other
    // recorded indices valid.
    const RogueItemDef item = state.shop_items[static_cast<size_t>(index)];
    state.add_or_upgrade_item(item);
    bought.push_back(index);
    _toast(eng::Log::format("看广告白拿了 %s", item.display_name.c_str()));
    if (SfxService* sfx = _sfx()) sfx->play_get_stone();
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return true;
}

bool GameService::_grant_ad_shop_refresh() {
    // The offset shifts the day passed to the generator: with an offset of 1000, day 3 asks for
    // 1003. Repeating this on the same day with the same run, field and items passes identical
    // arguments. wrap_add avoids signed overflow, which is undefined.
    const int64_t seed_day = eng::wrap_add(state.day, MonetizationConfig::shop_refresh_seed_day_offset());
    state.shop_items = StoneGenerator::generate_shop_items(seed_day, state.run_seed, state.field, state.rogue_items);
    // The recorded indices refer to the replaced list; left in place, they would mark new items as
    // bought.
    state.shop_purchased_indices.clear();
    _toast("道具已刷新");
    if (SfxService* sfx = _sfx()) sfx->play_open_store();
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return true;
}

bool GameService::_grant_ad_appraisal(int64_t index) {
    if (!index_inside(index, state.generated_stones.size())) return false;
    StoneData* stone = state.generated_stones[static_cast<size_t>(index)].get();
    if (!stone) return false;
    stone->appraised = true;
    _toast("已看穿这块原石的真实估值");
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return true;
}

bool GameService::_grant_ad_collector_call() {
    const StoneData* stone = selected_stone.get();
    if (!stone || stone->sold || stone->processed || last_bid_price > 0) return false;
    _offer_max_collector_bid();
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return true;
}

bool GameService::_grant_ad_stone_repair() {
    StoneData* stone = selected_stone.get();
    if (!stone) return false;
    stone->repair_cracks();
    _toast("魔法胶水生效：这块原石的裂缝已修复");
    EventBus* bus = _bus();
    if (SfxService* sfx = _sfx()) sfx->play_set_stone();
    if (bus) bus->publish_stone_changed(stone);
    if (bus) bus->publish_run_changed();
    return true;
}

// Prices are summed before the display is cleared. Null entries add neither money nor count, but
// are removed with the rest.
bool GameService::_grant_ad_clearance_sale() {
    if (state.display_jewelry.empty()) return false;
    const double multiplier = MonetizationConfig::clearance_sell_multiplier();
    int64_t count = 0;
    int64_t sum = 0;
    for (const auto& piece : state.display_jewelry) {
        if (!piece) continue;
        const int64_t price = eng::round_half_away(static_cast<double>(piece->sell_price) * multiplier);
        // Each piece brings at least 1. With a multiplier of 0.5, pieces priced 15 and 0 give 7.5,
        // rounded to 8, and 0, raised to 1: a sum of 9 for 2 pieces.
        sum = eng::wrap_add(sum, std::max<int64_t>(1, price));
        count += 1;
    }
    state.display_jewelry.clear();
    state._reset_current_customer();
    if (EconomyService* economy = _economy()) economy->earn(&state, sum);
    state.cash_earned_today = eng::wrap_add(state.cash_earned_today, sum);
    _toast(eng::Log::format("大甩卖 %lld 件首饰，进账 %lld", as_ll(count), as_ll(sum)));
    if (SfxService* sfx = _sfx()) sfx->play_open_store();
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return true;
}

// Runs in three steps: cover the shortfall, add starting money for the next day, then pay. The
// result is that of pay_rent, so true means the payment itself succeeded.
bool GameService::_grant_ad_rent_rescue() {
    EconomyService* economy = _economy();
    if (!economy) return false;
    const int64_t rent = economy->rent_after_discount(&state);
    // The shortfall is worked out before the next-day money is added; the other way round, that
    // money would be absorbed into the rent. With rent 800 and cash 300, this earns 500.
    if (state.cash < rent) economy->earn(&state, rent - state.cash);
    // Skipped on the field's last day, when no next day follows. Otherwise an initial cash of 1000
    // and a ratio of 0.3 add 300 on top of the rent.
    if (state.day < FieldConfig::max_days(state.field)) {
        const double next_day = static_cast<double>(FieldConfig::initial_cash(state.field)) *
                                MonetizationConfig::rent_rescue_next_day_initial_cash_ratio();
        economy->earn(&state, eng::round_half_away(next_day));
    }
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return pay_rent();
}

}  // namespace lm
