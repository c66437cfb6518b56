// The loupe inspection card: the market loupe buttons ask GameService to shine the lamp into a stone and
// then show what it saw at that level (the verdict and up to five coloured result lines). At most one card
// is open; it stays across rebuilds and phase changes and closes through "收好了", its corner disc, a
// newer card or routing. It also keeps the tutorial's two loupe flags.
#pragma once

#include <cstdint>

#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "ui/main_screen_part.h"
#include "ui/screen_context.h"

namespace lm {

class StoneData;

class LoupeCard : public MainScreenPart {
public:
    static constexpr float CARD_LEFT = 0.07f, CARD_RIGHT = 0.93f, CARD_TOP = 0.28f, CARD_BOTTOM = 0.72f;
    static constexpr const char* CLOSE_NAME = "TutorialTargetLoupeClose";

    explicit LoupeCard(ScreenContext& context) : _context(context) {}

    std::vector<PartRequest> answers() const override {
        return {PartRequest::OPEN_LOUPE_CARD, PartRequest::TUTORIAL_LOUPE_FLAGS};
    }

    // ---- Requests ---------------------------------------------------------------------------------
    void open_loupe_card(int64_t market_index) override { _use_loupe_on_market_stone(market_index); }
    TutorialLoupeFlags tutorial_loupe_flags() const override {
        return {_tutorial_loupe_used, _tutorial_loupe_closed, loupe_inspection_overlay() != nullptr};
    }

    // ---- Life ---------------------------------------------------------------------------------------
    void reset_on_route() override;
    void reset_for_tutorial_start() override;

    // Shines the lamp at the run's loupe level into market stone index, rebuilds and shows the card.
    void _use_loupe_on_market_stone(int64_t index);
    // A new card replaces an open one; a null stone shows nothing.
    void _open_loupe_inspection_overlay(const StoneData* stone, int64_t level);
    // Safe without a card; after the tutorial's stone was inspected it marks the card as closed.
    void _close_loupe_inspection_overlay();

    eng::Control* loupe_inspection_overlay() const { return eng::alive(_loupe_inspection_overlay); }
    bool tutorial_loupe_used() const { return _tutorial_loupe_used; }
    bool tutorial_loupe_closed() const { return _tutorial_loupe_closed; }

private:
    // The tutorial's stone to buy: the first one while fewer than two are owned and the market has one.
    int64_t _tutorial_buy_target_index() const;

    ScreenContext& _context;
    eng::WeakRef<eng::Control> _loupe_inspection_overlay;
    bool _tutorial_loupe_used = false;
    bool _tutorial_loupe_closed = false;
};

}  // namespace lm
