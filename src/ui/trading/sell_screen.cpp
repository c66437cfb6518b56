/*
 * Adds the sell phase's controls to the context's center container and, in portrait, its bottom
 * one, reading everything from the run state. The banner comes first; then an offer that points at
 * a piece on display leads to the haggling layout and an early return, and otherwise the shelf,
 * notes, receipt and the button that advances the phase are built. render only appends, so the
 * containers are expected to be empty when it is called. The accept press travels from the haggle
 * panel's stamp through the handler given in the constructor to the context.
 */
#include "ui/trading/sell_screen.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "data/jewelry_data.h"
#include "data/run_state.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "services/game_service.h"
#include "ui/common/jewelry_thumbnail_view.h"
#include "ui/trading/sell_shelf.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/screen_widgets.h"
#include "ui/visual/tilted_frame.h"
#include "ui/visual/trading_widgets.h"

namespace lm {

namespace {

using eng::Vec2f;

// Slight tilts in opposite directions, in degrees.
constexpr float BANNER_TILT_DEG = -0.8f;
constexpr float RECEIPT_TILT_DEG = 1.0f;
constexpr float PC_RECEIPT_WIDTH = 620.0f;
// The one-line note over an empty stall and the gap below it.
constexpr int EMPTY_STALL_NOTE_ROOM = 52;

// Shrinking to the vertical centre lets labels of different sizes in one row share a middle line
// instead of being stretched to the row's height.
std::unique_ptr<eng::Label> label(const std::string& text, int size, const eng::Color& color) {
    auto made = PaperLabel::make(text, size, color);
    made->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    return made;
}

}  // namespace

// With 8 visits in the day and 3 remaining this gives 5; more remaining than the day's total gives
// 0 instead of a negative count.
int64_t SellScreen::sold_today_count(const RunState& state) {
    return std::max<int64_t>(0, state.customer_visits_today - state.customer_visits_remaining);
}

// An offer counts only when it is positive and its index lies inside the display list. The
// negative test has to come before the cast to size_t, where -1 would turn into a huge index. The
// result is borrowed from the list's entry, so it must not be kept after that entry is released.
const JewelryData* SellScreen::offered_piece(const RunState& state) {
    const int64_t index = state.current_customer_jewelry_index;
    if (state.current_customer_offer <= 0 || index < 0 || index >= static_cast<int64_t>(state.display_jewelry.size())) {
        return nullptr;
    }
    return state.display_jewelry[static_cast<size_t>(index)].get();
}

// The handler captures this, so the screen has to stay at one address for as long as the panel can
// call it; a copied or moved screen would carry a handler that still points at the old one.
SellScreen::SellScreen(ScreenContext& context)
    : _context(context), _haggle(context, [this](eng::Button& stamp) { accept_from_stamp(stamp); }) {}

void SellScreen::accept_from_stamp(eng::Button& stamp) { _context.accept_customer_offer(&stamp); }

// The haggling flag changes only the title and the line under it; the takings are shown either
// way.
std::unique_ptr<eng::Control> SellScreen::_build_banner(bool haggling, int64_t sold_total, const RunState& state) const {
    const bool pc = _context.is_pc_landscape_viewport();
    auto row = std::make_unique<eng::HBoxContainer>("SellBannerRow");
    row->set_separation(12);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* texts = row->make_child<eng::VBoxContainer>();
    texts->set_separation(4);
    // The texts take all the spare width, which pushes the coin and the takings to the right end.
    texts->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    texts->set_mouse_filter(eng::MouseFilter::IGNORE);
    texts->add(PaperLabel::make(haggling ? "支起摊子 · 等客来" : "出摊卖货 · 接客中", pc ? 26 : 24, PaperStyle::INK))
        ->set_name("SellBannerTitle");
    const std::string sub = haggling ? std::string("客人出价了 · 接还是拒")
                                     : eng::Log::format("今天成交 %lld 件 · 没卖的明天接着摆", eng::lld(sold_today_count(state)));
    texts->add(PaperLabel::make(sub, pc ? 16 : 15, PaperStyle::INK_SOFT))->set_name("SellBannerSub");
    auto coin = PaperStyle::make_coin_icon(pc ? 28 : 26);
    coin->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    row->add(std::move(coin));
    row->add(label("+" + std::to_string(sold_total), pc ? 32 : 30, PaperStyle::JADE_DEEP))->set_name("SellBannerTakings");

    auto banner = LobbyHomeStyle::make_note_panel(TradingWidgets::padded(std::move(row), 18, 10, 10), PaperStyle::Tone::PAPER_WARM, {},
                                                  false, false, BANNER_TILT_DEG);
    banner->set_name("SellSectionBanner");
    banner->set_mouse_filter(eng::MouseFilter::IGNORE);
    // Tape over both top corners.
    for (const float ax : {0.0f, 1.0f}) {
        eng::Control* tape = banner->add(LobbyHomeStyle::make_tape(58, ax == 0.0f ? -24 : 24));
        // The tape's right and bottom offsets are worked out from its left and top ones, so pin_at
        // has to run first. The two tapes mirror each other: the left one starts 16 before the
        // left edge, and the right one ends at -42 + 58 = 16 past the right edge.
        TradingWidgets::pin_at(*tape, ax, 0.0f, Vec2f(ax == 0.0f ? -16.0f : -42.0f, -8.0f));
        tape->set_offset(eng::SIDE_RIGHT, tape->offset(eng::SIDE_LEFT) + 58.0f);
        tape->set_offset(eng::SIDE_BOTTOM, tape->offset(eng::SIDE_TOP) + 20.0f);
    }
    return banner;
}

// The text column is filled first, then moved into the paper, which sits in a tilted frame so that
// paper and stamp turn together. The stamp is a later child of the frame, not of the paper's
// padded column, so it can lie over the corner without taking part in the column's layout.
std::unique_ptr<eng::Control> SellScreen::_build_receipt(const RunState& state, int64_t sold_total) const {
    const bool pc = _context.is_pc_landscape_viewport();
    auto column = std::make_unique<eng::VBoxContainer>("SellReceiptColumn");
    column->set_separation(8);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);

