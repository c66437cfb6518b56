// Everything one run knows: day, field, cash, the day market, owned stones, the jewelry shelf, the
// current customer, owned shop items, today's use counters and the run seed. The run controller owns
// the one live state and changes it; the wallets change its cash; the save service turns it into the
// run snapshot and back; screens read it directly.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/jewelry_data.h"
#include "data/rogue_item_def.h"
#include "data/rogue_item_state.h"
#include "data/stone_data.h"
#include "engine/core/json_reader.h"

namespace lm {

class RunState {
public:
    using StoneList = std::vector<std::shared_ptr<StoneData>>;
    using JewelryList = std::vector<std::shared_ptr<JewelryData>>;
    using CountMap = std::map<std::string, int64_t>;

    // The most money a run can hold, and the most any price in it can be: far above what play reaches
    // (a whole run earns millions at most), and small enough that a sum of a million such amounts
    // stays inside int64. A run save holding more is refused as edited or damaged.
    static constexpr int64_t MAX_MONEY = 1000000000000;  // 10^12

    // A day-1 record on no field with the configured starting cash, rent and seed.
    RunState();
    // A state owns its stones and pieces; it is never copied, so no list is shared with another run.
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;
    RunState(RunState&&) = default;
    RunState& operator=(RunState&&) = default;

    // ---- Run ---------------------------------------------------------------------------------------
    int64_t day = 1;
    eng::Json field = eng::Json::object();  // deep copy of the field given to reset
    int64_t cash = 0;
    int64_t rent_due = 0;  // before the rent coupon
    int64_t final_score = 0;
    bool is_finished = false;

    // ---- Stones and jewelry ------------------------------------------------------------------------
    StoneList generated_stones;  // the day market: base slots, then high-price extras
    StoneList owned_stones;      // in buying order
    JewelryList pending_jewelry;  // filled only by a loaded snapshot; moved to the shelf
    JewelryList display_jewelry;

    // ---- Customers ---------------------------------------------------------------------------------
    int64_t customer_visits_remaining = 0;
    int64_t customer_visits_today = 0;
    int64_t current_customer_jewelry_index = -1;
    int64_t current_customer_offer = 0;  // 0: no offer
    bool current_customer_countered = false;
    double current_customer_offer_multiplier = 1.0;
    std::string current_customer_character_id;

    // ---- Items and counters ------------------------------------------------------------------------
    std::vector<RogueItemState> rogue_items;  // in the order first gained
    std::vector<RogueItemDef> shop_items;     // today's offer
    std::vector<int64_t> shop_purchased_indices;
    CountMap item_daily_uses;  // item ids and counter keys ("collector_card", "resin", "shop_cash_refresh")
    CountMap ad_daily_uses;    // by rewarded placement id
    CountMap ad_run_uses;
    std::vector<int64_t> collector_entry_offer_stone_seeds;
    int64_t pending_next_day_cash_bonus = 0;  // set only by a loaded snapshot

    // ---- Seeds, rewards and today's totals ---------------------------------------------------------
    int64_t run_seed = 0;
    bool tutorial_run = false;
    int64_t reward_diamonds = 0;
    bool reward_diamonds_claimed = false;
    int64_t settlement_permanent_gold_reward = 0;  // not saved
    int64_t cash_earned_today = 0;
    // What cash_earned_today had reached when the previous day ended (0 on a run's first day).
    int64_t cash_earned_yesterday = 0;
    int64_t jewelry_produced_today = 0;
    int64_t next_stone_display_order = 1;

    // ---- Lifecycle ---------------------------------------------------------------------------------
    // Starts over for a new run. A seed below 0 means the configured default run seed.
    void reset(int64_t new_seed = -1, const eng::Json& new_field = eng::Json::object());
    // Begins the day held in `day` (the caller sets it first): rent, pending bonus, shelf, carried-over
    // stones, customer visits and the daily counters. The market and the shop are left to the caller.
    void start_new_day();
    // On the field's last day settles the score, else moves on a day.
    void advance_day_or_finish();
    // The day ends: its earnings become yesterday's (never below 0). Called before the day moves on.
    void close_day_earnings();

    // ---- Items -------------------------------------------------------------------------------------
    RogueItemState* find_item(const std::string& item_id);
    const RogueItemState* find_item(const std::string& item_id) const;
    void add_or_upgrade_item(const RogueItemDef& item_def);
    int64_t item_level(const std::string& item_id) const;  // 0 when not owned

    // ---- Counters ----------------------------------------------------------------------------------
    int64_t item_used_today(const std::string& item_id) const;
    void mark_item_used(const std::string& item_id);
    int64_t rewarded_ad_used_today(const std::string& placement_id) const;
    int64_t rewarded_ad_used_this_run(const std::string& placement_id) const;
    void mark_rewarded_ad_used(const std::string& placement_id);
    // Stones count as one by seed. An absent stone was never offered.
    bool collector_entry_offer_seen(const StoneData* stone) const;
    void mark_collector_entry_offer_seen(const StoneData* stone);

    void _reset_current_customer();
    void _apply_base_item_levels();
};

}  // namespace lm
