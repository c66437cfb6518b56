/*
 * Builds the buy phase's view tree from the game state and carries the market's scroll position
 * from one tree to the next. before_rebuild captures the offsets from the old tree; render then
 * fills the center with the header and either the two-column grid or the stall table, restores the
 * matching offset, and puts the footer in the bottom bar. The two scroll helpers belong to the
 * screen and so outlast each tree, while the scroll areas are held by weak references because the
 * tree owns them.
 */
#include "ui/trading/buy_phase_screen.h"

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/box_container.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_container.h"
#include "render/jade_spawner.h"
#include "services/game_service.h"
#include "ui/common/stone_thumbnail_view.h"
#include "ui/common/stone_view_layers.h"
#include "ui/processing/processing_workspace.h"
#include "ui/screen_context.h"
#include "ui/trading/buy_stall_table.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/screen_widgets.h"

namespace lm {

using eng::Vec2f;

namespace {

// Both the strip's minimum height and the base of the sticker's bottom offset, so a change here
// resizes the two together.
constexpr float HEADER_HEIGHT = 66.0f;
// Room at the header's right end that the income sticker overlaps, and how far it reaches above.
constexpr float STICKER_ROOM = 132.0f;
constexpr float STICKER_RISE = 8.0f;
constexpr float STICKER_TILT = 4.0f;

// The area name has to stay the one that _render_market_grid gives its scroll container.
TradingDragScroll::Options market_options() {
    TradingDragScroll::Options o;
    o.axis = TradingDragScroll::Axis::VERTICAL;
    o.area_name = BuyPhaseScreen::MARKET_SCROLL_NAME;
    // The thumbnail's own layers never take the pointer.
    o.skip_inside = [](const eng::Node& node) { return dynamic_cast<const StoneThumbnailView*>(&node) != nullptr; };
    return o;
}

TradingDragScroll::Options stall_options() {
    TradingDragScroll::Options o;
    o.axis = TradingDragScroll::Axis::HORIZONTAL;
    o.area_name = BuyStallTable::SCROLL_NAME;
    return o;
}

}  // namespace

BuyPhaseScreen::BuyPhaseScreen(ScreenContext& context)
    : _context(context), _cards(context), _market_scroll(market_options()), _stall_scroll(stall_options()) {}

// ---- Hooks of the frame ------------------------------------------------------------------------------------

void BuyPhaseScreen::reset_on_route() {
    _market_scroll.reset();
    _stall_scroll.reset();
    drop_view_references();
}

// Has to run while the center still holds the old view, since the offsets are read from there.
// Both scrolls are captured although a render builds just one of the two layouts, so no viewport
// check is needed here.
void BuyPhaseScreen::before_rebuild(Phase phase) {
    if (phase == Phase::BUY) {
        const eng::Node* center = _context.center();
        _market_scroll.capture(center);
        _stall_scroll.capture(center);
        return;
    }
    // Another phase: the next day's market starts at its beginning.
    _market_scroll.forget_offset(false);
    _stall_scroll.forget_offset(true);
}

// Lets go of the scroll areas without touching the offsets kept in the scroll helpers, so a plain
// rebuild can still restore them.
void BuyPhaseScreen::drop_view_references() {
    _market_area.reset();
    _stall_area.reset();
}

eng::ScrollContainer* BuyPhaseScreen::market_area() const { return eng::alive(_market_area); }
eng::ScrollContainer* BuyPhaseScreen::stall_area() const { return eng::alive(_stall_area); }

float BuyPhaseScreen::bottom_min_height(Phase phase, bool landscape, eng::Vec2f viewport) const {
    if (phase != Phase::BUY) return 0.0f;
    // The ratio is tested as a product, which needs no division by the height. With a height of
    // 800 the limit is 800 * 1.25 = 1000: a width of 1000 gets the 42 bar, 999 the 112 one.
    if (landscape || viewport.x >= viewport.y * WIDE_BOTTOM_RATIO) return BOTTOM_MIN_HEIGHT_WIDE;
    return BOTTOM_MIN_HEIGHT_PORTRAIT;
}

void BuyPhaseScreen::render(Phase phase) {
    eng::VBoxContainer* center = _context.center();
    if (phase != Phase::BUY || !center) return;
    // What the scratch phase opens on is made ahead while the player buys: the jade pictures of the stones
    // bought so far decode on a worker, and the stone view's targets for the first one are prepared.
    if (const GameService* game = _context.game(); game && !game->state.owned_stones.empty()) {
        JadeSpawner::prefetch_textures(ProcessingWorkspace::owned_jade_paths(*game));
        // The index is used as a subscript without a further check, so it must lie inside
        // owned_stones; the test for an empty list above ensures that there is at least one stone
        // to open on.
        const int64_t opening = ProcessingWorkspace::opening_stone_index(*game, _context.selection().selected_stone_index);
        StoneViewLayers::prepare_for(game->state.owned_stones[static_cast<size_t>(opening)]);
    }
    center->add(build_buy_section_with_yesterday());
    if (_context.is_pc_landscape_viewport()) {
        // The table builder is a temporary. What remains of it is the tree, now owned by the
        // center, and the bindings made on _stall_scroll; the out parameter hands back the inner
        // scroll area, which would otherwise have to be searched for in that tree.
        eng::ScrollContainer* area = nullptr;
        center->add(BuyStallTable(_cards, _stall_scroll).build(_context.game(), _context.viewport_size().x, &area));
        _stall_area = eng::WeakRef<eng::ScrollContainer>(area);
        _stall_scroll.restore(area);
    } else {
        _render_market_grid();
    }
    // The bottom bar is optional: without one the market is still built, just with no footer.
    if (eng::VBoxContainer* bottom = _context.bottom()) bottom->add(build_footer());
}

// Relies on render having checked that the center exists; it is used here without another test. A
// missing game is allowed and leaves an empty grid that still scrolls and binds normally.
void BuyPhaseScreen::_render_market_grid() {
    const GameService* game = _context.game();
    eng::VBoxContainer* center = _context.center();
    auto* area = center->make_child<eng::ScrollContainer>(MARKET_SCROLL_NAME);
    area->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    area->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    area->set_horizontal_scroll_mode(eng::ScrollContainer::ScrollMode::DISABLED);
    area->set_vertical_scroll_mode(eng::ScrollContainer::ScrollMode::AUTO);
    area->set_mouse_filter(eng::MouseFilter::PASS);
    auto* grid = area->make_child<eng::GridContainer>(MARKET_GRID_NAME);
    grid->set_columns(2);
    grid->set_h_separation(10);
    grid->set_v_separation(10);
    grid->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    grid->set_mouse_filter(eng::MouseFilter::PASS);
    if (game) {
        const auto& market = game->state.generated_stones;
        // The index handed to the card is the stone's position in generated_stones at build time.
        // It goes stale once the list changes, which is why the grid is built anew instead of
        // being patched.
        for (size_t i = 0; i < market.size(); ++i) grid->add(_cards.stone_market_card(market[i], static_cast<int64_t>(i)));
    }
    _market_scroll.bind(area, area);
    _market_area = eng::WeakRef<eng::ScrollContainer>(area);
    // Restoring comes last because the scroll range depends on the content: before the cards are
    // in the grid there is nothing to scroll over.
    _market_scroll.restore(area);
}

// ---- Header ----------------------------------------------------------------------------------------------

std::unique_ptr<eng::Control> BuyPhaseScreen::buy_market_header_panel(const std::string& title, const std::string& sub) {
    auto panel = std::make_unique<eng::PanelContainer>("BuyMarketHeaderPanel");
    eng::StyleBox box = PaperStyle::chip_box(PaperStyle::Tone::PAPER_WARM);
    box.set_content_margins(16, 8, 16, 8);
    panel->add_theme_stylebox_override("panel", eng::make_style_box(box));
    panel->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* row = panel->make_child<eng::HBoxContainer>();
    row->set_separation(12);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    row->add(PaperLabel::make(title, 24, PaperStyle::INK, PaperLabel::Layout::LINE, "BuyMarketHeaderTitle"));
    auto subtitle = PaperLabel::make(sub, 15, PaperStyle::INK_SOFT, PaperLabel::Layout::LINE, "BuyMarketHeaderSub");
    // The subtitle takes the width left over by the title and ends in an ellipsis when that is too
    // little, so a narrow window shortens the subtitle and not the title.
    subtitle->set_text_overrun_behavior(eng::Label::OverrunBehavior::TRIM_ELLIPSIS);
    subtitle->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    row->add(std::move(subtitle));
    return panel;
}

std::unique_ptr<eng::Control> BuyPhaseScreen::build_buy_section_with_yesterday() const {
    const GameService* game = _context.game();
    auto strip = std::make_unique<eng::Control>("BuyMarketHeader");
    strip->set_custom_minimum_size(Vec2f(0, HEADER_HEIGHT));
    strip->set_mouse_filter(eng::MouseFilter::IGNORE);

    eng::Control* banner = strip->add(buy_market_header_panel(HEADER_TITLE, HEADER_SUB));
    banner->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    // The banner stops 132 - 24 = 108 short of the strip's right edge. The sticker starts at 132
    // from that edge, so the two overlap by 24.
    banner->set_offset(eng::SIDE_RIGHT, -STICKER_ROOM + 24.0f);

    // A missing game and a zero or negative income all show as +0, which keeps the fixed plus sign
    // in the label correct.
    const int64_t income = game && game->state.cash_earned_yesterday > 0 ? game->state.cash_earned_yesterday : 0;
    auto content = std::make_unique<eng::VBoxContainer>();
    content->set_separation(0);
    content->set_mouse_filter(eng::MouseFilter::IGNORE);
    content->add(PaperLabel::make("昨日入账", 13, PaperStyle::INK_SOFT));
    auto* amount_row = content->make_child<eng::HBoxContainer>();
    amount_row->set_separation(4);
    amount_row->set_mouse_filter(eng::MouseFilter::IGNORE);
    amount_row->add(PaperStyle::make_coin_icon(18));
    amount_row->add(PaperLabel::make(eng::Log::format("+%lld", eng::lld(income)), 22, PaperStyle::JADE_DEEP,
                                     PaperLabel::Layout::LINE, "BuyIncomeAmount"));
    auto sticker = LobbyHomeStyle::make_note_panel(std::move(content), PaperStyle::Tone::PAPER_WARM, Vec2f(112, 0),
                                                   false, true, STICKER_TILT);
    sticker->set_name("BuyIncomeSticker");
    sticker->set_mouse_filter(eng::MouseFilter::IGNORE);
    eng::Control* placed = strip->add(std::move(sticker));
    // With both side anchors on the right edge, the offsets count from there: the sticker runs
    // from -132 to -8, 124 wide, and follows the edge when the strip is resized. Vertically it
    // runs from -8 to 58, as high as the strip but shifted up by the rise.
    placed->set_anchor(eng::SIDE_LEFT, 1.0f);
    placed->set_anchor(eng::SIDE_RIGHT, 1.0f);
    placed->set_offset(eng::SIDE_LEFT, -STICKER_ROOM);
    placed->set_offset(eng::SIDE_RIGHT, -8.0f);
    placed->set_offset(eng::SIDE_TOP, -STICKER_RISE);
    placed->set_offset(eng::SIDE_BOTTOM, HEADER_HEIGHT - STICKER_RISE);
    return strip;
}

// ---- Footer ----------------------------------------------------------------------------------------------

void BuyPhaseScreen::apply_buy_footer_button_density(eng::Button& button, int tone) {
    button.set_font_size(FOOTER_FONT_SIZE);
    // The zero minimum width leaves the button's width to its text and the row's stretch ratios;
    // just the height is fixed.
    button.set_custom_minimum_size(Vec2f(0, FOOTER_BUTTON_HEIGHT));
    BuyMarketCards::set_market_compact_button_tone(button, tone);
}

// Reads the stone count and cash once, while building. The labels do not update themselves, so a
// purchase shows up here only after the footer is built again.
std::unique_ptr<eng::Control> BuyPhaseScreen::build_footer() const {
    const GameService* game = _context.game();
    const ScreenWidgets& widgets = _context.widgets();
    auto row = std::make_unique<eng::HBoxContainer>("BuyFooterRow");
    row->set_separation(10);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);