    auto* head = column->make_child<eng::HBoxContainer>();
    head->set_mouse_filter(eng::MouseFilter::IGNORE);
    head->add(label("今 日 流 水", pc ? 24 : 26, PaperStyle::INK))->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    head->add(label(eng::Log::format("· 第 %lld 天 ·", eng::lld(state.day)), pc ? 16 : 18, PaperStyle::INK_SOFT));
    column->add(ScreenWidgets::dashed_hairline());

    auto* income = column->make_child<eng::HBoxContainer>();
    income->set_mouse_filter(eng::MouseFilter::IGNORE);
    income->add(label("今日收入", pc ? 22 : 24, PaperStyle::INK))->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    income->add(label("+" + std::to_string(sold_total), pc ? 44 : 48, PaperStyle::JADE_DEEP))->set_name("SellReceiptIncome");

    auto* figures = column->make_child<eng::HBoxContainer>();
    figures->set_mouse_filter(eng::MouseFilter::IGNORE);
    figures->add(label(eng::Log::format("余货 %lld 件 → 明日续摊", eng::lld(state.display_jewelry.size())), pc ? 16 : 18,
                       PaperStyle::INK_SOFT))
        ->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    figures->add(label(eng::Log::format("流量 %lld 人", eng::lld(sold_today_count(state))), pc ? 16 : 18,
                       PaperStyle::INK_SOFT));
    // Room under the figures for the stamp over the corner.
    column->make_child<eng::Control>()->set_custom_minimum_size(Vec2f(0, 16));

    auto card = std::make_unique<TiltedFrame>("SellWrapReceipt");
    card->set_tilt_degrees(RECEIPT_TILT_DEG);
    card->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* paper = card->make_child<eng::PanelContainer>("SellReceiptPaper");
    eng::StyleBox box = eng::StyleBox::flat(PaperStyle::CREAM);
    box.border_color = PaperStyle::INK;
    box.set_border_width_all(2);
    box.set_corner_radius_all(6);
    box.shadow_color = eng::Color(0, 0, 0, 0.2);
    box.shadow_size = 6;
    box.shadow_offset = Vec2f(2, 4);
    paper->add_theme_stylebox_override("panel", eng::make_style_box(box));
    paper->set_mouse_filter(eng::MouseFilter::IGNORE);
    paper->add(TradingWidgets::padded(std::move(column), 22, 16, 14));
    auto stamp = PaperStyle::make_stamp("结清", PaperStyle::JADE_SHADOW, -12);
    stamp->set_name("SellReceiptStamp");
    // Measured before the move, since the pointer is empty afterwards. A stamp of 80 by 40 gets
    // the offsets -90 and -32 from the bottom right corner, so it ends 10 inside the right edge
    // and 8 below the bottom one.
    const Vec2f size = stamp->combined_minimum_size();
    eng::Control* placed = card->add(std::move(stamp));
    TradingWidgets::pin_at(*placed, 1.0f, 1.0f, Vec2f(-size.x - 10.0f, -size.y + 8.0f));
    return card;
}

