/*
 * Derives card and row widths from the viewport width alone, each function building on the ones
 * above it, so cards, gaps and separators add up to the visible band.
 */
#include "ui/trading/buy_stall_layout.h"

#include <algorithm>
#include <cmath>

namespace lm {

double BuyStallLayout::inter_card_extra_width(int64_t count) {
    if (count <= 1) return 0.0;
    const double n = static_cast<double>(count);
    return CARD_GAP * (2.0 * n - 2.0) + SEPARATOR_WIDTH * (n - 1.0);
}

double BuyStallLayout::visible_width(double viewport_width) {
    const double viewport = viewport_width > 0.0 ? viewport_width : FALLBACK_VIEWPORT_WIDTH;
    const double floor_width =
        CARD_WIDTH_MIN * static_cast<double>(VISIBLE_COUNT) + inter_card_extra_width(VISIBLE_COUNT);
    return std::max(floor_width,
                    viewport - 2.0 * RUN_SIDE_MARGIN - PANEL_INNER_MARGINS - SCROLL_BAR_CLEARANCE);
}

// A viewport of 1280 leaves 1280 - 28 - 32 - 18 = 1202; less 90 for gaps and separators, that is
// 1112, or 278 a card. Rounding down keeps four cards from outgrowing the band.
double BuyStallLayout::card_width(double viewport_width) {
    const double count = static_cast<double>(std::max<int64_t>(1, VISIBLE_COUNT));
    const double spread = visible_width(viewport_width) - inter_card_extra_width(VISIBLE_COUNT);
    return std::max(CARD_WIDTH_MIN, std::floor(spread / count));
}

double BuyStallLayout::content_width(int64_t count, double card_width) {
    if (count <= 0) return 0.0;
    return card_width * static_cast<double>(count) + inter_card_extra_width(count);
}

double BuyStallLayout::row_min_width(int64_t count, double viewport_width) {
    if (count <= 0) return visible_width(viewport_width);
    return content_width(count, card_width(viewport_width));
}

}  // namespace lm