    auto chip = std::make_unique<eng::PanelContainer>("BuySummaryChip");
    eng::StyleBox box = PaperStyle::chip_box(PaperStyle::Tone::PAPER_COOL);
    // Only the side margins are replaced; the top and bottom ones stay as chip_box set them.
    box.content_margin[eng::SIDE_LEFT] = 12;
    box.content_margin[eng::SIDE_RIGHT] = 12;
    chip->add_theme_stylebox_override("panel", eng::make_style_box(box));
    chip->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    chip->set_stretch_ratio(0.7f);
    chip->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* summary = chip->make_child<eng::HBoxContainer>();
    summary->set_separation(6);
    summary->set_alignment(eng::BoxContainer::Alignment::CENTER);
    summary->set_mouse_filter(eng::MouseFilter::IGNORE);
    const int64_t owned = game ? static_cast<int64_t>(game->state.owned_stones.size()) : 0;
    summary->add(PaperLabel::make(eng::Log::format("已选 %lld 块", eng::lld(owned)), 17, PaperStyle::INK,
                                  PaperLabel::Layout::LINE, "BuySummaryOwned"));
    summary->add(PaperStyle::make_coin_icon(18));
    summary->add(PaperLabel::make(eng::Log::format("现金 %lld", eng::lld(game ? game->state.cash : 0)), 17,
                                  PaperStyle::INK, PaperLabel::Layout::LINE, "BuySummaryCash"));
    row->add(std::move(chip));

    // The press handlers capture this pointer by value instead of the screen, so they depend on
    // the context outliving the buttons. Both buttons make the same advance_phase call and differ
    // in look, width and name.
    ScreenContext* context = &_context;
    auto skip = widgets.make_cta("跳过", PaperStyle::Tone::PAPER, [context] { context->advance_phase(); });
    skip->set_name("BuySkipButton");
    apply_buy_footer_button_density(*skip, PaperStyle::Tone::PAPER);
    skip->set_stretch_ratio(0.4f);
    row->add(std::move(skip));

    auto go_on = widgets.make_tutorial_named_cta("买完了，去加工 →", PaperStyle::Tone::GOLD,
                                                 [context] { context->advance_phase(); }, CONTINUE_TARGET);
    apply_buy_footer_button_density(*go_on, PaperStyle::Tone::GOLD);
    go_on->set_stretch_ratio(1.0f);
    row->add(std::move(go_on));
    return row;
}

}  // namespace lm
