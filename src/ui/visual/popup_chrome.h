// The drawn chrome along a popup card's top edge: ten notebook rings, a strip of tape and, once asked
// for, the round close disc on the top-right corner. A non-layout child of the card, drawn above its
// content in the card's own coordinates and redrawn whenever the card changes size.
#pragma once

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
    // Centre of the close disc on a card of the given width.
    static eng::Vec2f close_centre(float card_width) { return eng::Vec2f(card_width - 10.0f, 2.0f); }

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _draw(eng::Canvas& canvas) override;

private:
    bool _show_close = false;
    eng::WeakRef<eng::Control> _card;
    eng::ConnectionId _card_resized = 0;
};

}  // namespace lm
