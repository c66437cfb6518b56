// Fixed rules of the permanent (endless) mode: its field record, the endless rent, five-day rent
// bands, milestones and their diamonds, sign-in gold and the three permanent-mode shop items.
// Reads no file and holds no state; the field rules, item rules and shop roll call it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/json_reader.h"

namespace lm {

class PermanentModeConfig {
public:
    // Identity and unlock.
    static inline const std::string MODE_ID = "permanent";
    static inline const std::string FIELD_ID = "permanent_stall";
    static inline const std::string RANK_BOARD_ID = "RankP";
    static inline const std::string UNLOCK_FIELD_ID = "old_street";
    static inline const std::string UNLOCK_COPY = "通关第1关后开启";

    // Gold and slots.
    static constexpr int64_t DIAMOND_TO_GOLD_RATE = 100;
    static constexpr int64_t INITIAL_PERMANENT_GOLD = 6666;
    static constexpr int64_t LEGACY_INITIAL_PERMANENT_GOLD = 1000;
    static constexpr int64_t MAX_GENERATED_DAYS = 365;
    static constexpr int64_t PERMANENT_ITEM_SLOT_CAPACITY = 12;

    // The three permanent-mode items, in the order the permanent shop lists them.
    static inline const std::string INFINITE_CUSTOMER_ITEM_ID = "permanent_customer_mult";
    static inline const std::string INFINITE_COLLECTOR_ITEM_ID = "permanent_collector_mult";
    static inline const std::string INFINITE_CRAFT_ITEM_ID = "permanent_craft_mult";
    static inline const std::array<std::string, 3> INFINITE_ITEM_IDS = {
        INFINITE_CUSTOMER_ITEM_ID, INFINITE_COLLECTOR_ITEM_ID, INFINITE_CRAFT_ITEM_ID};

    static constexpr double REFERENCE_STONE_PRICE = 1500.0;
    static constexpr double SIGN_STONE_COUNT_MAX = 6.0;

    // The permanent field record for a start day and a gold amount.
    static eng::Json permanent_field(int64_t day = 1, int64_t gold = INITIAL_PERMANENT_GOLD);
    static bool is_permanent_field(const eng::Json& field);
    static bool is_infinite_item_id(const std::string& item_id);

    // Rent.
    static std::vector<int64_t> rent_table(int64_t days);
    static int64_t rent_for_day(int64_t day);
    static int64_t rent_band_for_day(int64_t day);
    static double rent_band_multiplier(int64_t band);

    // Milestones and sign-in.
    static int64_t milestone_index_for_day(int64_t day);
    static int64_t next_milestone_day(int64_t current_day);
    static int64_t days_until_next_reward(int64_t current_day);
    static int64_t diamond_reward(int64_t milestone_index);
    static int64_t sign_gold(int64_t streak_count, int64_t current_day = 0);

    // Permanent-mode items.
    static int64_t target_item_level_for_day(int64_t day);
    static double target_yield_multiplier_for_day(int64_t day);
    static double target_yield_multiplier_for_band(int64_t band);
    static double infinite_item_effect_multiplier(int64_t level);
    static int64_t infinite_item_price(int64_t level, int64_t day_or_band);
    static std::string infinite_item_display_name(const std::string& item_id);

    static int64_t round10i(double value);
    static int64_t round5i(double value);

private:
    static constexpr std::array<int64_t, 20> _FIELD4_RENT = {780,   1180,  1680,  2320,  3180,  4300,  5760,
                                                             7600,  9900,  12700, 16100, 20200, 25000, 30600,
                                                             37000, 44400, 52800, 62400, 73200, 85400};
    static constexpr double _RENT_TAIL_GROWTH = 1.08;
    static constexpr int64_t _RENT_HARD_CAP = 2000000000;
    static constexpr std::array<double, 7> _SIGN_STREAK_FRACTION = {0.4, 0.52, 0.64, 0.74, 0.84, 0.92, 1.0};
    static constexpr double _ITEM_SECULAR_EXP = 0.48;
};

}  // namespace lm
