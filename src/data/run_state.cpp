/*
 * Holds the state of one run and moves it from day to day. reset installs the field and clears the
 * previous run; after that, advance_day_or_finish either ends the run or closes the day's
 * earnings, raises the day and calls start_new_day, in that order. start_new_day takes the day's
 * rent and customer visits from the configuration and clears the daily counters. Item levels and
 * use counts are looked up by id, and an id that is not found counts as 0.
 */
#include "data/run_state.h"

#include <algorithm>

#include "engine/core/numbers.h"
#include "systems/runtime/economy_config.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/item_config.h"

namespace lm {

namespace {

// Uses find rather than operator[], so asking about an unknown key does not add it.
int64_t count_of(const RunState::CountMap& counts, const std::string& key) {
    auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
}

}  // namespace

RunState::RunState()
    : cash(FieldConfig::initial_cash(eng::Json::object())),
      rent_due(FieldConfig::rent_for_day(eng::Json::object(), 1)),
      run_seed(EconomyConfig::default_run_seed()) {}

void RunState::reset(int64_t new_seed, const eng::Json& new_field) {
    day = 1;
    // The field has to be set first: the cash, the rent and the base item levels below are all
    // read from it.
    field = new_field.is_object() ? new_field : eng::Json::object();
    cash = FieldConfig::initial_cash(field);
    rent_due = FieldConfig::rent_for_day(field, 1);
    final_score = 0;
    is_finished = false;

    generated_stones.clear();
    owned_stones.clear();
    pending_jewelry.clear();
    display_jewelry.clear();
    customer_visits_remaining = 0;
    customer_visits_today = 0;
    _reset_current_customer();

    rogue_items.clear();
    // Appends without looking for duplicates, so the list must already be empty.
    _apply_base_item_levels();

    shop_items.clear();
    shop_purchased_indices.clear();
    item_daily_uses.clear();
    ad_daily_uses.clear();
    ad_run_uses.clear();
    collector_entry_offer_stone_seeds.clear();
    pending_next_day_cash_bonus = 0;

    // Zero is a valid seed; only a negative one selects the default.
    run_seed = new_seed >= 0 ? new_seed : EconomyConfig::default_run_seed();

    tutorial_run = false;
    reward_diamonds = 0;
    reward_diamonds_claimed = false;
    settlement_permanent_gold_reward = 0;
    cash_earned_today = 0;
    cash_earned_yesterday = 0;
    jewelry_produced_today = 0;
    next_stone_display_order = 1;
}

void RunState::_apply_base_item_levels() {
    const auto levels = FieldConfig::base_item_levels(field);
    if (levels.empty()) return;
    // Configuration order, so a fresh run's items stand the same way on every field.
    for (const RogueItemDef& def : ItemConfig::rogue_item_defs()) {
        int64_t level = 0;
        // The first entry for an id wins. An id without an item definition is ignored, and a level
        // of 0 or less gives no item.
        for (const auto& [id, value] : levels) {
            if (id == def.item_id) {
                level = value;
                break;
            }
        }
        if (level > 0) rogue_items.push_back(RogueItemState::from_def_with_level(def, level));
    }
}

void RunState::start_new_day() {
    // Uses the current day, so `day` must already be raised when this is called.
    rent_due = FieldConfig::rent_for_day(field, day);
    if (pending_next_day_cash_bonus > 0) {
        // The bonus is zeroed once added, so it is paid a single time. The saturating add stops at
        // the integer limit instead of overflowing.
        cash = eng::sat_add(cash, pending_next_day_cash_bonus);
        pending_next_day_cash_bonus = 0;
    }
    for (auto& piece : pending_jewelry) display_jewelry.push_back(std::move(piece));
    // The loop leaves moved-from pieces behind; clearing removes them so they are not displayed
    // again the next day.
    pending_jewelry.clear();
    std::erase_if(owned_stones, [](const std::shared_ptr<StoneData>& s) { return !s || s->processed || s->sold; });

    customer_visits_remaining = EconomyConfig::customer_base_visits_for_day(day, run_seed) +
                                ItemConfig::old_customer_extra_visits(item_level("old_customer"));
    // Keeps the day's full number while customer_visits_remaining can count down. A base of 5 with
    // 2 extra visits starts both at 7.
    customer_visits_today = customer_visits_remaining;
    _reset_current_customer();

    item_daily_uses.clear();
    ad_daily_uses.clear();
    cash_earned_today = 0;
    jewelry_produced_today = 0;
    collector_entry_offer_stone_seeds.clear();
    shop_purchased_indices.clear();
}

// A day without a gain is recorded as 0: earnings of -30 give 0, and 120 stays 120.
void RunState::close_day_earnings() { cash_earned_yesterday = cash_earned_today > 0 ? cash_earned_today : 0; }

void RunState::advance_day_or_finish() {
    // With a limit of 7 days, advancing from day 6 starts day 7, and advancing from day 7 finishes
    // the run with `day` still 7.
    if (day >= FieldConfig::max_days(field)) {
        final_score = EconomyConfig::final_score(cash, field);
        is_finished = true;
        return;
    }
    // Must run before start_new_day, which sets cash_earned_today to 0.
    close_day_earnings();
    ++day;
    start_new_day();
}

void RunState::_reset_current_customer() {
    // No piece has index -1, so it marks that no customer is asking for one.
    current_customer_jewelry_index = -1;
    current_customer_offer = 0;
    current_customer_countered = false;
    current_customer_offer_multiplier = 1.0;
    current_customer_character_id.clear();
}

RogueItemState* RunState::find_item(const std::string& item_id) {
    for (RogueItemState& item : rogue_items) {
        // The pointer leads into rogue_items, so adding or removing items can invalidate it.
        if (item.item_id == item_id) return &item;
    }
    return nullptr;
}

const RogueItemState* RunState::find_item(const std::string& item_id) const {
    return const_cast<RunState*>(this)->find_item(item_id);
}

void RunState::add_or_upgrade_item(const RogueItemDef& item_def) {
    if (RogueItemState* owned = find_item(item_def.item_id)) {
        // An item already at its maximum stays as it is, and no second entry is added.
        owned->upgrade();
        return;
    }
    rogue_items.push_back(RogueItemState::from_def(item_def));
}

int64_t RunState::item_level(const std::string& item_id) const {
    const RogueItemState* owned = find_item(item_id);
    return owned ? owned->level : 0;
}

int64_t RunState::item_used_today(const std::string& item_id) const { return count_of(item_daily_uses, item_id); }

void RunState::mark_item_used(const std::string& item_id) {
    int64_t& uses = item_daily_uses[item_id];
    uses = eng::sat_add(uses, 1);
}

int64_t RunState::rewarded_ad_used_today(const std::string& placement_id) const {
    return count_of(ad_daily_uses, placement_id);
}

int64_t RunState::rewarded_ad_used_this_run(const std::string& placement_id) const {
    return count_of(ad_run_uses, placement_id);
}

void RunState::mark_rewarded_ad_used(const std::string& placement_id) {
    // Both counts rise together, but start_new_day clears only the daily one; the run count lasts
    // until reset.
    for (CountMap* uses : {&ad_daily_uses, &ad_run_uses}) {
        int64_t& count = (*uses)[placement_id];
        count = eng::sat_add(count, 1);
    }
}

bool RunState::collector_entry_offer_seen(const StoneData* stone) const {
    if (!stone) return false;
    // Stones are matched by seed, not by object, so two stones with the same seed count as one.
    return std::find(collector_entry_offer_stone_seeds.begin(), collector_entry_offer_stone_seeds.end(),
                     stone->seed) != collector_entry_offer_stone_seeds.end();
}

void RunState::mark_collector_entry_offer_seen(const StoneData* stone) {
    if (!stone || collector_entry_offer_seen(stone)) return;
    collector_entry_offer_stone_seeds.push_back(stone->seed);
}

}  // namespace lm
