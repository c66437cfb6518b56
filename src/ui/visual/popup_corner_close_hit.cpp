/*
 * Keeps an undrawn button at the top-right corner of a target card that may sit elsewhere in the
 * tree. All placement goes through one method, run on entering the tree, on a new target, on each
 * frame, when the card resizes and after a container parent sorts. Card and parent are held by
 * weak references, so either may go first.
 */
#include "ui/visual/popup_corner_close_hit.h"

#include "ui/visual/popup_chrome.h"

#include "engine/ui/container.h"

namespace lm {

using eng::Vec2f;

PopupCornerCloseHit::PopupCornerCloseHit(float hit_size) : eng::Button(NODE_NAME), _hit_size(hit_size) {
    set_z_index(Z_INDEX);
    set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
    set_focus_mode(eng::FocusMode::NONE);
    const eng::StyleBoxRef nothing = eng::make_style_box(eng::StyleBox::empty());
    // An empty box for each look leaves nothing to draw in any state.
    for (const char* look : {"normal", "hover", "pressed", "hover_pressed", "focus", "disabled"}) {
        add_theme_stylebox_override(look, nothing);
    }
    set_custom_minimum_size(Vec2f(hit_size, hit_size));
    set_size(Vec2f(hit_size, hit_size));
}

void PopupCornerCloseHit::set_target_card(eng::Control* card) {
    if (eng::Control* old = _watched_card.get()) old->resized.disconnect(_card_resized);
    _watched_card.reset();
    _card_resized = 0;
    _target_card = eng::WeakRef<eng::Control>(card);
    // A null card ends the following and leaves the button where it was.
    if (card) {
        _watched_card = eng::WeakRef<eng::Control>(card);
        _card_resized = card->resized.connect(*this, [this] { follow(); });
    }
    follow();
}

void PopupCornerCloseHit::follow() {
    eng::Control* card = _target_card.get();
    eng::Control* host = parent_control();
    if (!card || !host) return;
    // The difference of global positions converts the card's place into the parent's coordinates.
    // With the parent at (0, 0), a card at (330, 10) of width 620 and a hit size of 52, the drop
    // is 18 and the button goes to (924, 2).
    const Vec2f at = card->global_position() - host->global_position() +
                     Vec2f(card->size().x - _hit_size / 2.0f,
                           PopupChrome::close_drop(card->global_position().y) - _hit_size / 2.0f);
    // Skips the write on frames where nothing moved.
    if (at != position()) set_position(at);
}

void PopupCornerCloseHit::_enter_tree() {
    eng::Button::_enter_tree();
    set_process(true);
    _watch_parent();
    follow();
}

void PopupCornerCloseHit::_exit_tree() {
    _unwatch_parent();
    eng::Button::_exit_tree();
}

void PopupCornerCloseHit::_process(double delta) {
    (void)delta;
    follow();
}

void PopupCornerCloseHit::_watch_parent() {
    _unwatch_parent();
    // A container parent places its children when it sorts; take the corner back right after.
    auto* host = dynamic_cast<eng::Container*>(parent());
    if (!host) return;
    _watched_parent = eng::WeakRef<eng::Control>(host);
    _parent_sorted = host->sort_children.connect(*this, [this] { follow(); });
}

void PopupCornerCloseHit::_unwatch_parent() {
    if (auto* host = dynamic_cast<eng::Container*>(_watched_parent.get())) host->sort_children.disconnect(_parent_sorted);
    _watched_parent.reset();
    _parent_sorted = 0;
}

}  // namespace lm
