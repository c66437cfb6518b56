/*
 * Words the effect of an item level and picks which levels a ladder lists. The figures come from
 * ItemConfig for the level asked about, so the texts follow the configuration and hold no numbers
 * of their own. The functions keep no state and depend only on their arguments and that
 * configuration.
 */
#include "ui/trading/item_effect_texts.h"

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "systems/runtime/item_config.h"

namespace lm {

// Multiplies before rounding, so 0.125 becomes 12.5 and reads "13%". A bonus under half a percent
// reads "0%".
std::string ItemEffectTexts::percent_text(double value) {
    return eng::Log::format("%lld%%", eng::lld(eng::round_half_away(value * 100.0)));
}

std::string ItemEffectTexts::loupe_level_effect_text(int64_t level) {
    // Level 0 and below read like level 1, so an unowned item still gets a line.
    if (level <= 1) return "粗看透光、结构和裂相";
    if (level == 2) return "补充种水、色带和裂相判断";
    return "精看结构数量、色带、裂相和估值范围";
}

// Ids are compared one by one and must match exactly. A new item needs its own branch here, or it
// gets the general line at the end.
std::string ItemEffectTexts::effect_for_level(const std::string& item_id, int64_t level) {
    const int64_t l = level;
    if (item_id == "loupe") {
        // The strings behind c_str() are temporaries that live until the whole call has finished,
        // so format can read them. Storing those pointers for later use would leave them dangling.
        return eng::Log::format("%s；估值误差约 %s", loupe_level_effect_text(l).c_str(),
                                percent_text(ItemConfig::loupe_range_error(l)).c_str());
    }
    if (item_id == "resin") {
        return eng::Log::format("每天 %lld 次，修补整块原石裂缝", eng::lld(ItemConfig::resin_daily_uses(l)));
    }
    if (item_id == "master_craft") {
        return eng::Log::format("首饰工费倍率 x%.2f", ItemConfig::master_craft_multiplier(l));
    }
    if (item_id == "old_customer") {
        return eng::Log::format("每日额外客流 +%lld 人", eng::lld(ItemConfig::old_customer_extra_visits(l)));
    }
    if (item_id == "supplier_contract") {
        return eng::Log::format("高档 x%.2f / 低档 x%.2f；种水 +%s，色带 +%s，裂 -%s",
                                ItemConfig::supplier_high_tier_multiplier(l), ItemConfig::supplier_low_tier_multiplier(l),
                                percent_text(ItemConfig::supplier_seed_water_bonus(l)).c_str(),
                                percent_text(ItemConfig::supplier_color_band_bonus(l)).c_str(),
                                percent_text(ItemConfig::supplier_crack_discount(l)).c_str());
    }
    if (item_id == "collector_card") {
        return eng::Log::format("免费呼叫 %lld 次；出现 +%s，底价 +%s，上限 +%s",
                                eng::lld(ItemConfig::collector_daily_free_calls(l)),
                                percent_text(ItemConfig::collector_chance_bonus(l)).c_str(),
                                percent_text(ItemConfig::collector_bid_min_bonus(l)).c_str(),
                                percent_text(ItemConfig::collector_bid_max_bonus(l)).c_str());
    }
    if (item_id == "bargain") {
        return eng::Log::format("买原石折扣 %s", percent_text(ItemConfig::bargain_discount(l)).c_str());
    }
    if (item_id == "rent_coupon") {
        return eng::Log::format("每日租金打折 %s", percent_text(ItemConfig::rent_coupon_discount(l)).c_str());
    }
    return eng::Log::format("%lld 级生效", eng::lld(l));
}

std::vector<int64_t> ItemEffectTexts::ladder_levels(int64_t current_level, int64_t maximum) {
    // Raises a maximum of 0 or less to 1, so the result holds at least one level.
    const int64_t top = maximum < 1 ? 1 : maximum;
    int64_t first = 1;
    // Worked for a maximum of 20: level 10 gives 10 - 4 = 6, so 6 to 17 are listed. Level 0 gives
    // -4, held at 1, so 1 to 12. Level 20 gives 16, held at 9, so 9 to 20.
    if (top > LADDER_MAX_ROWS) {
        // The current row sits a little above the middle, so the levels still to come show most.
        first = eng::clampi(current_level - LADDER_MAX_ROWS / 3, int64_t{1}, top - LADDER_MAX_ROWS + 1);
    }
    const int64_t last = top > LADDER_MAX_ROWS ? first + LADDER_MAX_ROWS - 1 : top;
    std::vector<int64_t> levels;
    levels.reserve(static_cast<size_t>(last - first + 1));
    for (int64_t level = first; level <= last; ++level) levels.push_back(level);
    return levels;
}

}  // namespace lm
