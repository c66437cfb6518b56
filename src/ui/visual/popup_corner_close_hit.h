// The invisible button over a popup card's close disc. It lives beside the card in the card's parent and
// follows the card's top-right corner every frame, through resizes and container placement.
#pragma once

#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/button.h"

namespace lm {

class PopupCornerCloseHit : public eng::Button {
public:
    static constexpr const char* NODE_NAME = "_popup_corner_close_hit";
    static constexpr int Z_INDEX = 90;

    explicit PopupCornerCloseHit(float hit_size = 52.0f);
    const char* class_name() const override { return "PopupCornerCloseHit"; }

    eng::Control* target_card() const { return _target_card.get(); }
    void set_target_card(eng::Control* card);
    float hit_size() const { return _hit_size; }

    // Moves onto the card's top-right corner now; nothing without a target card or a parent control.
    void follow();

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;

private:
    void _watch_parent();
    void _unwatch_parent();

    eng::WeakRef<eng::Control> _target_card;
    float _hit_size;
    eng::WeakRef<eng::Control> _watched_parent;
    eng::ConnectionId _parent_sorted = 0;
    eng::WeakRef<eng::Control> _watched_card;
    eng::ConnectionId _card_resized = 0;
};

}  // namespace lm
