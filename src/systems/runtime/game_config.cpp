/*
 * Converts between slider position and brush radius, looks up jewelry fees and names by a clamped
 * type index, and passes economy questions to EconomyConfig on each call, so this class holds
 * nothing but constant tables.
 */
#include "systems/runtime/game_config.h"

#include "engine/core/numbers.h"
#include "systems/runtime/economy_config.h"

namespace lm {

const std::array<std::string, 6> GameConfig::JEWELRY_NAMES = {"圆镯", "平安扣", "无事牌", "水滴", "珠子", "簪子"};
const std::array<std::string, 8> GameConfig::ROGUE_ITEM_IDS = {
    "loupe", "resin", "master_craft", "old_customer", "supplier_contract", "collector_card", "bargain", "rent_coupon"};

double GameConfig::brush_radius_from_slider(double value) {
    return eng::lerp(BRUSH_RADIUS_MIN, BRUSH_RADIUS_MAX, eng::clampf(value, 0.0, 1.0));
}

double GameConfig::slider_from_brush_radius(double radius) {
    double r = eng::clampf(radius, BRUSH_RADIUS_MIN, BRUSH_RADIUS_MAX);
    double span = BRUSH_RADIUS_MAX - BRUSH_RADIUS_MIN;
    // The current limits give a span of 0.08, so this floor only matters if the two are ever set
    // equal, where it prevents a division by zero.
    if (span < 0.0001) span = 0.0001;
    return eng::clampf((r - BRUSH_RADIUS_MIN) / span, 0.0, 1.0);
}

std::string GameConfig::brush_label_from_radius(double radius) {
    // With limits 0.02 and 0.1, the first label covers radii up to 0.03, the second up to 0.06 and
    // the third the rest; the default 0.035 gets the second.
    if (radius <= BRUSH_RADIUS_MIN + 0.01) return "细";
    if (radius <= (BRUSH_RADIUS_MIN + BRUSH_RADIUS_MAX) * 0.5) return "中";
    return "粗";
}

double GameConfig::workmanship_for_type(int64_t jewelry_type) {
    // Clamping keeps the array access in range: -1 answers as type 0, 9 as type 5.
    return WORKMANSHIP_FEES[static_cast<size_t>(eng::clampi(jewelry_type, 0, JEWELRY_TYPE_COUNT - 1))];
}

std::string GameConfig::jewelry_name(int64_t jewelry_type) {
    return JEWELRY_NAMES[static_cast<size_t>(eng::clampi(jewelry_type, 0, JEWELRY_TYPE_COUNT - 1))];
}

std::vector<double> GameConfig::bid_checkpoints() { return EconomyConfig::collector_bid_checkpoints(); }
int64_t GameConfig::rent_for_day(int64_t day) { return EconomyConfig::rent_for_day(day); }
int64_t GameConfig::max_days() { return EconomyConfig::max_days(); }
int64_t GameConfig::initial_cash() { return EconomyConfig::initial_cash(); }

}  // namespace lm
