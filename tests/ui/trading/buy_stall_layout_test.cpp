/*
 * Checks the stall's width arithmetic from viewport to visible band, card and whole row. The calls
 * take plain numbers, so no node tree or fixture is involved.
 */
#include "ui/trading/buy_stall_layout.h"

#include <gtest/gtest.h>

namespace {

using lm::BuyStallLayout;

TEST(BuyStallLayout, WidthsFollowTheViewportAboveTheFourCardFloor) {
    const struct {
        double viewport;
        // At 1280 the band is 1280 - 78 = 1202. Four cards share it less three 30-wide gaps: (1202
        // - 90) / 4 = 278. Six cards then need 6 * 278 + 150 = 1818. The floor follows the same
        // sum: 4 * 220 + 90 = 970.
        double visible, card, row4, row6;
    } cases[] = {
        // No width reported: measured as 600, which gives the floor.
        {0, 970, 220, 970, 1470},
        {-5, 970, 220, 970, 1470},
        {1000, 970, 220, 970, 1470},
        {1280, 1202, 278, 1202, 1818},
        {1920, 1842, 438, 1842, 2778},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewport);
        EXPECT_DOUBLE_EQ(BuyStallLayout::visible_width(c.viewport), c.visible);
        EXPECT_DOUBLE_EQ(BuyStallLayout::card_width(c.viewport), c.card);
        EXPECT_DOUBLE_EQ(BuyStallLayout::row_min_width(4, c.viewport), c.row4);
        EXPECT_DOUBLE_EQ(BuyStallLayout::row_min_width(6, c.viewport), c.row6);
    }
}

TEST(BuyStallLayout, GapsAndSeparatorsOnlyBetweenCards) {
    const struct {
        // n cards have n - 1 gaps of 30, so six give 150.
        int64_t count;
        double extra;
    } cases[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 30}, {4, 90}, {6, 150}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(BuyStallLayout::inter_card_extra_width(c.count), c.extra) << c.count;
    EXPECT_DOUBLE_EQ(BuyStallLayout::content_width(0, 278), 0);
    EXPECT_DOUBLE_EQ(BuyStallLayout::content_width(1, 278), 278);
    // An empty market's row is still as wide as the band.
    EXPECT_DOUBLE_EQ(BuyStallLayout::row_min_width(0, 1280), 1202);
}

}  // namespace
