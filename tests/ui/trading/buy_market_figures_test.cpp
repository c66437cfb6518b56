/*
 * Pins down the market's number rules with tables of cases: rounding, discount detection and the
 * choice and limits of loupe levels. They are functions of their arguments alone, so no screen,
 * run or service is set up.
 */
#include "ui/trading/buy_market_figures.h"

#include <gtest/gtest.h>

#include "data/stone_data.h"

namespace {

using lm::BuyMarketFigures;

TEST(BuyMarketFigures, AppraisalMidpointRoundsHalvesUp) {
    const struct {
        int64_t lo, hi, mid;
    } cases[] = {{100, 101, 101}, {100, 100, 100}, {0, 0, 0}, {0, 1, 1}, {99, 102, 101}, {-3, 0, -1}, {-4, -1, -2}};
    for (const auto& c : cases) EXPECT_EQ(BuyMarketFigures::appraisal_midpoint(c.lo, c.hi), c.mid) << c.lo << ".." << c.hi;
}

// The comparison is strict: 288 of 320 is discounted, 320 of 320 is not, and a surcharge such as
// 321 is not either. Both amounts come back unchanged.
TEST(BuyMarketFigures, OnlyAPriceBelowTheListPriceCountsAsDiscounted) {
    const struct {
        int64_t charged, list;
        bool discounted;
    } cases[] = {{288, 320, true}, {320, 320, false}, {321, 320, false}, {0, 1, true}};
    for (const auto& c : cases) {
        const auto price = BuyMarketFigures::price(c.charged, c.list);
        EXPECT_EQ(price.discounted, c.discounted) << c.charged << " of " << c.list;
        EXPECT_EQ(price.charged, c.charged);
        EXPECT_EQ(price.list, c.list);
    }
}

// A used level of -1 means the loupe was never used on the stone, while 0 is a real use and wins
// over the run level. Only an unused but appraised stone falls back to the run level. Either
// source is held to the cap, so 7 with cap 3 gives 3.
TEST(BuyMarketFigures, ReviewLevelPrefersTheLevelUsedOnTheStone) {
    const struct {
        const char* what;
        int64_t used;
        bool appraised;
        int64_t run_level, cap, level;
    } cases[] = {
        {"used at level 2, run loupe now 3", 2, true, 3, 3, 2},
        {"used at level 0", 0, false, 3, 3, 0},
        {"used above the cap", 7, true, 1, 3, 3},
        {"never used, not appraised", -1, false, 3, 3, 0},
        {"never used, appraised at preparation", -1, true, 2, 3, 2},
        {"never used, appraised, run level above the cap", -1, true, 9, 3, 3},
    };
    for (const auto& c : cases) {
        lm::StoneData stone;
        stone.loupe_level_used = c.used;
        stone.appraised = c.appraised;
        EXPECT_EQ(BuyMarketFigures::review_level(&stone, c.run_level, c.cap), c.level) << c.what;
    }
    // No stone at all reads as level 0, whatever the run level.
    EXPECT_EQ(BuyMarketFigures::review_level(nullptr, 3, 3), 0);
}

// Held at both ends: 5 with cap 3 shows 3, and -2 shows 0.
TEST(BuyMarketFigures, ShownLoupeLevelIsHeldToTheCap) {
    EXPECT_EQ(BuyMarketFigures::shown_loupe_level(0, 3), 0);
    EXPECT_EQ(BuyMarketFigures::shown_loupe_level(5, 3), 3);
    EXPECT_EQ(BuyMarketFigures::shown_loupe_level(-2, 3), 0);
}

}  // namespace
