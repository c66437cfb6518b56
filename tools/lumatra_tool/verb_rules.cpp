// `lumatra-tool rules`: prints the effective rule tables (economy, fields, items, advertising,
// permanent mode, affinity meta) as one JSON object, after defaults, clamps and fallbacks.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/json_reader.h"
#include "systems/runtime/economy_config.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/item_config.h"
#include "systems/runtime/monetization_config.h"
#include "systems/runtime/pc_meta_config.h"
#include "systems/runtime/permanent_mode_config.h"
#include "tool_verbs.h"

namespace {

using eng::Json;
using lm::EconomyConfig;
using lm::FieldConfig;
using lm::ItemConfig;
using lm::MonetizationConfig;
using lm::PcMetaConfig;
using lm::PermanentModeConfig;

// Placements the game asks for, listed even when the file does not mention them.
const std::vector<std::string> KNOWN_REWARDED = {"entry_fee_waiver", "shop_item_buy", "shop_refresh",
                                                 "call_collector",   "stone_repair",  "clearance_sale",
                                                 "rent_rescue",      "stone_buy",     "stone_appraisal",
                                                 "daily_login_repair"};
// The order of the names here has no effect on the output, since merged_ids sorts them together
// with the configured ones and drops repeats.
const std::vector<std::string> KNOWN_INTERSTITIAL = {"high_activity", "daily_settlement"};

// Builds the economy section from accessor results alone. Nothing is computed here, so a
// surprising number has to be traced into EconomyConfig.
Json economy_table() {
    Json out = Json::object();
    // A brace list becomes a JSON object only while each of its elements is a pair that starts
    // with a string. One entry of another shape would turn the whole section into an array.
    out["run"] = {{"max_days", EconomyConfig::max_days()},
                  {"initial_cash", EconomyConfig::initial_cash()},
                  {"default_seed", EconomyConfig::default_run_seed()}};
    out["rent"] = {{"by_day", EconomyConfig::rent_by_day()},
                   {"minimum_due", EconomyConfig::minimum_rent_due()},
                   {"invoice_split", EconomyConfig::rent_invoice_split()}};
    out["stones"] = {{"daily_min_count", EconomyConfig::daily_stone_min_count()},
                     {"daily_max_count", EconomyConfig::daily_stone_max_count()},
                     {"crack_max_count", EconomyConfig::crack_max_count()}};
    // The double braces matter for a section with a single entry. With one pair of braces this
    // would become the two-element array of the name and the count, not an object.
    out["shop"] = {{"daily_item_count", EconomyConfig::daily_shop_item_count()}};
    out["customer"] = {{"base_visits", EconomyConfig::customer_base_visits()},
                       {"base_visits_min", EconomyConfig::customer_base_visits_min()},
                       {"base_visits_max", EconomyConfig::customer_base_visits_max()},
                       {"auto_sell_base_slots", EconomyConfig::customer_auto_sell_base_slots()},
                       {"offer_min_multiplier", EconomyConfig::customer_offer_min_multiplier()},
                       {"offer_max_multiplier", EconomyConfig::customer_offer_max_multiplier()}};
    // Some keys differ from their accessors: the two natural_bid_min_purchase_multiplier_early and
    // _late entries come from collector_natural_bid_threshold_early and _late. Searching the code
    // for a printed key therefore does not always lead to its source.
    out["collector"] = {
        {"bid_chance", EconomyConfig::collector_bid_chance()},
        {"bid_min_multiplier", EconomyConfig::collector_bid_min_multiplier()},
        {"bid_max_multiplier", EconomyConfig::collector_bid_max_multiplier()},
        {"bid_checkpoints", EconomyConfig::collector_bid_checkpoints()},
        {"deception_quality_baseline", EconomyConfig::collector_deception_quality_baseline()},
        {"deception_quality_full", EconomyConfig::collector_deception_quality_full()},
        {"window_premium_enabled", EconomyConfig::collector_window_premium_enabled()},
        {"window_premium_min_open_ratio", EconomyConfig::collector_window_premium_min_open_ratio()},
        {"window_premium_peak_start_ratio", EconomyConfig::collector_window_premium_peak_start_ratio()},
        {"window_premium_peak_end_ratio", EconomyConfig::collector_window_premium_peak_end_ratio()},
        {"window_premium_max_open_ratio", EconomyConfig::collector_window_premium_max_open_ratio()},
        {"natural_bid_min_purchase_multiplier", EconomyConfig::collector_natural_bid_min_purchase_multiplier()},
        {"natural_bid_min_purchase_multiplier_early", EconomyConfig::collector_natural_bid_threshold_early()},
        {"natural_bid_min_purchase_multiplier_late", EconomyConfig::collector_natural_bid_threshold_late()},
        {"high_value_bid_chance_bonus_cap", EconomyConfig::collector_high_value_bid_chance_bonus_cap()},
        {"stone_lover_open_ratio_min", EconomyConfig::stone_lover_open_ratio_min()},
        {"stone_lover_value_ratio_max", EconomyConfig::stone_lover_value_ratio_max()},
        {"lucky_buyer_chance", EconomyConfig::collector_lucky_buyer_chance()},
        {"lucky_buyer_multiplier", EconomyConfig::collector_lucky_buyer_multiplier()},
        {"chosen_one_multiplier", EconomyConfig::collector_chosen_one_multiplier()}};
    out["diamonds"] = {{"initial_balance", EconomyConfig::initial_diamonds()}};
    out["score"] = {{"use_field_multiplier", EconomyConfig::score_uses_field_multiplier()}};
    // The first entry is a day offset, not a limit. The monetization section prints a value under
    // the same key, read from MonetizationConfig, so the two can be compared in the output.
    out["ad_limits"] = {{"shop_refresh_seed_day_offset", EconomyConfig::shop_refresh_seed_day_offset()},
                        {"daily_item_buy", EconomyConfig::daily_item_buy_ad_limit()},
                        {"daily_refresh", EconomyConfig::daily_refresh_ad_limit()},
                        {"daily_appraisal", EconomyConfig::daily_appraisal_ad_limit()},
                        {"daily_repair", EconomyConfig::daily_repair_ad_limit()},
                        {"revive_per_run", EconomyConfig::revive_ad_limit_per_run()}};
    return out;
}

// Resolves one field record through the FieldConfig accessors. fields_table puts the result next
// to the record itself.
Json field_effective(const Json& field) {
    // Starting from an explicit object makes a field without base item levels print as {} and not
    // as null. The loop turns the id and level pairs into keys and values.
    Json levels = Json::object();
    for (const auto& [id, level] : FieldConfig::base_item_levels(field)) levels[id] = level;
    return {{"max_days", FieldConfig::max_days(field)},
            {"initial_cash", FieldConfig::initial_cash(field)},
            {"rent_by_day", FieldConfig::rent_by_day(field)},
            {"daily_stone_min_count", FieldConfig::daily_stone_min_count(field)},
            {"daily_stone_max_count", FieldConfig::daily_stone_max_count(field)},
            {"daily_shop_item_count", FieldConfig::daily_shop_item_count(field)},
            {"rank_board_id", FieldConfig::rank_board_id(field)},
            {"base_item_levels", std::move(levels)},
            {"reward_min", FieldConfig::reward_min(field)},
            {"reward_max", FieldConfig::reward_max(field)},
            {"reward_label", FieldConfig::reward_label(field)},
            {"reward_score_floor", FieldConfig::reward_score_floor(field)},
            {"reward_score_ceiling", FieldConfig::reward_score_ceiling(field)}};
}

// Lists each field twice, as the stored record and as the values the accessors return for it. A
// setting that is filled in or limited on the way shows up as a difference between "record" and
// "effective".
Json fields_table() {
    Json list = Json::array();
    // The loop only borrows the record, and the list gets its own copy, so the configuration is
    // not changed by what is done with the output.
    for (const Json& f : FieldConfig::fields()) list.push_back({{"record", f}, {"effective", field_effective(f)}});
    return {{"default_selected_index", FieldConfig::default_selected_index()},
            {"daily_claim_diamonds", FieldConfig::daily_claim_diamonds()},
            {"daily_login_base_reward", FieldConfig::daily_login_base_reward()},
            {"daily_login_step_reward", FieldConfig::daily_login_step_reward()},
            {"daily_login_max_reward", FieldConfig::daily_login_max_reward()},
            {"daily_login_grid_days", FieldConfig::daily_login_grid_days()},
            {"best_score_placeholder", FieldConfig::best_score_placeholder()},
            {"fields", std::move(list)}};
}

// Calls fn for level 1 up to the item's own maximum and collects the results in order, so the
// value for a level sits at index level - 1. With a maximum of 3 the array is fn(1), fn(2), fn(3),
// and level 2 is found at index 1. fn can be a plain ItemConfig function or a lambda, as long as
// it accepts the level as its one argument.
template <typename Fn>
Json by_level(const std::string& item_id, Fn fn) {
    Json out = Json::array();
    // The maximum is looked up per item, so arrays of different items can differ in length. A
    // maximum below 1 gives an empty array, since the loop then never runs.
    const int64_t cap = ItemConfig::item_max_level(item_id);
    for (int64_t level = 1; level <= cap; ++level) out.push_back(fn(level));
    return out;
}

// Builds two views of the items: "items" follows the definitions in ItemConfig, while "effects" is
// written out by hand per item id. A new definition therefore appears in the first by itself but
// needs an entry of its own in the second.
Json items_table() {
    Json items = Json::array();
    for (const auto& def : ItemConfig::rogue_item_defs()) {
        // Capturing def by reference is fine because by_level calls the lambda before it returns
        // and keeps no copy of it.
        Json prices = by_level(def.item_id, [&](int64_t level) { return ItemConfig::price_for_level(def.base_price, level); });
        // duplicate_refund is worked out from base_price, while purchase_price receives the whole
        // definition. The two need not be based on the same amount, so one cannot be derived from
        // the other here.
        items.push_back({{"id", def.item_id},
                         {"display_name", def.display_name},
                         {"description", def.description},
                         {"base_price", def.base_price},
                         {"max_level", ItemConfig::item_max_level(def.item_id)},
                         {"min_field_index", ItemConfig::item_min_field_index(def.item_id)},
                         {"purchase_price", ItemConfig::purchase_price(&def)},
                         {"duplicate_refund", ItemConfig::duplicate_refund_amount(def.base_price)},
                         {"level_prices", std::move(prices)}});
    }
    // The id given to by_level only sets how many levels are listed. The function beside it
    // supplies the values, so id and function have to belong to the same item or the array gets
    // the wrong length.
    Json effects = Json::object();
    effects["loupe"] = {{"range_error_by_level", by_level("loupe", ItemConfig::loupe_range_error)}};
    // daily_uses is asked for level 1 only and printed as a single number, so a change at higher
    // levels would not be visible here.
    effects["resin"] = {{"crack_penalty_recovery", ItemConfig::resin_recovery()},
                        {"daily_uses", ItemConfig::resin_daily_uses(1)}};
    effects["master_craft"] = {
        {"workmanship_multiplier_by_level", by_level("master_craft", ItemConfig::master_craft_multiplier)}};
    // Three of these entries are arrays over the levels. lucky_offer_multiplier takes no level and
    // is one number that goes with the chance in lucky_chance_by_level.
    effects["old_customer"] = {
        {"extra_visits_by_level", by_level("old_customer", ItemConfig::old_customer_extra_visits)},
        {"offer_max_bonus_by_level", by_level("old_customer", ItemConfig::old_customer_offer_max_bonus)},
        {"lucky_chance_by_level", by_level("old_customer", ItemConfig::old_customer_lucky_chance)},
        {"lucky_offer_multiplier", ItemConfig::old_customer_lucky_offer_multiplier()}};
    // The id is needed as the key and again in each by_level call below, so one constant keeps
    // them from drifting apart.
    const std::string supplier = "supplier_contract";
    effects[supplier] = {
        {"high_tier_weight_multiplier_by_level", by_level(supplier, ItemConfig::supplier_high_tier_multiplier)},
        {"low_tier_weight_multiplier_by_level", by_level(supplier, ItemConfig::supplier_low_tier_multiplier)},
        {"seed_water_presence_bonus_by_level", by_level(supplier, ItemConfig::supplier_seed_water_bonus)},
        {"color_band_presence_bonus_by_level", by_level(supplier, ItemConfig::supplier_color_band_bonus)},
        {"crack_presence_discount_by_level", by_level(supplier, ItemConfig::supplier_crack_discount)},
        {"featured_channel_discount_by_level", by_level(supplier, ItemConfig::supplier_featured_channel_discount)}};
    // daily_free_calls is the value for level 1, like daily_uses of resin, while the entries
    // around it cover each level of the card.
    effects["collector_card"] = {
        {"chance_bonus_by_level", by_level("collector_card", ItemConfig::collector_chance_bonus)},
        {"daily_free_calls", ItemConfig::collector_daily_free_calls(1)},
        {"bid_min_bonus_by_level", by_level("collector_card", ItemConfig::collector_bid_min_bonus)},
        {"bid_max_bonus_by_level", by_level("collector_card", ItemConfig::collector_bid_max_bonus)},
        {"yield_multiplier_by_level", by_level("collector_card", ItemConfig::collector_yield_multiplier)}};
    effects["bargain"] = {{"discount_by_level", by_level("bargain", ItemConfig::bargain_discount)}};
    effects["rent_coupon"] = {{"discount_by_level", by_level("rent_coupon", ItemConfig::rent_coupon_discount)}};
    // The item list and the effects are moved into the result to avoid copying the trees, so
    // neither may be used after this statement.
    return {{"max_level", ItemConfig::max_level()},
            {"use_level_price", ItemConfig::use_level_price()},
            {"price_growth_per_level", ItemConfig::price_growth_per_level()},
            {"high_tier_threshold", ItemConfig::high_tier_threshold()},
            {"high_tier_growth_per_level", ItemConfig::high_tier_growth_per_level()},
            {"items", std::move(items)},
            {"effects", std::move(effects)}};
}

// Joins two id lists into one sorted list without repeats. The first is taken by value, so passing
// KNOWN_REWARDED or KNOWN_INTERSTITIAL leaves the constant untouched. For example, high_activity
// and daily_settlement joined with a configured high_activity give daily_settlement,
// high_activity.
std::vector<std::string> merged_ids(std::vector<std::string> known, const std::vector<std::string>& configured) {
    known.insert(known.end(), configured.begin(), configured.end());
    // unique drops only neighbouring equals, so the sort has to come first.
    std::sort(known.begin(), known.end());
    // unique moves the kept ids to the front and returns where they end. The erase is what
    // actually shortens the vector.
    known.erase(std::unique(known.begin(), known.end()), known.end());
    return known;
}

// Prints the placements by id and the settings that belong to no single id in two further groups,
// high_activity and rewards.
Json monetization_table() {
    Json rewarded = Json::object();
    // The merged list includes ids the configuration does not mention, so for those the output
    // shows what the accessors answer for an unlisted placement. An id that is only configured is
    // listed as well, which makes a misspelled one easy to spot beside the known name.
    for (const auto& id : merged_ids(KNOWN_REWARDED, MonetizationConfig::rewarded_ids())) {
        rewarded[id] = {{"enabled", MonetizationConfig::rewarded_enabled(id)},
                        {"placement", MonetizationConfig::rewarded_placement_name(id)},
                        {"daily_limit", MonetizationConfig::rewarded_daily_limit(id)},
                        {"run_limit", MonetizationConfig::rewarded_run_limit(id)},
                        {"reward_type", MonetizationConfig::reward_type(id)}};
    }
    Json interstitial = Json::object();
    // Interstitial entries carry no limits of their own. The session limit and cooldowns for
    // high_activity are in the separate group below.
    for (const auto& id : merged_ids(KNOWN_INTERSTITIAL, MonetizationConfig::interstitial_ids())) {
        interstitial[id] = {{"enabled", MonetizationConfig::interstitial_enabled(id)},
                            {"placement", MonetizationConfig::interstitial_placement_name(id)}};
    }
    // These accessors take no id: the conditions apply to the high_activity placement alone, and
    // daily_settlement has no counterpart in this table.
    Json pacing = {
        {"new_player_run_shield", MonetizationConfig::high_activity_new_player_run_shield()},
        {"min_completed_runs", MonetizationConfig::high_activity_min_completed_runs()},
        {"min_session_starts", MonetizationConfig::high_activity_min_session_starts()},
        {"min_same_field_starts", MonetizationConfig::high_activity_min_same_field_starts()},
        {"min_same_field_clears", MonetizationConfig::high_activity_min_same_field_clears()},
        {"session_limit", MonetizationConfig::high_activity_session_limit()},
        {"cooldown_seconds", MonetizationConfig::high_activity_cooldown_seconds()},
        {"rewarded_ad_cooldown_seconds", MonetizationConfig::high_activity_rewarded_ad_cooldown_seconds()},
        {"failure_grace_seconds", MonetizationConfig::high_activity_failure_grace_seconds()}};
    // Shares the shop_refresh_seed_day_offset key with ad_limits in the economy section, but the
    // value here comes from MonetizationConfig.
    Json rewards = {
        {"shop_refresh_seed_day_offset", MonetizationConfig::shop_refresh_seed_day_offset()},
        {"repair_crack_penalty_recovery", MonetizationConfig::repair_crack_penalty_recovery()},
        {"clearance_sell_multiplier", MonetizationConfig::clearance_sell_multiplier()},
        {"rent_rescue_next_day_initial_cash_ratio", MonetizationConfig::rent_rescue_next_day_initial_cash_ratio()}};
    return {{"rewarded", std::move(rewarded)},
            {"interstitial", std::move(interstitial)},
            {"high_activity", std::move(pacing)},
            {"rewards", std::move(rewards)}};
}

// Combines the constants of permanent mode with samples of its formulas. The functions take a
// number and have no list to walk, so each is called over a fixed range. The ranges start at 0 or
// 1 depending on the function, which decides how an array index maps to an argument.
Json permanent_table() {
    Json bands = Json::array();
    // Starts at 0, so the index equals the band, and the ten entries cover bands 0 to 9.
    for (int64_t b = 0; b < 10; ++b) bands.push_back(PermanentModeConfig::rent_band_multiplier(b));
    Json diamonds = Json::array();
    // Starts at 1, so index 0 holds the reward for argument 1 and the last of the eight entries,
    // index 7, the one for 8.
    for (int64_t m = 1; m <= 8; ++m) diamonds.push_back(PermanentModeConfig::diamond_reward(m));
    Json gold = Json::array();
    // Also starts at 1: the gold for a streak of 3 is at index 2, and the array ends with a streak
    // of 7.
    for (int64_t s = 1; s <= 7; ++s) gold.push_back(PermanentModeConfig::sign_gold(s));
    Json effect = Json::array();
    // Level 0 is included here, unlike in by_level, so the index equals the level and there are
    // eleven entries for 0 to 10.
    for (int64_t level = 0; level <= 10; ++level) {
        effect.push_back(PermanentModeConfig::infinite_item_effect_multiplier(level));
    }
    Json names = Json::object();
    // Keyed by id, not listed, so a display name can be looked up directly from the id used
    // elsewhere in the output.
    for (const auto& id : PermanentModeConfig::INFINITE_ITEM_IDS) {
        names[id] = PermanentModeConfig::infinite_item_display_name(id);
    }
    // The "field" entry is the record as permanent_field returns it. It does not go through
    // field_effective, so it has no record and effective pair like the entries in the fields
    // section.
    return {{"mode_id", PermanentModeConfig::MODE_ID},
            {"field_id", PermanentModeConfig::FIELD_ID},
            {"rank_board_id", PermanentModeConfig::RANK_BOARD_ID},
            {"unlock_field_id", PermanentModeConfig::UNLOCK_FIELD_ID},
            {"unlock_copy", PermanentModeConfig::UNLOCK_COPY},
            {"diamond_to_gold_rate", PermanentModeConfig::DIAMOND_TO_GOLD_RATE},
            {"initial_permanent_gold", PermanentModeConfig::INITIAL_PERMANENT_GOLD},
            {"legacy_initial_permanent_gold", PermanentModeConfig::LEGACY_INITIAL_PERMANENT_GOLD},
            {"max_generated_days", PermanentModeConfig::MAX_GENERATED_DAYS},
            {"permanent_item_slot_capacity", PermanentModeConfig::PERMANENT_ITEM_SLOT_CAPACITY},
            {"field", PermanentModeConfig::permanent_field()},
            {"band_multipliers", std::move(bands)},
            {"milestone_diamonds", std::move(diamonds)},
            {"sign_gold_by_streak", std::move(gold)},
            {"item_effect_multiplier_by_level", std::move(effect)},
            {"item_names", std::move(names)}};
}

// Turns the constants and ending lists of PcMetaConfig into JSON. Most of the work is copying
// chosen members, so a member added to one of those types stays out of the output until it is
// named here.
Json meta_table() {
    Json tiers = Json::array();
    // TIER_THRESHOLDS sets the number of tiers, and the same index is used for TIER_NAMES and
    // TIER_TRADE_BONUS. Both must have at least as many entries, or the loop reads past their end.
    for (size_t t = 0; t < PcMetaConfig::TIER_THRESHOLDS.size(); ++t) {
        // The tier number is the position in the arrays and starts at 0. The name is turned into a
        // std::string so that the JSON value owns its text.
        tiers.push_back({{"tier", t},
                         {"name", std::string(PcMetaConfig::TIER_NAMES[t])},
                         {"threshold", PcMetaConfig::TIER_THRESHOLDS[t]},
                         {"trade_bonus", PcMetaConfig::TIER_TRADE_BONUS[t]}});
    }
    Json characters = Json::array();
    for (const auto& e : PcMetaConfig::character_endings()) {
        characters.push_back({{"id", e.id}, {"character_id", e.character_id}, {"type", e.type}});
    }
    Json runs = Json::array();
    for (const auto& e : PcMetaConfig::run_endings()) {
        runs.push_back({{"id", e.id}, {"name", e.name}, {"summary", e.summary}});
    }
    Json core = Json::array();
    // The ids are string views, and each is copied into a string of its own before it goes into
    // the array.
    for (std::string_view id : PcMetaConfig::CORE_CHARACTER_IDS) core.push_back(std::string(id));
    Json groups = Json::array();
    // Unlike the endings above, a group carries a nested collection, which is passed on whole
    // under "items".
    for (const auto& g : PcMetaConfig::cg_groups()) groups.push_back({{"id", g.id}, {"name", g.name}, {"items", g.items}});
    return {{"affinity_points_per_deal", PcMetaConfig::AFFINITY_POINTS_PER_DEAL},
            {"max_affinity_points", PcMetaConfig::MAX_AFFINITY_POINTS},
            {"passerby_count", PcMetaConfig::PC_PASSERBY_COUNT},
            {"core_character_ids", std::move(core)},
            {"tiers", std::move(tiers)},
            {"character_endings", std::move(characters)},
            {"run_endings", std::move(runs)},
            {"cg_groups", std::move(groups)}};
}

// Refuses arguments before a table is built, then gathers the six sections and writes them in one
// go. The sections do not depend on each other, so a new one needs just its own function and one
// more assignment.
int run_rules(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "lumatra-tool rules: takes no arguments (got %s)\n", args[0].c_str());
        return tool::EXIT_BAD_ARGS;
    }
    Json out = Json::object();
    out["economy"] = economy_table();
    out["fields"] = fields_table();
    out["items"] = items_table();
    out["monetization"] = monetization_table();
    out["permanent"] = permanent_table();
    out["meta"] = meta_table();
    // With the replace handler, a string holding invalid UTF-8 is printed with a replacement
    // character, where the default would throw and lose the whole output. The false keeps
    // non-ASCII names readable instead of escaping them.
    const std::string text = out.dump(2, ' ', false, Json::error_handler_t::replace);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    // Output is buffered, so a write error such as a full disk may surface only at the flush. Its
    // result therefore decides the exit code, which lets a script notice a truncated table.
    return std::fflush(stdout) == 0 ? tool::EXIT_OK : tool::EXIT_FAILED;
}

// Registers the verb during static initialization. The usage text equals the verb name because
// run_rules accepts no options.
const tool::ToolVerbRegistration REGISTRATION({"rules", "rules",
                                               "effective rule tables (economy, fields, items, ads, permanent, meta) as JSON",
                                               run_rules});

}  // namespace
