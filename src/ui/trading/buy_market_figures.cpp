/*
 * Turns the raw amounts and levels of one stone into the figures a card shows, keeping no state
 * and clamping levels through one shared helper.
 */
#include "ui/trading/buy_market_figures.h"

#include "data/stone_data.h"
#include "engine/core/numbers.h"

namespace lm {

BuyMarketFigures::Price BuyMarketFigures::price(int64_t charged, int64_t list) {
    return Price{charged, list, charged < list};
}

// Adding 1 before halving rounds up: 3 and 6 give 10 / 2 = 5.
int64_t BuyMarketFigures::appraisal_midpoint(int64_t min_value, int64_t max_value) {
    const int64_t sum = eng::sat_add(eng::sat_add(min_value, max_value), 1);
    // Floor division, so a half goes up for negative sums as well.
    return sum >= 0 ? sum / 2 : -((-sum + 1) / 2);
}

int64_t BuyMarketFigures::shown_loupe_level(int64_t level, int64_t cap) {
    // A negative cap counts as 0, so the range is never inverted.
    return eng::clampi(level, 0, cap < 0 ? 0 : cap);
}

int64_t BuyMarketFigures::review_level(const StoneData* stone, int64_t run_loupe_level, int64_t cap) {
    if (!stone) return 0;
    // A recorded level of 0 still wins; a negative one means none was recorded.
    if (stone->loupe_level_used >= 0) return shown_loupe_level(stone->loupe_level_used, cap);
    if (!stone->appraised) return 0;
    return shown_loupe_level(run_loupe_level, cap);
}

}  // namespace lm
