// The pieces of the buy phase that show and act on one stone: the portrait market card, the desktop
// stall card, the loupe button on both, the loupe review button the processing workspace pins on owned
// stone cards, and the compact pill button that these buttons and the buy footer share. The cards read
// the stone and the run; they change the run only through the game service's purchase and the screen's
// loupe request.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/style_box.h"

namespace lm {

class GameService;
class ScreenContext;
class StoneData;

class BuyMarketCards {
public:
    static constexpr const char* BUY_TARGET = "TutorialTargetBuyStone";
    static constexpr const char* LOUPE_TARGET = "TutorialTargetLoupe";
    static constexpr const char* TUTORIAL_BADGE = "推荐练手";
    static constexpr int MARKET_CTA_FONT_SIZE = 17;
    static constexpr float MARKET_CTA_HEIGHT = 40.0f;
    static constexpr float PORTRAIT_THUMBNAIL_HEIGHT = 150.0f;

    explicit BuyMarketCards(ScreenContext& context) : _context(context) {}

    // The portrait card of market index `index`, filling its grid column.
    std::unique_ptr<eng::Control> stone_market_card(const std::shared_ptr<StoneData>& stone, int64_t index) const;
    // The stall card of market index `index`, exactly card_width wide.
    std::unique_ptr<eng::Control> stall_stone(const std::shared_ptr<StoneData>& stone, int64_t index,
                                              float card_width) const;
    // "打灯 %d级" with the run's loupe level; opens the loupe card on the stone.
    std::unique_ptr<eng::Button> market_loupe_button(int64_t index) const;
    // "买入" with the coin, buying the stone shown (a second press never buys the one that moved up).
    std::unique_ptr<eng::Button> market_buy_button(const std::shared_ptr<StoneData>& stone, int64_t index) const;
    // "看记录" on an owned stone card: a press clicks, then runs review with the owned index.
    std::unique_ptr<eng::Button> stone_loupe_review_button(int64_t index, std::function<void(int64_t)> review) const;

    // The market index the tutorial points at: 0 while fewer than two stones are owned, else -1.
    int64_t tutorial_recommended_stone_index() const;

    // A compact pill button that stretches across its row; a press clicks, then runs the action.
    std::unique_ptr<eng::Button> make_market_cta(const std::string& text, int tone, std::function<void()> action) const;
    static void set_market_compact_button_tone(eng::Button& button, int tone);
    static eng::StyleBox market_compact_button_box(int tone, bool pressed);

private:
    // The top row of both cards: number tag, tutorial badge, spacer, loupe button.
    std::unique_ptr<eng::Control> _top_row(int64_t index) const;
    bool _is_tutorial_target(int64_t index) const;

    ScreenContext& _context;
};

}  // namespace lm
