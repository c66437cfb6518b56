/*
 * Computes the rules of the endless mode: its field description, rent by day, milestone rewards,
 * sign-in gold and the strength and price of its items. Rent is the base of the scaling. Days are
 * grouped into bands of five, a band's multiplier compares its rent with that of day 3, and yield
 * targets and item effects are derived from that multiplier. Nothing is stored between calls, and
 * most inputs below their valid range are raised to its lowest value.
 */
#include "systems/runtime/permanent_mode_config.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/numbers.h"

namespace lm {

eng::Json PermanentModeConfig::permanent_field(int64_t day, int64_t gold) {
    // Negative gold counts as 0. The same amount goes into initial_cash and cash_start, so both
    // places agree.
    const int64_t cash = std::max<int64_t>(0, gold);
    eng::Json economy = eng::Json::object();
    economy["max_days"] = MAX_GENERATED_DAYS;
    economy["initial_cash"] = cash;
    // A plain array in which entry 0 is the rent of day 1.
    economy["rent_by_day"] = rent_table(MAX_GENERATED_DAYS);
    economy["daily_stone_min_count"] = 4;
    economy["daily_stone_max_count"] = 5;
    economy["daily_shop_item_count"] = 4;
    economy["stone_price_scale"] = 1.0;
    economy["permanent_start_day"] = std::max<int64_t>(1, day);

    eng::Json field = eng::Json::object();
    field["id"] = FIELD_ID;
    field["rank_board_id"] = RANK_BOARD_ID;
    field["mode"] = MODE_ID;
    field["permanent_mode"] = true;
    field["mult"] = 1;
    field["name"] = "无限模式";
    field["risk"] = 5;
    field["entry_diamonds"] = 0;
    field["cash_start"] = cash;
    field["base_item_levels"] = eng::Json::object();
    field["economy"] = std::move(economy);
    field["reward"] = "每5天里程碑";
    field["reward_min"] = 0;
    field["reward_max"] = 0;
    field["locked"] = false;
    return field;
}

// Either mark is enough: the flag, or the id when the flag is absent or false. An id that is not
// text is simply no match.
bool PermanentModeConfig::is_permanent_field(const eng::Json& field) {
    if (!field.is_object()) return false;
    if (eng::JsonReader::read_bool(field, "permanent_mode", false)) return true;
    auto it = field.find("id");
    if (it == field.end()) return false;
    // Ids are compared as text; only a string can spell this one.
    return it->is_string() && it->get<std::string>() == FIELD_ID;
}

bool PermanentModeConfig::is_infinite_item_id(const std::string& item_id) {
    return std::find(INFINITE_ITEM_IDS.begin(), INFINITE_ITEM_IDS.end(), item_id) != INFINITE_ITEM_IDS.end();
}

// Has at least one entry, even for 0 or negative days. Day d is stored at index d - 1.
std::vector<int64_t> PermanentModeConfig::rent_table(int64_t days) {
    const int64_t n = std::max<int64_t>(1, days);
    std::vector<int64_t> out;
    out.reserve(static_cast<size_t>(n));
    for (int64_t d = 1; d <= n; ++d) out.push_back(rent_for_day(d));
    return out;
}

// The first days come straight from the table. Later days grow from its last entry, so the first
// day after the table costs that entry times the growth factor once, the next one times its
// square, and so on.
int64_t PermanentModeConfig::rent_for_day(int64_t day) {
    const int64_t d = std::max<int64_t>(1, day);
    if (d <= static_cast<int64_t>(_FIELD4_RENT.size())) return _FIELD4_RENT[static_cast<size_t>(d - 1)];
    const double raw = static_cast<double>(_FIELD4_RENT.back()) *
                       std::pow(_RENT_TAIL_GROWTH, static_cast<double>(d) - static_cast<double>(_FIELD4_RENT.size()));
    // Compared while still a double, because pow can give a value, even infinity, that does not
    // fit int64_t. Only amounts below the cap reach the rounding.
    if (raw >= static_cast<double>(_RENT_HARD_CAP)) return _RENT_HARD_CAP;
    return round10i(raw);
}

// Days 1 to 5 are band 0 and days 6 to 10 are band 1. Subtracting 1 first keeps day 5 in the first
// band.
int64_t PermanentModeConfig::rent_band_for_day(int64_t day) { return (std::max<int64_t>(1, day) - 1) / 5; }

// Band 0 is anchored on day 3 and gives exactly 1; band 2 is anchored on day 13 and gives the rent
// of day 13 divided by that of day 3.
double PermanentModeConfig::rent_band_multiplier(int64_t band) {
    const int64_t b = std::max<int64_t>(0, band);
    // Band b is anchored on its third day; past the int64 range every day costs the cap anyway.
    const int64_t anchor_day = b > (std::numeric_limits<int64_t>::max() - 3) / 5 ? std::numeric_limits<int64_t>::max()
                                                                                 : b * 5 + 3;
    const double base = static_cast<double>(rent_for_day(3));
    // Guards the division below.
    if (base <= 0.0) return 1.0;
    return static_cast<double>(rent_for_day(anchor_day)) / base;
}

// Counts completed blocks of five days, so it steps one day earlier than the rent band: day 5 is
// milestone 1 but still band 0.
int64_t PermanentModeConfig::milestone_index_for_day(int64_t day) { return std::max<int64_t>(0, day) / 5; }

// Strictly after the current day: day 3 gives 5, and day 5 gives 10.
int64_t PermanentModeConfig::next_milestone_day(int64_t current_day) {
    return (milestone_index_for_day(current_day) + 1) * 5;
}

// Day 3 gives 2 and day 5 gives 5, so on a milestone day the count already runs to the following
// one.
int64_t PermanentModeConfig::days_until_next_reward(int64_t current_day) {
    return std::max<int64_t>(0, next_milestone_day(current_day) - std::max<int64_t>(0, current_day));
}

// Starts at 20 and adds 15 per milestone: the second gives 35, the seventh 110, and the eighth
// would be 125 but is held at 120. Index 0 pays the same as 1.
int64_t PermanentModeConfig::diamond_reward(int64_t milestone_index) {
    const double m = static_cast<double>(std::max<int64_t>(1, milestone_index));
    return std::min<int64_t>(120, round5i(20.0 + 15.0 * (m - 1.0)));
}

// Streaks longer than the table keep its last fraction, and a streak below 1 uses the first. The
// day is accepted but has no effect on the amount.
int64_t PermanentModeConfig::sign_gold(int64_t streak_count, int64_t /*current_day*/) {
    const int64_t n = eng::clampi(streak_count, 1, static_cast<int64_t>(_SIGN_STREAK_FRACTION.size()));
    return round10i(SIGN_STONE_COUNT_MAX * _SIGN_STREAK_FRACTION[static_cast<size_t>(n - 1)] * REFERENCE_STONE_PRICE);
}

// The expected item level is the band number itself, so day 12 asks for level 2.
int64_t PermanentModeConfig::target_item_level_for_day(int64_t day) { return rent_band_for_day(day); }

double PermanentModeConfig::target_yield_multiplier_for_day(int64_t day) {
    return target_yield_multiplier_for_band(rent_band_for_day(day));
}

// Band 0 gives 0.92, and later bands scale that with their rent.
double PermanentModeConfig::target_yield_multiplier_for_band(int64_t band) {
    return 0.92 * rent_band_multiplier(std::max<int64_t>(0, band));
}

double PermanentModeConfig::infinite_item_effect_multiplier(int64_t level) {
    if (level <= 0) return 1.0;
    // The item level is used as a band number here. The floor of 1.0 keeps a band with rent below
    // that of day 3 from entering the power as less than 1.
    return std::pow(std::max(1.0, rent_band_multiplier(level)), _ITEM_SECULAR_EXP);
}

// Level 2 with a second argument of 3 costs 600 + 900 + 360 = 1860. The second argument is used as
// given, so a day and a band lead to different prices.
int64_t PermanentModeConfig::infinite_item_price(int64_t level, int64_t day_or_band) {
    const double l = static_cast<double>(std::max<int64_t>(0, level));
    const double b = static_cast<double>(std::max<int64_t>(0, day_or_band));
    return round10i(600.0 + 450.0 * l + 120.0 * b);
}

// An unknown id is returned unchanged, so the caller still has some text to show.
std::string PermanentModeConfig::infinite_item_display_name(const std::string& item_id) {
    if (item_id == INFINITE_CUSTOMER_ITEM_ID) return "顾客购买系数";
    if (item_id == INFINITE_COLLECTOR_ITEM_ID) return "收藏家购买系数";
    if (item_id == INFINITE_CRAFT_ITEM_ID) return "工艺倍率";
    return item_id;
}

int64_t PermanentModeConfig::round10i(double value) { return eng::round10(value); }
int64_t PermanentModeConfig::round5i(double value) { return eng::round5(value); }

}  // namespace lm
