/*
 * Turns the economy rule file into typed numbers and computes the rent, visit, bid and score rules
 * built on them. Getters keep no values of their own: they ask the shared rule file for a section
 * and pass JsonReader a key, a fallback and a range. Where two settings form a lower and upper
 * bound, the upper getter raises its result to the lower one, so the rules can rely on their
 * order. The collector rules build on each other, from window factor to chance bonus to the final
 * bid chance. Advertising limits come from MonetizationConfig and the collector card's yield from
 * ItemConfig.
 */
#include "systems/runtime/economy_config.h"

#include <algorithm>

#include "data/stone_data.h"
#include "engine/core/numbers.h"
#include "engine/core/random_stream.h"
#include "systems/runtime/item_config.h"
#include "systems/runtime/monetization_config.h"
#include "systems/runtime/rule_file.h"

namespace lm {

using eng::Json;
using eng::JsonReader;

namespace {

// Built on the first call, so the rule file object exists whichever getter runs first.
RuleFile& rule_file() {
    static RuleFile file(EconomyConfig::CONFIG_PATH, "EconomyConfig");
    return file;
}

constexpr int64_t MAX_MONEY = 100000000;
// Distance between the seeds of neighbouring days in customer_base_visits_for_day(). Changing it
// gives existing run seeds different visit counts.
constexpr int64_t DAY_SEED_STEP = 7919;

}  // namespace

void EconomyConfig::reset_cache() { rule_file().reset(); }

const Json& EconomyConfig::_section(const std::string& name) { return JsonReader::section(rule_file().root(), name); }

int64_t EconomyConfig::_int(const std::string& section, const std::string& key, int64_t fallback, int64_t lo,
                            int64_t hi) {
    return JsonReader::read_int(_section(section), key, fallback, lo, hi);
}

double EconomyConfig::_float(const std::string& section, const std::string& key, double fallback, double lo,
                             double hi) {
    return JsonReader::read_real(_section(section), key, fallback, lo, hi);
}

bool EconomyConfig::_bool(const std::string& section, const std::string& key, bool fallback) {
    return JsonReader::read_bool(_section(section), key, fallback);
}

// Run.
int64_t EconomyConfig::max_days() { return _int("run", "max_days", 12, 1, 365); }
int64_t EconomyConfig::initial_cash() { return _int("run", "initial_cash", 3666, 0, MAX_MONEY); }
int64_t EconomyConfig::default_run_seed() { return _int("run", "default_seed", 230521, 0, 2147483647); }

// Rent.
std::vector<int64_t> EconomyConfig::rent_by_day() {
    const std::vector<int64_t> fallback(DEFAULT_RENT_BY_DAY.begin(), DEFAULT_RENT_BY_DAY.end());
    return JsonReader::read_int_array(_section("rent"), "by_day", fallback, 1, 0, MAX_MONEY);
}

int64_t EconomyConfig::minimum_rent_due() { return _int("rent", "minimum_due", 1, 1, MAX_MONEY); }

std::vector<double> EconomyConfig::rent_invoice_split() {
    return JsonReader::read_real_array(_section("rent"), "invoice_split", {0.66, 0.18}, 2, 0.0, 1.0);
}

int64_t EconomyConfig::rent_for_day(int64_t day) {
    const std::vector<int64_t> table = rent_by_day();
    // Relies on rent_by_day() returning at least one entry; an empty table would make this -1 and
    // leave no valid index.
    const int64_t last = static_cast<int64_t>(table.size()) - 1;
    // Days count from 1. With the default table day 1 reads 300, day 0 is clamped to the same
    // entry, and day 13 and later keep the last rent, 6800. The minimum rent is not applied here;
    // FieldConfig::rent_for_day() does that.
    return table[static_cast<size_t>(eng::clampi(day - 1, 0, last))];
}

// Market stones and shop.
int64_t EconomyConfig::daily_stone_min_count() { return _int("stones", "daily_min_count", 3, 0, 100); }
int64_t EconomyConfig::daily_stone_max_count() {
    // A file that sets only the minimum, say to 6, gets a maximum of 6 as well, not the default 4.
    return std::max(_int("stones", "daily_max_count", 4, 0, 100), daily_stone_min_count());
}
int64_t EconomyConfig::crack_max_count() { return _int("stones", "crack_max_count", 4, 1, 100); }
int64_t EconomyConfig::daily_shop_item_count() { return _int("shop", "daily_item_count", 4, 0, 100); }

// Customers.
int64_t EconomyConfig::customer_base_visits() {
    // The fallback is the configured minimum, so a file that changes only base_visits_min moves
    // this value too.
    return _int("customer", "base_visits", customer_base_visits_min(), 0, 100);
}
int64_t EconomyConfig::customer_base_visits_min() { return _int("customer", "base_visits_min", 4, 0, 100); }
int64_t EconomyConfig::customer_base_visits_max() {
    return std::max(_int("customer", "base_visits_max", 8, 0, 100), customer_base_visits_min());
}
int64_t EconomyConfig::customer_auto_sell_base_slots() {
    return _int("customer", "auto_sell_base_slots", 0, 0, 100);
}
double EconomyConfig::customer_offer_min_multiplier() {
    return _float("customer", "offer_min_multiplier", 0.85, 0.0, 100.0);
}
double EconomyConfig::customer_offer_max_multiplier() {
    return std::max(_float("customer", "offer_max_multiplier", 1.15, 0.0, 100.0), customer_offer_min_multiplier());
}

// Draws the visit count for one day from a stream seeded by run and day alone, so asking again for
// the same pair gives the same count while the rules are unchanged.
int64_t EconomyConfig::customer_base_visits_for_day(int64_t day, int64_t run_seed) {
    const int64_t lo = customer_base_visits_min();
    const int64_t hi = customer_base_visits_max();
    if (hi <= lo) return lo;
    // Run seed 230521 on day 3 gives 230521 + 3 * 7919 = 254278. The wrapping helpers keep extreme
    // seeds or days from causing signed overflow, which is undefined in C++.
    eng::RandomStream stream(eng::wrap_add(run_seed, eng::wrap_mul(day, DAY_SEED_STEP)));
    return stream.next_int(lo, hi);
}

// Collectors.
double EconomyConfig::collector_bid_chance() { return _float("collector", "bid_chance", 0.28, 0.0, 1.0); }
double EconomyConfig::collector_bid_min_multiplier() {
    return _float("collector", "bid_min_multiplier", 0.85, 0.0, 100.0);
}
double EconomyConfig::collector_bid_max_multiplier() {
    return std::max(_float("collector", "bid_max_multiplier", 1.2, 0.0, 100.0), collector_bid_min_multiplier());
}

std::vector<double> EconomyConfig::collector_bid_checkpoints() {
    const std::vector<double> fallback(DEFAULT_BID_CHECKPOINTS.begin(), DEFAULT_BID_CHECKPOINTS.end());
    return JsonReader::read_real_array(_section("collector"), "bid_checkpoints", fallback, 1, 0.0, 1.0);
}

double EconomyConfig::collector_deception_quality_baseline() {
    return _float("collector", "deception_quality_baseline", 1.0, 0.0, 1000000.0);
}
double EconomyConfig::collector_deception_quality_full() {
    // The 0.001 margin keeps full above baseline, because collector_high_value_bid_chance_bonus()
    // divides by their difference.
    return std::max(_float("collector", "deception_quality_full", 6.0, 0.0, 1000000.0),
                    collector_deception_quality_baseline() + 0.001);
}
bool EconomyConfig::collector_window_premium_enabled() { return _bool("collector", "window_premium_enabled", true); }
double EconomyConfig::collector_window_premium_min_open_ratio() {
    return _float("collector", "window_premium_min_open_ratio", 0.12, 0.0, 1.0);
}
// The four window edges form a chain in which each getter raises its value to the edge before it.
// With a minimum of 0.3 and defaults elsewhere, the peak starts at 0.3 instead of 0.2, and the
// later edges stay at 0.5 and 0.75. _collector_window_premium_window_factor() needs this order.
double EconomyConfig::collector_window_premium_peak_start_ratio() {
    return std::max(_float("collector", "window_premium_peak_start_ratio", 0.2, 0.0, 1.0),
                    collector_window_premium_min_open_ratio());
}
double EconomyConfig::collector_window_premium_peak_end_ratio() {
    return std::max(_float("collector", "window_premium_peak_end_ratio", 0.5, 0.0, 1.0),
                    collector_window_premium_peak_start_ratio());
}
double EconomyConfig::collector_window_premium_max_open_ratio() {
    return std::max(_float("collector", "window_premium_max_open_ratio", 0.75, 0.0, 1.0),
                    collector_window_premium_peak_end_ratio());
}
double EconomyConfig::collector_natural_bid_min_purchase_multiplier() {
    return _float("collector", "natural_bid_min_purchase_multiplier", 0.7, 0.0, 100.0);
}
// Early and late both fall back to the shared multiplier, so a file that sets neither gets the
// same threshold at every opened ratio.
double EconomyConfig::collector_natural_bid_threshold_early() {
    return _float("collector", "natural_bid_min_purchase_multiplier_early",
                  collector_natural_bid_min_purchase_multiplier(), 0.0, 100.0);
}
double EconomyConfig::collector_natural_bid_threshold_late() {
    return _float("collector", "natural_bid_min_purchase_multiplier_late",
                  collector_natural_bid_min_purchase_multiplier(), 0.0, 100.0);
}
double EconomyConfig::collector_high_value_bid_chance_bonus_cap() {
    return _float("collector", "high_value_bid_chance_bonus_cap", 0.22, 0.0, 1.0);
}
double EconomyConfig::stone_lover_open_ratio_min() {
    return _float("collector", "stone_lover_open_ratio_min", 0.3, 0.0, 1.0);
}
double EconomyConfig::stone_lover_value_ratio_max() {
    return _float("collector", "stone_lover_value_ratio_max", 0.4, 0.0, 1.0);
}
double EconomyConfig::collector_lucky_buyer_chance() {
    return _float("collector", "lucky_buyer_chance", 0.01, 0.0, 1.0);
}
double EconomyConfig::collector_lucky_buyer_multiplier() {
    return _float("collector", "lucky_buyer_multiplier", 50.0, 1.0, 100000.0);
}
double EconomyConfig::collector_chosen_one_multiplier() {
    return _float("collector", "chosen_one_multiplier", 10000.0, 1.0, 1000000.0);
}

double EconomyConfig::collector_natural_bid_threshold_for_open_ratio(double opened_ratio) {
    // Clamping stops the line below from running past its two ends when the ratio is out of range.
    const double t = eng::clampf(opened_ratio, 0.0, 1.0);
    const double early = collector_natural_bid_threshold_early();
    const double late = collector_natural_bid_threshold_late();
    // Linear blend: with early 0.5 and late 0.9, a half-opened stone needs 0.7 of its purchase
    // price. A late value below the early one makes the threshold fall as the stone opens.
    return early + (late - early) * t;
}

// Trapezoid over the opened ratio: 0 outside the window, rising to 1 at the peak start, flat until
// the peak end, then falling. With the defaults, 0.16 gives (0.16 - 0.12) / 0.08 = 0.5, 0.3 gives
// 1, and 0.625 gives (0.75 - 0.625) / 0.25 = 0.5.
double EconomyConfig::_collector_window_premium_window_factor(double r) {
    const double lo = collector_window_premium_min_open_ratio();
    const double peak_start = collector_window_premium_peak_start_ratio();
    const double peak_end = collector_window_premium_peak_end_ratio();
    const double hi = collector_window_premium_max_open_ratio();
    if (r < lo || r > hi) return 0.0;
    if (r >= peak_start && r <= peak_end) return 1.0;
    if (r < peak_start) {
        // A ramp no wider than 0.0001 is treated as a step with full effect, which avoids dividing
        // by a tiny difference. The falling side has the same guard.
        if (peak_start - lo <= 0.0001) return 1.0;
        return eng::clampf((r - lo) / (peak_start - lo), 0.0, 1.0);
    }
    if (hi - peak_end <= 0.0001) return 1.0;
    return eng::clampf((hi - r) / (hi - peak_end), 0.0, 1.0);
}

// Collector rules on a stone.
double EconomyConfig::collector_high_value_bid_chance_bonus(const StoneData* stone) {
    // A stone with no fully opened block or no revealed value has no average to judge, so it earns
    // no bonus.
    if (!stone || stone->fully_opened_block_count <= 0 || stone->total_revealed_value <= 0.0) return 0.0;
    const double w = _collector_window_premium_window_factor(stone->opened_ratio);
    if (w <= 0.0) return 0.0;
    const double average =
        stone->total_revealed_value / static_cast<double>(std::max<int64_t>(1, stone->fully_opened_block_count));
    const double baseline = collector_deception_quality_baseline();
    const double full = collector_deception_quality_full();
    // Average value per opened block, rescaled so that the baseline is 0 and full is 1. With the
    // defaults, 42 revealed over 12 blocks averages 3.5 and gives (3.5 - 1) / 5 = 0.5; inside the
    // peak window the bonus is then 0.5 * 1 * 0.22 = 0.11.
    const double quality = eng::clampf((average - baseline) / (full - baseline), 0.0, 1.0);
    return quality * w * collector_high_value_bid_chance_bonus_cap();
}

double EconomyConfig::collector_bid_chance_for_stone(const StoneData* stone, double item_bonus) {
    const double bonus = item_bonus > 0.0 ? item_bonus : 0.0;  // also drops a NaN bonus
    // The parts add up rather than multiply: 0.28 base, 0.1 from an item and 0.11 from the stone
    // make 0.49. With a null stone the last part is 0 and the other two still count.
    return eng::clampf(collector_bid_chance() + bonus + collector_high_value_bid_chance_bonus(stone), 0.0, 1.0);
}

bool EconomyConfig::is_low_value_stone(const StoneData* stone) {
    // Without a positive purchase price there is nothing to compare the material with, so the
    // stone does not qualify.
    if (!stone || stone->purchase_price <= 0) return false;
    if (stone->opened_ratio < stone_lover_open_ratio_min()) return false;
    // The comparison is strict. At a price of 1000 and the default ratio 0.4, the material must be
    // worth less than 400.
    return stone->material_current_value() <
           static_cast<double>(stone->purchase_price) * stone_lover_value_ratio_max();
}

bool EconomyConfig::is_chosen_one_stone(const StoneData* stone) {
    if (!stone) return false;
    // Every condition must hold: exactly tier 4, no bo, nuo, dou or colour band, and enough
    // cracks. Small and big cracks count alike, so one small and three big reach the default of 4.
    return stone->base_tier == 4 && stone->bo_count == 0 && stone->nuo_count == 0 && stone->dou_count == 0 &&
           stone->color_band_count == 0 &&
           eng::wrap_add(stone->small_crack_count, stone->big_crack_count) >= crack_max_count();
}

int64_t EconomyConfig::collector_bid_price(const StoneData* stone, double bid_multiplier, int64_t collector_card_level,
                                           bool /*_fixed_coefficient_only*/) {
    if (!stone) return 0;
    // A multiplier that is zero, negative or NaN counts as 0, which the floor at the end turns
    // into a bid of 1.
    double price = stone->raw_current_appraisal_value() * (bid_multiplier > 0.0 ? bid_multiplier : 0.0);
    if (collector_card_level > 0) {
        const double bonus = ItemConfig::collector_yield_multiplier(collector_card_level);
        // The yield is an added share, not a factor: an appraisal of 1000 at multiplier 0.85 is
        // 850, and a yield of 0.2 raises it to 1020.
        if (bonus > 0.0) price *= 1.0 + bonus;
    }
    // A bid on an existing stone is at least 1, so a result of 0 means there was no stone.
    // collector_should_show_natural_bid() refuses bids of 0 or less.
    return std::max<int64_t>(1, eng::round_half_away(price));
}

bool EconomyConfig::collector_should_show_natural_bid(const StoneData* stone, int64_t bid_price) {
    if (!stone || bid_price <= 0) return false;
    const double m = collector_natural_bid_threshold_for_open_ratio(stone->opened_ratio);
    // With no threshold or no recorded purchase price there is nothing to hold the bid against, so
    // a positive bid is shown. Otherwise, a stone bought for 2000 at threshold 0.7 needs a bid of
    // at least 1400.
    if (m <= 0.0 || stone->purchase_price <= 0) return true;
    return static_cast<double>(bid_price) >= static_cast<double>(stone->purchase_price) * m;
}

// Diamonds and score.
int64_t EconomyConfig::initial_diamonds() { return _int("diamonds", "initial_balance", 0, 0, MAX_MONEY); }
bool EconomyConfig::score_uses_field_multiplier() { return _bool("score", "use_field_multiplier", false); }

int64_t EconomyConfig::final_score(int64_t cash, const Json& field) {
    // With the switch off, cash is returned untouched, even when negative; the floor of 0 at the
    // end applies only to the multiplied score.
    if (!score_uses_field_multiplier()) return cash;
    double mult = 1.0;
    double given = 0.0;
    if (field.is_object() && !field.empty()) {
        auto it = field.find("mult");
        // A missing or unreadable mult leaves the factor at 1, and a negative one becomes 0. Cash
        // of 3666 with mult 2 scores 7332.
        if (it != field.end() && JsonReader::to_real(*it, given)) mult = std::max(0.0, given);
    }
    return std::max<int64_t>(0, eng::round_half_away(static_cast<double>(cash) * mult));
}

// Advertising limits.
int64_t EconomyConfig::shop_refresh_seed_day_offset() { return MonetizationConfig::shop_refresh_seed_day_offset(); }
int64_t EconomyConfig::daily_item_buy_ad_limit() {
    // Negative limits become 0 here and in the limit getters below, so callers can compare counts
    // without a special case. The seed day offset above is not a limit and passes through
    // unchanged.
    return std::max<int64_t>(0, MonetizationConfig::rewarded_daily_limit("shop_item_buy", 1));
}
int64_t EconomyConfig::daily_refresh_ad_limit() {
    return std::max<int64_t>(0, MonetizationConfig::rewarded_daily_limit("shop_refresh", 1));
}
int64_t EconomyConfig::daily_appraisal_ad_limit() {
    return std::max<int64_t>(0, MonetizationConfig::rewarded_daily_limit("stone_appraisal", 0));
}
int64_t EconomyConfig::daily_repair_ad_limit() {
    return std::max<int64_t>(0, MonetizationConfig::rewarded_daily_limit("stone_repair", 1));
}
int64_t EconomyConfig::revive_ad_limit_per_run() {
    return std::max<int64_t>(0, MonetizationConfig::rewarded_run_limit("rent_rescue", 2));
}

}  // namespace lm
