// The desktop buy phase's wooden stall table: one horizontal row of stall cards, four filling the
// visible width, with a faint separator between neighbours, two nails over the panel's top corners, and
// drag scrolling sideways when the market holds more. Built again at every rebuild of the buy phase.
#pragma once

#include <memory>

#include "engine/core/color.h"
#include "engine/ui/control.h"
#include "engine/ui/panel.h"
#include "engine/ui/style_box.h"

namespace eng {
class ScrollContainer;
}

namespace lm {

class BuyMarketCards;
class GameService;
class TradingDragScroll;

class BuyStallTable {
public:
    static constexpr const char* TABLE_NAME = "StoneMarketStallTable";
    static constexpr const char* SCROLL_NAME = "StoneMarketStallScroll";
    static constexpr const char* ROW_NAME = "StoneMarketStallRow";
    static constexpr eng::Color WOOD{0.55, 0.37, 0.22, 1.0};
    static constexpr eng::Color SEPARATOR_COLOR{1.0, 0.96, 0.84, 0.32};

    BuyStallTable(const BuyMarketCards& cards, TradingDragScroll& drag) : _cards(cards), _drag(drag) {}

    // The holder of the whole table for the game's market at the viewport width given; area_out (when
    // given) gets the scroll area, whose offset the caller restores once the holder is placed.
    std::unique_ptr<eng::Control> build(const GameService* game, float viewport_width,
                                        eng::ScrollContainer** area_out = nullptr) const;
    static std::unique_ptr<eng::Panel> separator(int64_t index);
    static eng::StyleBox table_box();

private:
    const BuyMarketCards& _cards;
    TradingDragScroll& _drag;
};

}  // namespace lm
