// The buy phase: the day market under a header with the income sticker, as a two-column card grid that
// scrolls vertically in portrait or as the wooden stall table on the desktop, and a footer with the
// stone count, the cash, "跳过" and the way on to processing. The phase is built again after every
// purchase and loupe use; the market's scroll offsets survive those rebuilds.
#pragma once

#include <memory>

#include "engine/core/weak_ref.h"
#include "ui/main_screen_part.h"
#include "ui/trading/buy_market_cards.h"
#include "ui/trading/trading_drag_scroll.h"

namespace eng {
class Button;
class Control;
class ScrollContainer;
}  // namespace eng

namespace lm {

class ScreenContext;

class BuyPhaseScreen : public PhaseScreen {
public:
    static constexpr const char* MARKET_SCROLL_NAME = "StoneMarketScroll";
    static constexpr const char* MARKET_GRID_NAME = "StoneMarketGrid";
    static constexpr const char* CONTINUE_TARGET = "TutorialTargetBuyContinue";
    static constexpr const char* HEADER_TITLE = "老张今日上的料";
    static constexpr const char* HEADER_SUB = "光看大小可不行 · 拼眼力";
    static constexpr int FOOTER_FONT_SIZE = 18;
    static constexpr float FOOTER_BUTTON_HEIGHT = 46.0f;
    static constexpr float BOTTOM_MIN_HEIGHT_WIDE = 42.0f;
    static constexpr float BOTTOM_MIN_HEIGHT_PORTRAIT = 112.0f;
    // A portrait viewport at least this much wider than high counts as wide.
    static constexpr float WIDE_BOTTOM_RATIO = 1.25f;

    explicit BuyPhaseScreen(ScreenContext& context);

    // ---- Hooks of the frame --------------------------------------------------------------------------
    void reset_on_route() override;
    void before_rebuild(Phase phase) override;
    void drop_view_references() override;
    void render(Phase phase) override;
    // The footer's row on the desktop and in a wide window; a taller bar in portrait.
    float bottom_min_height(Phase phase, bool landscape, eng::Vec2f viewport) const override;

    // ---- Builders --------------------------------------------------------------------------------------
    std::unique_ptr<eng::Control> build_buy_section_with_yesterday() const;
    static std::unique_ptr<eng::Control> buy_market_header_panel(const std::string& title, const std::string& sub);
    std::unique_ptr<eng::Control> build_footer() const;
    // Makes a standard button compact: lower, smaller text, the market pill of the tone.
    static void apply_buy_footer_button_density(eng::Button& button, int tone);

    // ---- Looking in (tests) ------------------------------------------------------------------------------
    TradingDragScroll& market_scroll() { return _market_scroll; }
    TradingDragScroll& stall_scroll() { return _stall_scroll; }
    eng::ScrollContainer* market_area() const;
    eng::ScrollContainer* stall_area() const;
    const BuyMarketCards& cards() const { return _cards; }

private:
    void _render_market_grid();

    ScreenContext& _context;
    BuyMarketCards _cards;
    TradingDragScroll _market_scroll;
    TradingDragScroll _stall_scroll;
    eng::WeakRef<eng::ScrollContainer> _market_area;
    eng::WeakRef<eng::ScrollContainer> _stall_area;
};

}  // namespace lm
