/*
 * Builds the desktop stall: a wooden panel with two nails, holding a horizontally scrolling row of
 * stone cards with separators between them. The widths come from BuyStallLayout, so the row's
 * separation and the separator width must agree with the arithmetic there. The scroll area is
 * bound for dragging first, then the row and each card as they are made, all driving that same
 * area.
 */
#include "ui/trading/buy_stall_table.h"

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/box_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_container.h"
#include "services/game_service.h"
#include "ui/trading/buy_market_cards.h"
#include "ui/trading/buy_stall_layout.h"
#include "ui/trading/trading_drag_scroll.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/trading_widgets.h"

namespace lm {

using eng::Vec2f;

namespace {

// How far the nails sit in from the panel's sides and reach above its top edge.
constexpr float NAIL_INSET = 10.0f;
constexpr float NAIL_RISE = 6.0f;

}  // namespace

eng::StyleBox BuyStallTable::table_box() {
    eng::StyleBox b = eng::StyleBox::flat(WOOD);
    b.border_color = PaperStyle::INK;
    b.set_border_width_all(3);
    b.set_corner_radius_all(10);
    b.set_content_margins(16, 16, 16, 10);
    b.shadow_color = eng::Color(0, 0, 0, 0.28);
    b.shadow_size = 6;
    b.shadow_offset = Vec2f(0, 4);
    return b;
}

// The index only makes the name unique. The line has a fixed width and no minimum height; the fill
// flag stretches it to the height of the row.
std::unique_ptr<eng::Panel> BuyStallTable::separator(int64_t index) {
    auto line = std::make_unique<eng::Panel>(
        eng::Log::format("StoneMarketStallSeparator_%lld", eng::lld(index)));
    eng::StyleBox b = eng::StyleBox::flat(SEPARATOR_COLOR);
    b.set_content_margin_all(0);
    line->add_theme_stylebox_override("panel", eng::make_style_box(b));
    line->set_custom_minimum_size(Vec2f(static_cast<float>(BuyStallLayout::SEPARATOR_WIDTH), 0));
    line->set_v_size_flags(eng::SIZE_FILL);
    line->set_mouse_filter(eng::MouseFilter::IGNORE);
    return line;
}

std::unique_ptr<eng::Control> BuyStallTable::build(const GameService* game, float viewport_width,
                                                   eng::ScrollContainer** area_out) const {
    const int64_t count = game ? static_cast<int64_t>(game->state.generated_stones.size()) : 0;

    auto holder = std::make_unique<eng::Control>("StoneMarketStallHolder");
    holder->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    holder->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    holder->set_mouse_filter(eng::MouseFilter::IGNORE);

    auto* panel = holder->make_child<eng::PanelContainer>(TABLE_NAME);
    panel->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    panel->add_theme_stylebox_override("panel", eng::make_style_box(table_box()));
    panel->set_mouse_filter(eng::MouseFilter::PASS);

    // The nails are children of the plain holder, not of the panel, because a panel container
    // would lay them out inside its margins. The left one spans 10 to 10 + size from the left
    // edge, the right one mirrors that, and both start 6 above the top.
    for (bool right : {false, true}) {
        eng::Panel* nail = holder->add(TradingWidgets::make_shelf_nail());
        const float size = TradingWidgets::NAIL_SIZE;
        nail->set_anchor(eng::SIDE_LEFT, right ? 1.0f : 0.0f);
        nail->set_anchor(eng::SIDE_RIGHT, right ? 1.0f : 0.0f);
        nail->set_offset(eng::SIDE_LEFT, right ? -NAIL_INSET - size : NAIL_INSET);
        nail->set_offset(eng::SIDE_RIGHT, right ? -NAIL_INSET : NAIL_INSET + size);
        nail->set_offset(eng::SIDE_TOP, -NAIL_RISE);
        nail->set_offset(eng::SIDE_BOTTOM, -NAIL_RISE + size);
    }

    auto* area = panel->make_child<eng::ScrollContainer>(SCROLL_NAME);
    area->set_horizontal_scroll_mode(eng::ScrollContainer::ScrollMode::AUTO);
    area->set_vertical_scroll_mode(eng::ScrollContainer::ScrollMode::DISABLED);
    area->set_mouse_filter(eng::MouseFilter::PASS);
    _drag.bind(area, area);

    auto* row = area->make_child<eng::HBoxContainer>(ROW_NAME);
    row->set_alignment(eng::BoxContainer::Alignment::BEGIN);
    // The separation applies on both sides of a separator: five cards and four separators are nine
    // children with eight gaps, matching the 2n - 2 of the layout.
    row->set_separation(static_cast<int>(BuyStallLayout::CARD_GAP));
    row->set_custom_minimum_size(Vec2f(static_cast<float>(BuyStallLayout::row_min_width(count, viewport_width)), 0));
    row->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    row->set_mouse_filter(eng::MouseFilter::PASS);
    _drag.bind(row, area);

    const float card_width = static_cast<float>(BuyStallLayout::card_width(viewport_width));
    for (int64_t i = 0; i < count; ++i) {
        // Separator i - 1 stands between cards i - 1 and i, so neither end of the row gets one.
        if (i > 0) row->add(separator(i - 1));
        eng::Control* card = row->add(_cards.stall_stone(game->state.generated_stones[static_cast<size_t>(i)], i, card_width));
        _drag.bind(card, area);
    }
    // The pointer does not own the area; it is valid only as long as the returned holder's tree
    // lives. Callers with no use for it may pass null.
    if (area_out) *area_out = area;
    return holder;
}

}  // namespace lm
