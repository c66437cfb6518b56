// The width arithmetic of the desktop stall table: four cards fill the visible band, with a gap on each
// side of every separator; the band never narrows below four of the smallest cards.
#pragma once

#include <cstdint>

namespace lm {

class BuyStallLayout {
public:
    BuyStallLayout() = delete;

    static constexpr int64_t VISIBLE_COUNT = 4;
    static constexpr double CARD_GAP = 14.0;
    static constexpr double CARD_WIDTH_MIN = 220.0;
    static constexpr double SEPARATOR_WIDTH = 2.0;
    static constexpr double RUN_SIDE_MARGIN = 14.0;
    // The table panel's inner margins (both sides) and the room left for the scroll bar.
    static constexpr double PANEL_INNER_MARGINS = 32.0;
    static constexpr double SCROLL_BAR_CLEARANCE = 18.0;
    // Stands in for a viewport that reports no width.
    static constexpr double FALLBACK_VIEWPORT_WIDTH = 600.0;

    // What n cards need besides their own widths: 2n - 2 gaps and n - 1 separators.
    static double inter_card_extra_width(int64_t count);
    static double visible_width(double viewport_width);
    static double card_width(double viewport_width);
    // n cards of the given width with their gaps and separators; 0 for no card.
    static double content_width(int64_t count, double card_width);
    // The row's minimum width for a market of `count` stones (the visible width when empty).
    static double row_min_width(int64_t count, double viewport_width);
};

}  // namespace lm
