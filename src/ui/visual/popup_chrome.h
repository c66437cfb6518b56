// The drawn chrome along a popup card's top edge: ten notebook rings, a strip of tape and, once asked
// for, the round close disc on the top-right corner. A non-layout child of the card, drawn above its
// content in the card's own coordinates and redrawn whenever the card changes size.
#pragma once

#include <algorithm>

#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "engine/ui/node2d.h"

namespace lm {

class PopupChrome : public eng::Node2D {
public:
    static constexpr const char* NODE_NAME = "_popup_chrome";
    static constexpr int Z_INDEX = 40;
    static constexpr float RING_EDGE = 76.0f;  // first and last ring centre from the card's sides
    static constexpr float RING_RADIUS = 8.5f;
    static constexpr float RING_Y = -2.0f;
    static constexpr float CLOSE_RADIUS = 26.0f;

    PopupChrome();
    const char* class_name() const override { return "PopupChrome"; }

    bool show_close() const { return _show_close; }
    // Only ever turns on.
    void set_show_close(bool show);

    // Centres of the rings on a card of the given width.
    static std::vector<eng::Vec2f> ring_centres(float card_width);
    static constexpr float CLOSE_SCREEN_MARGIN = 4.0f;

    // How far the close disc moves down from the card's top edge so it stays on the screen: nothing
    // unless the card's top (in screen coordinates) is too near the screen's top for the whole disc.
    static float close_drop(float card_top) { return std::max(0.0f, CLOSE_RADIUS + CLOSE_SCREEN_MARGIN - 2.0f - card_top); }
    // Centre of the close disc on a card of the given width whose top is at card_top on the screen.
    static eng::Vec2f close_centre(float card_width, float card_top = CLOSE_RADIUS) {
        return eng::Vec2f(card_width - 10.0f, 2.0f + close_drop(card_top));
    }

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _draw(eng::Canvas& canvas) override;
    // Redraws when the card moved so far that the close disc must drop.
    void _process(double delta) override;

private:
    bool _show_close = false;
    float _drawn_drop = 0.0f;
    eng::WeakRef<eng::Control> _card;
    eng::ConnectionId _card_resized = 0;
};

}  // namespace lm
