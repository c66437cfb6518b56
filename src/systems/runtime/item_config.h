// Reader of the shop item file config/item_config.json: the shop's item definitions, level caps,
// the field from which an item may be offered, level prices, duplicate refunds and every per-level
// item effect. The run controller, stone generator, stone record and shop screens ask it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/rogue_item_def.h"
#include "data/rogue_item_state.h"
#include "engine/core/json_reader.h"

namespace lm {

class ItemConfig {
public:
    static inline const std::string CONFIG_PATH = "config/item_config.json";
    static constexpr int64_t PERMANENT_ITEM_MAX_LEVEL = 1000000;
    // The built-in eight item records (id, display_name, description, base_price[, max_level]).
    static const eng::Json DEFAULT_ITEMS;

    // Items.
    static std::vector<RogueItemDef> rogue_item_defs();
    static int64_t item_max_level(const std::string& item_id);
    static int64_t item_min_field_index(const std::string& item_id);

    // Root settings.
    static int64_t max_level();                    // 3, 1..100
    static bool use_level_price();                 // false
    static double price_growth_per_level();        // 0.45, 0..100
    static int64_t high_tier_threshold();          // 5, 1..100
    static double high_tier_growth_per_level();    // 0.65, 0..100

    // Prices.
    static int64_t price_for_level(int64_t base_price, int64_t level);
    // Price of buying the item (again); 0 without a definition.
    static int64_t purchase_price(const RogueItemDef* item_def, const RogueItemState* owned_state = nullptr);
    static int64_t duplicate_refund_amount(int64_t base_price);

    // Effects by owned level (0 when not owned).
    static double loupe_range_error(int64_t level);
    static double bargain_discount(int64_t level);
    static double rent_coupon_discount(int64_t level);
    static double master_craft_multiplier(int64_t level);
    static int64_t old_customer_extra_visits(int64_t level);
    static double old_customer_offer_max_bonus(int64_t level);
    static double old_customer_lucky_chance(int64_t level);
    static double old_customer_lucky_offer_multiplier();
    static double resin_recovery();
    static int64_t resin_daily_uses(int64_t level);
    static double supplier_high_tier_multiplier(int64_t level);
    static double supplier_low_tier_multiplier(int64_t level);
    static double supplier_seed_water_bonus(int64_t level);
    static double supplier_color_band_bonus(int64_t level);
    static double supplier_crack_discount(int64_t level);
    static double supplier_featured_channel_discount(int64_t level);
    static double collector_chance_bonus(int64_t level);
    static int64_t collector_daily_free_calls(int64_t level);
    static double collector_bid_min_bonus(int64_t level);
    static double collector_bid_max_bonus(int64_t level);
    static double collector_yield_multiplier(int64_t level);

    static void reset_cache();

private:
    // How a per-level entry turns into the answer.
    enum class Answer { ENTRY, ONE_PLUS, ONE_MINUS };
    struct LevelTable {
        const char* item;
        const char* key;
        std::vector<double> defaults;
        double lo;
        double hi;
        Answer answer;
        double at_level_zero;
        bool whole;
    };

    static const LevelTable _LOUPE_RANGE_ERROR;
    static const LevelTable _BARGAIN_DISCOUNT;
    static const LevelTable _RENT_COUPON_DISCOUNT;
    static const LevelTable _MASTER_CRAFT_BONUS;
    static const LevelTable _OLD_CUSTOMER_EXTRA_VISITS;
    static const LevelTable _OLD_CUSTOMER_OFFER_MAX_BONUS;
    static const LevelTable _OLD_CUSTOMER_LUCKY_CHANCE;
    static const LevelTable _SUPPLIER_HIGH_TIER;
    static const LevelTable _SUPPLIER_LOW_TIER;
    static const LevelTable _SUPPLIER_SEED_WATER;
    static const LevelTable _SUPPLIER_COLOR_BAND;
    static const LevelTable _SUPPLIER_CRACK;
    static const LevelTable _SUPPLIER_FEATURED;
    static const LevelTable _COLLECTOR_CHANCE;
    static const LevelTable _COLLECTOR_BID_MIN;
    static const LevelTable _COLLECTOR_BID_MAX;
    static const LevelTable _COLLECTOR_YIELD;

    static const eng::Json& _root();
    // The configured item list when it holds an object, else DEFAULT_ITEMS; skip non-objects.
    static const eng::Json& _item_list();
    static const eng::Json& _item(const std::string& item_id);
    static const eng::Json& _effects(const std::string& item_id);
    static double _level_value(const LevelTable& table, int64_t level);
    static double _single_real(const char* item, const char* key, double fallback, double lo, double hi);
    static int64_t _single_int(const char* item, const char* key, int64_t fallback, int64_t lo, int64_t hi);
};

}  // namespace lm
