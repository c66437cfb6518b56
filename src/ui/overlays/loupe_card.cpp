/*
 * Uses the loupe on a market stone and shows the findings on a card laid over the screen.
 * _use_loupe_on_market_stone lets the game service decide, refreshes the screen, then opens the
 * card; the corner close and the button both end in _close_loupe_inspection_overlay. The screen
 * owns the card and this class keeps a weak reference to it. Two flags record for the tutorial
 * that its target stone was inspected and that the card was closed afterwards, and the guide is
 * refreshed when either step happens.
 */
#include "ui/overlays/loupe_card.h"

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/box_container.h"
#include "engine/ui/panel.h"
#include "services/game_service.h"
#include "ui/overlays/loupe_inspection_text.h"
#include "ui/visual/icon_svg.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/popup_style.h"
#include "ui/visual/screen_widgets.h"

namespace lm {

using Tone = PaperStyle::Tone;

namespace {

// One result row: a round dot of the line's colour with a thin ink ring, then the text.
std::unique_ptr<eng::Control> _loupe_result_line(const eng::Color& dot_color, const std::string& text) {
    // The corner radius of 9 is half the dot's 18 pixels, which makes the square panel round;
    // shrinking to the centre keeps the row from stretching it.
    auto row = std::make_unique<eng::HBoxContainer>("LoupeResultLine");
    row->set_separation(10);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto dot = std::make_unique<eng::Panel>("LoupeResultDot");
    eng::StyleBox box = eng::StyleBox::flat(dot_color);
    box.border_color = PaperStyle::INK;
    box.set_border_width_all(1);
    box.set_corner_radius_all(9);
    box.set_content_margin_all(0);
    dot->add_theme_stylebox_override("panel", eng::make_style_box(box));
    dot->set_custom_minimum_size(eng::Vec2f(18, 18));
    dot->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    dot->set_mouse_filter(eng::MouseFilter::IGNORE);
    row->add(std::move(dot));
    row->add(PaperLabel::make(text, 24, PaperStyle::INK, PaperLabel::Layout::WRAPPED));
    return row;
}

}  // namespace

void LoupeCard::reset_on_route() {
    // Drops the reference without freeing the node, so a later close finds no card and leaves the
    // tutorial flags alone.
    _loupe_inspection_overlay.reset();
    _tutorial_loupe_used = false;
    _tutorial_loupe_closed = false;
}

void LoupeCard::reset_for_tutorial_start() {
    _tutorial_loupe_used = false;
    _tutorial_loupe_closed = false;
}

// Points at the first market stone while fewer than two stones are owned: owning 1 gives 0, owning
// 2 gives -1. The -1 matches no valid market index, so the comparison after a loupe use fails.
int64_t LoupeCard::_tutorial_buy_target_index() const {
    GameService* game = _context.game();
    if (!game || game->state.generated_stones.empty() || game->state.owned_stones.size() >= 2) return -1;
    return 0;
}

void LoupeCard::_use_loupe_on_market_stone(int64_t index) {
    GameService* game = _context.game();
    if (!game) return;
    const auto& market = game->state.generated_stones;
    if (index < 0 || index >= static_cast<int64_t>(market.size())) {
        // The service tells the player there is no such stone.
        game->use_loupe_on_market_stone(index);
        return;
    }
    // Held across the rebuild, which may drop the market's own references.
    const std::shared_ptr<StoneData> stone = market[static_cast<size_t>(index)];
    // Read before the loupe is used, so the card reports the level held at that moment.
    const int64_t level = game->state.item_level("loupe");
    // A refused use ends here: no refresh, no card and no tutorial progress.
    if (!game->use_loupe_on_market_stone(index)) return;
    _context.refresh();
    _open_loupe_inspection_overlay(stone.get(), level);
    if (_context.tutorial_active() && index == _tutorial_buy_target_index()) {
        _tutorial_loupe_used = true;
        // Cleared after the card is opened, because opening first closes a card still showing, and
        // that can set this flag.
        _tutorial_loupe_closed = false;
        _context.refresh_tutorial_guide_deferred();
    }
}

void LoupeCard::_open_loupe_inspection_overlay(const StoneData* stone, int64_t level) {
    if (!stone) return;
    // Keeps it to one card at a time; the weak reference could not track a second.
    _close_loupe_inspection_overlay();
    auto overlay = PopupStyle::make_overlay(ScreenContext::LAYER_LOUPE_CARD);
    overlay->set_name("LoupeInspectionOverlay");
    PopupCard* card = overlay->add(PopupStyle::make_card(Tone::PAPER, CARD_LEFT, CARD_RIGHT, CARD_TOP, CARD_BOTTOM));
    card->set_name("LoupeInspectionCard");
    PopupStyle::add_tape_strips(*card);
    // The callbacks capture only this, so the stone has to live just until the card is built.
    PopupStyle::add_corner_close(*card, [this] { _close_loupe_inspection_overlay(); });
    auto* column = card->add(PopupStyle::make_column(14));

    auto* head = column->make_child<eng::HBoxContainer>("LoupeInspectionHead");
    head->set_separation(10);
    head->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto lamp = IconSvg::make(IconSvg::Kind::LAMP, 40);
    lamp->set_icon_color(PaperStyle::GOLD_DEEP);
    lamp->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    head->add(std::move(lamp));
    auto title = PaperLabel::make("打灯查料", 32, PaperStyle::GOLD_DEEP);
    title->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    head->add(std::move(title));
    // The heading prints the level as shown_level gives it, while the summary and the result lines
    // below work from the level passed in.
    head->add(PaperLabel::make(
        eng::Log::format("%lld级", eng::lld(LoupeInspectionText::shown_level(level))), 24,
        PaperStyle::INK_SOFT));

    column->add(PopupStyle::make_dashed_divider());
    // The verdict and the lines scroll when a low window cannot show them all.
    auto body = std::make_unique<eng::VBoxContainer>("LoupeInspectionBody");
    body->set_separation(14);
    body->add(PopupStyle::make_body_panel(LoupeInspectionText::_loupe_summary_text(*stone, level)));
    for (const LoupeInspectionText::Line& line : LoupeInspectionText::_loupe_inspection_lines(*stone, level)) {
        body->add(_loupe_result_line(line.color, line.text));
    }
    column->add(PopupStyle::make_scroll_body(std::move(body)));
    column->add(PopupStyle::make_dashed_divider());
    column->add(_context.widgets().make_tutorial_named_cta("收好了", Tone::JADE,
                                                           [this] { _close_loupe_inspection_overlay(); }, CLOSE_NAME));
    // Ownership moves to the screen. If the screen frees the overlay first, the reference reads as
    // dead and closing does nothing.
    _loupe_inspection_overlay = eng::WeakRef<eng::Control>(_context.screen().add(std::move(overlay)));
}

void LoupeCard::_close_loupe_inspection_overlay() {
    eng::Control* overlay = eng::alive(_loupe_inspection_overlay);
    if (!overlay) return;
    overlay->queue_free();
    // queue_free leaves the node in place for now, so the reference is dropped at once and a
    // second close returns early.
    _loupe_inspection_overlay.reset();
    // Closing counts for the tutorial only after its target stone was inspected; cards for other
    // stones before that change nothing.
    if (_context.tutorial_active() && _tutorial_loupe_used) {
        _tutorial_loupe_closed = true;
        _context.refresh_tutorial_guide_deferred();
    }
}

}  // namespace lm