// The shelf and the haggle stack share the width left after the gap at 1.15 to 0.85. Of 1018, the
// gap takes 18 and the rest splits into 575 and 425, unless a column's minimum width is larger.
std::unique_ptr<eng::Control> SellScreen::_build_pc_haggle_layout(const JewelryData* jewelry, const RunState& state) const {
    auto layout = std::make_unique<eng::HBoxContainer>("SellPCHaggleLayout");
    layout->set_separation(18);
    layout->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    layout->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    layout->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* shelf_column = layout->make_child<eng::VBoxContainer>("SellPCShelfColumn");
    shelf_column->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    shelf_column->set_stretch_ratio(1.15f);
    shelf_column->set_mouse_filter(eng::MouseFilter::IGNORE);
    // The same height whatever the count: the shelf scrolls.
    shelf_column->add(SellShelf::build_wood_shelf(state, true, SellShelf::shelf_height(true, _context.viewport_size())));
    eng::Control* stack = layout->add(_haggle.build_interaction_stack(jewelry, state));
    stack->set_stretch_ratio(0.85f);
    return layout;
}

void SellScreen::render(Phase phase) {
    (void)phase;
    GameService* game = _context.game();
    eng::VBoxContainer* center = _context.center();
    // Without a game or a center container nothing is built.
    if (!game || !center) return;
    const RunState& state = game->state;
    const bool pc = _context.is_pc_landscape_viewport();
    const JewelryData* piece = offered_piece(state);
    const int64_t takings = state.cash_earned_today;
    // Both parts of the key matter, as a new run can reach a day number already seen. Later
    // renders of the same day skip the decoding, and the starting day of -1 makes the first render
    // differ.
    if (_pictures_warmed_for != std::make_pair(state.run_seed, state.day)) {
        _pictures_warmed_for = {state.run_seed, state.day};
        // Decoded side by side before the shelf and the haggle card bake the pieces.
        JewelryThumbnailView::decode_product_pictures(state.display_jewelry);
    }

    center->add(_build_banner(state.current_customer_offer > 0, takings, state));
    // Both branches return, so while an offer stands neither the receipt nor the button that ends
    // the phase is built.
    if (piece) {
        if (pc) {
            center->add(_build_pc_haggle_layout(piece, state));
            return;
        }
        center->add(SellShelf::build_wood_shelf(state, false, SellShelf::shelf_height(false, _context.viewport_size())));
        // The stamps are left out of the stack here because they go to the bottom container next;
        // leaving the flag at its default would show them twice.
        center->add(_haggle.build_interaction_stack(piece, state, false));
        if (eng::VBoxContainer* bottom = _context.bottom()) bottom->add(_haggle.build_action_stamps(state));
        return;
    }

    const bool day_done = state.customer_visits_remaining <= 0;
    int shelf_height = SellShelf::shelf_height(pc, _context.viewport_size());
    // Only a stall with nothing to show and nothing earned gets this note; one that has sold out
    // does not. The 52 comes off after shelf_height has clamped, so a desktop shelf of 360 becomes
    // 308, below the usual minimum.
    if (state.display_jewelry.empty() && takings <= 0) {
        center->add(TradingWidgets::note_card("今日没有成品，可以直接收摊交租。"));
        // On the desktop the note takes its room from the shelf, so the way on stays on screen.
        if (pc) shelf_height -= EMPTY_STALL_NOTE_ROOM;
    }
    // The shelf stays up, empty or not, until the desktop's receipt takes its place.
    if (!(pc && day_done)) center->add(SellShelf::build_wood_shelf(state, pc, shelf_height));
    // Portrait shows the receipt under the shelf, while the desktop shows it instead of the shelf.
    if (day_done) {
        eng::Control* receipt = center->add(_build_receipt(state, takings));
        // A slip, not a banner: across the whole desktop width its tilt would read as a slope.
        if (pc) {
            receipt->set_custom_minimum_size(Vec2f(PC_RECEIPT_WIDTH, 0.0f));
            receipt->set_h_size_flags(eng::SIZE_SHRINK_CENTER);
        }
    } else if (!state.display_jewelry.empty()) {
        center->add(TradingWidgets::note_card(
            eng::Log::format("今天还会来 %lld 位客人 · 慢慢等", eng::lld(state.customer_visits_remaining))));
    }
    std::vector<std::unique_ptr<eng::Control>> buttons;
    // Offered whenever no piece is under offer, even with visits remaining, so the player can
    // close early. The press captures this, so the screen must outlive the button.
    auto leave = _context.widgets().make_tutorial_named_cta("收摊交租  →", PaperStyle::Tone::GOLD,
                                                            [this] { _context.advance_phase(); }, "TutorialTargetSellContinue");
    leave->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // Pushed one by one because a braced list would need to copy the unique_ptr.
    buttons.push_back(std::move(leave));
    auto row = ScreenWidgets::button_row(std::move(buttons), 12);
    if (pc) {
        // Clear of the receipt's stamp over its bottom corner.
        center->add(ScreenWidgets::with_top_margin(std::move(row), 12, "SellContinueMargin"));
    } else if (eng::VBoxContainer* bottom = _context.bottom()) {
        bottom->add(std::move(row));
    }
}

}  // namespace lm
