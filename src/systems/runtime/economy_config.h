// Reader of the economy rule file config/economy_config.json: run length, starting cash, rent,
// daily stone and shop counts, customer visits and offers, collector bids, diamonds and the score,
// plus the small rules built on those numbers. Field records override several of them per field.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/json_reader.h"

namespace lm {

class StoneData;

class EconomyConfig {
public:
    static inline const std::string CONFIG_PATH = "config/economy_config.json";
    static constexpr std::array<int64_t, 12> DEFAULT_RENT_BY_DAY = {300,  450,  650,  900,  1200, 1600,
                                                                    2100, 2700, 3400, 4300, 5400, 6800};
    static constexpr std::array<double, 8> DEFAULT_BID_CHECKPOINTS = {0.2, 0.25, 0.35, 0.45, 0.6, 0.7, 0.8, 0.9};

    // Run.
    static int64_t max_days();          // 12, 1..365
    static int64_t initial_cash();      // 3666, 0..100000000
    static int64_t default_run_seed();  // 230521, 0..2147483647

    // Rent.
    static std::vector<int64_t> rent_by_day();       // at least one entry, each 0..100000000
    static int64_t minimum_rent_due();               // 1, 1..100000000
    static std::vector<double> rent_invoice_split();  // at least two shares, each 0..1
    static int64_t rent_for_day(int64_t day);

    // Market stones and shop.
    static int64_t daily_stone_min_count();  // 3, 0..100
    static int64_t daily_stone_max_count();  // 4, 0..100, at least the min
    static int64_t crack_max_count();        // 4, 1..100: cracks that make a chosen-one stone
    static int64_t daily_shop_item_count();  // 4, 0..100

    // Customers.
    static int64_t customer_base_visits();          // default the min, 0..100
    static int64_t customer_base_visits_min();      // 4, 0..100
    static int64_t customer_base_visits_max();      // 8, 0..100, at least the min
    static int64_t customer_auto_sell_base_slots();  // 0, 0..100
    static double customer_offer_min_multiplier();  // 0.85, 0..100
    static double customer_offer_max_multiplier();  // 1.15, 0..100, at least the min
    static int64_t customer_base_visits_for_day(int64_t day, int64_t run_seed);

    // Collectors.
    static double collector_bid_chance();                              // 0.28, 0..1
    static double collector_bid_min_multiplier();                      // 0.85, 0..100
    static double collector_bid_max_multiplier();                      // 1.2, 0..100, at least the min
    static std::vector<double> collector_bid_checkpoints();            // opened ratios, each 0..1, in file order
    static double collector_deception_quality_baseline();              // 1.0, 0..1000000
    static double collector_deception_quality_full();                  // 6.0, at least baseline + 0.001
    static bool collector_window_premium_enabled();                    // true
    static double collector_window_premium_min_open_ratio();           // 0.12, 0..1
    static double collector_window_premium_peak_start_ratio();         // 0.2, at least the min ratio
    static double collector_window_premium_peak_end_ratio();           // 0.5, at least the peak start
    static double collector_window_premium_max_open_ratio();           // 0.75, at least the peak end
    static double collector_natural_bid_min_purchase_multiplier();     // 0.7, 0..100
    static double collector_natural_bid_threshold_early();             // default the above, 0..100
    static double collector_natural_bid_threshold_late();              // default the above, 0..100
    static double collector_high_value_bid_chance_bonus_cap();         // 0.22, 0..1
    static double stone_lover_open_ratio_min();                        // 0.3, 0..1
    static double stone_lover_value_ratio_max();                       // 0.4, 0..1
    static double collector_lucky_buyer_chance();                      // 0.01, 0..1
    static double collector_lucky_buyer_multiplier();                  // 50, 1..100000
    static double collector_chosen_one_multiplier();                   // 10000, 1..1000000
    static double collector_natural_bid_threshold_for_open_ratio(double opened_ratio);

    // Collector rules on a stone (no stone: 0 or false).
    static double collector_high_value_bid_chance_bonus(const StoneData* stone);
    static double collector_bid_chance_for_stone(const StoneData* stone, double item_bonus = 0.0);
    static bool is_low_value_stone(const StoneData* stone);
    static bool is_chosen_one_stone(const StoneData* stone);
    // The fourth argument marks the collector card's maximum bid; it gets the same yield bonus.
    static int64_t collector_bid_price(const StoneData* stone, double bid_multiplier, int64_t collector_card_level = 0,
                                       bool _fixed_coefficient_only = false);
    static bool collector_should_show_natural_bid(const StoneData* stone, int64_t bid_price);

    // Diamonds and score.
    static int64_t initial_diamonds();           // 0, 0..100000000
    static bool score_uses_field_multiplier();  // false
    static int64_t final_score(int64_t cash, const eng::Json& field = eng::Json::object());

    // Advertising limits (never below 0), forwarded to the rewarded placement rules.
    static int64_t shop_refresh_seed_day_offset();
    static int64_t daily_item_buy_ad_limit();
    static int64_t daily_refresh_ad_limit();
    static int64_t daily_appraisal_ad_limit();
    static int64_t daily_repair_ad_limit();
    static int64_t revive_ad_limit_per_run();

    static void reset_cache();

    // The rising and falling window of opened ratios in which high-value bids get their bonus.
    static double window_factor_for_tests(double opened_ratio) { return _collector_window_premium_window_factor(opened_ratio); }

private:
    static const eng::Json& _section(const std::string& name);
    static int64_t _int(const std::string& section, const std::string& key, int64_t fallback, int64_t lo, int64_t hi);
    static double _float(const std::string& section, const std::string& key, double fallback, double lo, double hi);
    static bool _bool(const std::string& section, const std::string& key, bool fallback);
    static double _collector_window_premium_window_factor(double opened_ratio);
};

}  // namespace lm
