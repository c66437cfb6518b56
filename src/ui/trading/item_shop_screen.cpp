/*
 * Draws the item shop phase and keeps track of which item's detail is open. A rebuild runs through
 * before_rebuild, render and after_render: the old detail layer is removed, the banner, offers,
 * owned strip and buttons are built from the run, and the detail is mounted again if a selection
 * is still set. The selection is either an offer index or an owned item's id, and setting one
 * clears the other. Controls belong to the view tree, and the screen holds the detail layer only
 * by a weak reference. Taps change the selection or call the game, and the display follows from
 * the next refresh.
 */
#include "ui/trading/item_shop_screen.h"

#include <algorithm>

#include "data/run_state.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_container.h"
#include "services/game_service.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/item_config.h"
#include "systems/runtime/permanent_mode_config.h"
#include "ui/screen_context.h"
#include "ui/trading/item_detail_overlay.h"
#include "ui/trading/item_icons.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/screen_widgets.h"
#include "ui/visual/trading_widgets.h"

namespace lm {

using eng::Vec2f;

namespace {

constexpr float BANNER_TILT = -1.2f;
// The two widths bound an offer card in the landscape grid. The portrait column does not use them
// and lets its cards fill the width.
constexpr float CARD_MIN_WIDTH_LANDSCAPE = 400.0f;
constexpr float CARD_MAX_WIDTH_LANDSCAPE = 520.0f;
constexpr float CARD_MIN_HEIGHT = 112.0f;
constexpr float CARD_BUTTON_HEIGHT = 40.0f;
constexpr int CARD_BUTTON_FONT = 18;
constexpr float FOOTER_BUTTON_HEIGHT = 50.0f;
constexpr int FOOTER_BUTTON_FONT = 20;
// A faded card of a bought offer.
constexpr eng::Color BOUGHT_DIM{0.78, 0.78, 0.76, 0.8};

TradingDragScroll::Options inventory_options() {
    TradingDragScroll::Options o;
    o.axis = TradingDragScroll::Axis::HORIZONTAL;
    // Only the strip's own drags are remembered, not the wheel or the bar.
    o.area_name.clear();
    o.tap_suppress_msec = ItemShopScreen::ITEM_INVENTORY_TAP_SUPPRESS_MSEC;
    return o;
}

// Sets the minimum width to 0 along with the height, so a caller that wants a certain width has to
// set it after this call.
void compact(eng::Button& button, float height, int font) {
    button.set_font_size(font);
    button.set_custom_minimum_size(Vec2f(0, height));
}

}  // namespace

ItemShopScreen::ItemShopScreen(ScreenContext& context) : _context(context), _inventory_scroll(inventory_options()) {
    // The item pictures load with the screen, so a rebuild loads nothing.
    ItemIcons::preload();
}

// ---- Hooks of the frame ------------------------------------------------------------------------------------

void ItemShopScreen::reset_on_route() {
    // Routing freed every overlay; the selection itself stays, as the run does.
    _item_detail_overlay.reset();
    _inventory_scroll.reset();
    drop_view_references();
}

// Selection and layer go together here. An offer index belongs to one day's list and must not
// carry over into another phase.
void ItemShopScreen::on_phase_changed() {
    _clear_item_detail_selection();
    _clear_item_detail_overlay();
}

void ItemShopScreen::clear_item_detail_selection() {
    _clear_item_detail_selection();
    _clear_item_detail_overlay();
}

// The layer goes at each rebuild because its texts and price were taken from the run when it was
// built. The selection stays while the phase is still the item shop, which is what lets
// after_render open the same item again.
void ItemShopScreen::before_rebuild(Phase phase) {
    _clear_item_detail_overlay();
    if (phase != Phase::ITEM_SHOP) _clear_item_detail_selection();
}

void ItemShopScreen::drop_view_references() {
    _inventory_area.reset();
    // A press the rebuild cut off tracks nothing any more.
    _inventory_scroll.end(nullptr);
}

// Runs after render so that the detail layer is added to the screen later than the shop's own
// controls. before_rebuild has already removed the earlier layer, so two do not pile up.
void ItemShopScreen::after_render(Phase phase) {
    if (phase == Phase::ITEM_SHOP) _mount_item_detail_overlay();
}

// An ordinary run has room for each configured item. A permanent field adds the endless-mode items
// and has a fixed lower limit, and the larger of the two counts.
int64_t ItemShopScreen::item_inventory_capacity() const {
    int64_t capacity = static_cast<int64_t>(ItemConfig::rogue_item_defs().size());
    const GameService* game = _context.game();
    if (game && PermanentModeConfig::is_permanent_field(game->state.field)) {
        capacity = std::max<int64_t>(PermanentModeConfig::PERMANENT_ITEM_SLOT_CAPACITY,
                                     capacity + static_cast<int64_t>(PermanentModeConfig::INFINITE_ITEM_IDS.size()));
    }
    // Keeps the result at 1 or more even with an empty item configuration, so callers never have
    // to handle a capacity of 0.
    return std::max<int64_t>(1, capacity);
}

// ---- The screen ------------------------------------------------------------------------------------------

void ItemShopScreen::render(Phase phase) {
    GameService* game = _context.game();
    eng::VBoxContainer* center = _context.center();
    // The helpers called below, such as _render_offers and item_card, use the game without testing
    // it again, so this check has to stay ahead of them.
    if (phase != Phase::ITEM_SHOP || !game || !center) return;
    // Comes before any offer or price is drawn, so the shop is shown with the cash the tutorial
    // step needs.
    if (_context.tutorial_active()) game->ensure_tutorial_shop_cash();
    const bool landscape = _context.is_pc_landscape_viewport();
    const RunState& run = game->state;

    const int64_t slots = FieldConfig::daily_shop_item_count(run.field);
    const std::string sub = PermanentModeConfig::is_permanent_field(run.field)
                                ? std::string(BANNER_SUB_PERMANENT)
                                : eng::Log::format("每日 %lld 件 · 重复购买可升级", eng::lld(slots));
    // The row spans the column and centres the banner inside it, so the banner keeps its own width
    // and is not stretched.
    auto banner_row = std::make_unique<eng::HBoxContainer>("ItemShopBannerRow");
    banner_row->set_alignment(eng::BoxContainer::Alignment::CENTER);
    banner_row->set_mouse_filter(eng::MouseFilter::IGNORE);
    banner_row->add(shop_section_banner(BANNER_TITLE, sub));
    center->add(std::move(banner_row));

    auto* offers = center->make_child<eng::ScrollContainer>(OFFERS_SCROLL_NAME);
    offers->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    offers->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    // With sideways scrolling off, the offers are laid out to the width of the area and only move
    // up and down.
    offers->set_horizontal_scroll_mode(eng::ScrollContainer::ScrollMode::DISABLED);
    offers->set_vertical_scroll_mode(eng::ScrollContainer::ScrollMode::AUTO);
    offers->set_mouse_filter(eng::MouseFilter::PASS);
    _render_offers(*offers, landscape);

    // The buttons outlive this call, so their callbacks copy this pointer by value. A reference to
    // the local variable would dangle as soon as render returned.
    ScreenContext* context = &_context;
    const ScreenWidgets& widgets = _context.widgets();
    if (landscape) {
        auto* footer = center->make_child<eng::HBoxContainer>("ItemShopFooter");
        footer->set_separation(14);
        footer->set_mouse_filter(eng::MouseFilter::IGNORE);
        // The strip takes the spare width of the footer, while the button column beside it asks
        // only for its fixed minimum.
        auto strip = owned_items_strip();
        strip->set_h_size_flags(eng::SIZE_EXPAND_FILL);
        footer->add(std::move(strip));
        auto* side = footer->make_child<eng::VBoxContainer>("ItemShopFooterButtons");
        side->set_separation(10);
        side->set_alignment(eng::BoxContainer::Alignment::CENTER);
        side->set_custom_minimum_size(Vec2f(FOOTER_COLUMN_WIDTH, 0));
        side->set_mouse_filter(eng::MouseFilter::IGNORE);
        // The cost is read while building, so the label shows the price of the next refresh as of
        // this rebuild.
        auto reroll = widgets.make_cta(eng::Log::format("刷新 %lld", eng::lld(game->shop_cash_refresh_cost())),
                                       PaperStyle::Tone::PAPER, [context] { context->refresh_shop_by_cash(); });
        reroll->set_name(REROLL_NAME);
        compact(*reroll, FOOTER_BUTTON_HEIGHT, FOOTER_BUTTON_FONT);
        ScreenWidgets::apply_coin_button_icon(*reroll);
        side->add(std::move(reroll));
        auto next = widgets.make_tutorial_named_cta("下一天", PaperStyle::Tone::GOLD,
                                                    [context] { context->advance_phase(); }, CONTINUE_TARGET);
        compact(*next, FOOTER_BUTTON_HEIGHT, FOOTER_BUTTON_FONT);
        side->add(std::move(next));
    } else {
        // In portrait the strip and the button are stacked in the centre column. No cash refresh
        // button is made here, and the continue button keeps the same tutorial target name as in
        // landscape.
        center->add(owned_items_strip());
        center->add(widgets.make_tutorial_named_cta("下一天进货  →", PaperStyle::Tone::GOLD,
                                                    [context] { context->advance_phase(); }, CONTINUE_TARGET));
    }
}

// Builds the cells first and lays them out afterwards, so both orientations show the same cards in
// the same order.
void ItemShopScreen::_render_offers(eng::Control& parent, bool landscape) {
    const RunState& run = _context.game()->state;
    const int64_t slots = FieldConfig::daily_shop_item_count(run.field);
    const int64_t offers = static_cast<int64_t>(run.shop_items.size());
    std::vector<std::unique_ptr<eng::Control>> cells;
    for (int64_t i = 0; i < offers; ++i) cells.push_back(item_card(run.shop_items[static_cast<size_t>(i)], i));
    // Fills the list up to the day's number of slots. With 3 offers and 4 slots there are 3 cards
    // and 1 empty place; with as many offers as slots or more, the loop adds nothing.
    for (int64_t i = offers; i < slots; ++i) cells.push_back(empty_shop_slot());

    if (landscape) {
        auto* row = parent.make_child<eng::HBoxContainer>("ItemShopOffersRow");
        row->set_h_size_flags(eng::SIZE_EXPAND_FILL);
        row->set_alignment(eng::BoxContainer::Alignment::CENTER);
        row->set_mouse_filter(eng::MouseFilter::PASS);
        auto* grid = row->make_child<eng::GridContainer>("ItemShopOffers");
        grid->set_columns(2);
        grid->set_h_separation(14);
        grid->set_v_separation(12);
        grid->set_mouse_filter(eng::MouseFilter::PASS);
        // Takes off a margin of 14 on both sides and the gap of 14 between the two columns, then
        // halves the rest. A viewport 1280 wide gives 619, held at 520; 900 gives 429, used as it
        // is; 700 gives 329, raised to 400.
        const float room = (_context.viewport_size().x - 2.0f * 14.0f - 14.0f) / 2.0f;
        const float width = eng::clampf(room, CARD_MIN_WIDTH_LANDSCAPE, CARD_MAX_WIDTH_LANDSCAPE);
        for (auto& cell : cells) {
            // Replaces only the minimum width. The height is read back from the cell, since the
            // cards and the empty slots have already set it.
            cell->set_custom_minimum_size(Vec2f(width, cell->custom_minimum_size().y));
            grid->add(std::move(cell));
        }
        return;
    }
    auto* column = parent.make_child<eng::VBoxContainer>("ItemShopOffers");
    column->set_separation(10);
    column->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    column->set_mouse_filter(eng::MouseFilter::PASS);
    for (auto& cell : cells) column->add(std::move(cell));
}

std::unique_ptr<eng::Control> ItemShopScreen::shop_section_banner(const std::string& title, const std::string& sub) const {
    auto content = std::make_unique<eng::VBoxContainer>("ItemShopBannerText");
    content->set_separation(2);
    content->set_mouse_filter(eng::MouseFilter::IGNORE);
    content->add(PaperLabel::make(title, 26, PaperStyle::INK, PaperLabel::Layout::CENTRED, "ItemShopBannerTitle"));
    content->add(PaperLabel::make(sub, 14, PaperStyle::INK_SOFT, PaperLabel::Layout::CENTRED, "ItemShopBannerSub"));
    auto banner = LobbyHomeStyle::make_note_panel(std::move(content), PaperStyle::Tone::PAPER_PINK, Vec2f(300, 0), false,
                                                  false, BANNER_TILT);
    banner->set_name("ItemShopBanner");
    banner->set_mouse_filter(eng::MouseFilter::IGNORE);
    // A strip of tape over each upper corner.
    for (bool right : {false, true}) {
        // The strip is added after the banner's content and hung from an upper corner. On the left
        // the offsets -14 to 40 make it 54 wide, and on the right -40 to 14 do the same from the
        // other edge. Top and bottom at -8 and 12 let it stick out above the paper. The tilt is
        // mirrored between the sides.
        eng::Panel* tape = banner->add(LobbyHomeStyle::make_tape(54, right ? 8.0f : -8.0f));
        const float anchor = right ? 1.0f : 0.0f;
        tape->set_anchor(eng::SIDE_LEFT, anchor);
        tape->set_anchor(eng::SIDE_RIGHT, anchor);
        tape->set_offset(eng::SIDE_LEFT, right ? -40.0f : -14.0f);
        tape->set_offset(eng::SIDE_RIGHT, right ? 14.0f : 40.0f);
        tape->set_offset(eng::SIDE_TOP, -8.0f);
        tape->set_offset(eng::SIDE_BOTTOM, 12.0f);
    }
    return banner;
}

// ---- Offer cards ------------------------------------------------------------------------------------------

std::unique_ptr<eng::Control> ItemShopScreen::item_card(const RogueItemDef& definition, int64_t index) {
    const RunState& run = _context.game()->state;
    const bool landscape = _context.is_pc_landscape_viewport();
    const auto& purchased = run.shop_purchased_indices;
    // Purchases are remembered by the place in today's list and not by item id, so a card is
    // marked as bought only for its own offer, even when the item itself is owned from earlier.
    const bool bought = std::find(purchased.begin(), purchased.end(), index) != purchased.end();
    const RogueItemState* owned = run.find_item(definition.item_id);
    const int64_t level = owned ? owned->level : 0;
    const int64_t maximum = ItemConfig::item_max_level(definition.item_id);
    // The owned state goes into the price, so the same item can cost a different amount as a first
    // purchase and as an upgrade.
    const int64_t price = ItemConfig::purchase_price(&definition, owned);

    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER);
    box.set_content_margins(12, 10, 12, 10);
    // The card takes the mouse itself, while the boxes and the icon inside it ignore it. A press
    // on the picture or the free space therefore reaches the card.
    auto card = TradingWidgets::boxed_panel(CARD_PREFIX + std::to_string(index), box, eng::MouseFilter::STOP);
    card->set_custom_minimum_size(Vec2f(0, CARD_MIN_HEIGHT));
    if (bought) {
        // A bought card is only dimmed and gets no press handler, so its detail cannot be opened
        // from the offers any more.
        card->set_modulate(BOUGHT_DIM);
    } else {
        ScreenContext* context = &_context;
        eng::Control* self = card.get();
        // The index is captured by value because the handler runs long after this call. It must
        // stay the place in run.shop_items, since the detail and the purchase both look the offer
        // up by it.
        card->gui_input.connect(*card, [this, context, self, index](const eng::InputEvent& event) {
            if (!event.is_primary_press()) return;
            context->play_ui_click();
            show_item_detail(index);
            self->accept_event();
        });
    }

    auto* body = card->make_child<eng::HBoxContainer>("ItemCardBody");
    body->set_separation(12);
    body->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto icon = ItemIcons::make_framed(definition.item_id, CARD_ICON_SIZE);
    icon->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    body->add(std::move(icon));
    auto* texts = body->make_child<eng::VBoxContainer>("ItemCardTexts");
    texts->set_separation(4);
    texts->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    texts->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* title = texts->make_child<eng::HBoxContainer>("ItemCardTitle");
    title->set_separation(8);
    title->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto name =
        PaperLabel::make(definition.display_name, 20, PaperStyle::INK, PaperLabel::Layout::LINE, "ItemCardName");
    name->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    title->add(std::move(name));
    // Landscape writes the level as a chip, and portrait shows it as pips. Both get the same two
    // numbers.
    auto level_display = landscape ? item_card_level_chip(level, maximum) : ScreenWidgets::level_pips(level, maximum);
    level_display->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    title->add(std::move(level_display));
    texts->add(PaperLabel::make(definition.description, 15, PaperStyle::INK_SOFT, PaperLabel::Layout::WRAPPED,
                                "ItemCardDescription"));

    auto* buttons = texts->make_child<eng::HBoxContainer>("ItemCardButtons");
    buttons->set_alignment(eng::BoxContainer::Alignment::END);
    buttons->set_mouse_filter(eng::MouseFilter::IGNORE);
    const ScreenWidgets& widgets = _context.widgets();
    std::unique_ptr<eng::Button> button;
    if (bought) {
        // No action is passed, as the button only states that the offer is gone. It keeps a name
        // of its own, different from that of a button that can buy.
        button = widgets.make_cta("已购买", PaperStyle::Tone::PAPER, nullptr);
        button->set_name(BOUGHT_PREFIX + std::to_string(index));
        button->set_disabled(true);
    } else {
        GameService* game = _context.game();
        // Buys straight from the card without opening the detail. The index is copied into the
        // callback, and the game object must outlive the button.
        button = widgets.make_cta(eng::Log::format("%lld 买入", eng::lld(price)), PaperStyle::Tone::GOLD,
                                  [game, index] { game->buy_shop_item(index); });
        // During the tutorial the recommended offer's button takes the fixed target name in place
        // of its numbered one. Code that looks buttons up by BUY_PREFIX will not find that card
        // then.
        const bool target = _context.tutorial_active() && index == game->tutorial_recommended_shop_index();
        button->set_name(target ? std::string(BUY_TARGET) : BUY_PREFIX + std::to_string(index));
        ScreenWidgets::apply_coin_button_icon(*button);
    }
    compact(*button, CARD_BUTTON_HEIGHT, CARD_BUTTON_FONT);
    button->set_h_size_flags(eng::SIZE_SHRINK_END);
    // Has to follow compact, which resets the minimum width to 0. The width of 130 gives the buy
    // and bought buttons the same least size.
    button->set_custom_minimum_size(Vec2f(130, CARD_BUTTON_HEIGHT));
    buttons->add(std::move(button));
    return card;
}

std::unique_ptr<eng::Control> ItemShopScreen::item_card_level_chip(int64_t level, int64_t maximum) {
    // Both numbers are brought into range before they are printed: a level below 0 shows as 0 and
    // a maximum below 1 as 1.
    const int64_t shown = std::max<int64_t>(0, level);
    const int64_t top = std::max<int64_t>(1, maximum);
    // Up to the limit the chip gives both numbers, as in "Lv 3/5". Above it the maximum is left
    // out and the same level reads "Lv 3", which keeps the chip short.
    const std::string text = top > LEVEL_CHIP_TEXT_ONLY_ABOVE
                                 ? eng::Log::format("Lv %lld", eng::lld(shown))
                                 : eng::Log::format("Lv %lld/%lld", eng::lld(shown), eng::lld(top));
    eng::StyleBox box = PaperStyle::chip_box(PaperStyle::Tone::PAPER_COOL);
    box.set_content_margins(8, 2, 8, 3);
    auto chip = TradingWidgets::boxed_panel("ItemLevelChip", box, eng::MouseFilter::IGNORE);
    chip->add(PaperLabel::make(text, 14, PaperStyle::INK, PaperLabel::Layout::CENTRED, "ItemLevelChipText"));
    return chip;
}

std::unique_ptr<eng::Control> ItemShopScreen::empty_shop_slot() {
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER_COOL, 2);
    // Only the paper and its border are made see-through. The slot has no contents, and it shares
    // the minimum height of the cards so that the rows line up.
    box.bg_color.a = 0.45;
    box.border_color.a = 0.3;
    auto slot = TradingWidgets::boxed_panel(EMPTY_SLOT_NAME, box, eng::MouseFilter::IGNORE);
    slot->set_custom_minimum_size(Vec2f(0, CARD_MIN_HEIGHT));
    return slot;
}

// ---- The detail selection -----------------------------------------------------------------------------------

void ItemShopScreen::show_item_detail(int64_t index) {
    // The owned id must be cleared as well, because _mount_item_detail_overlay looks at it first
    // and would show that item in place of the offer.
    _shop_detail_item_index = index;
    _owned_item_detail_id.clear();
    // Nothing is built here. The detail appears when the refresh rebuilds the screen and
    // after_render finds the selection.
    _context.refresh();
}

void ItemShopScreen::show_owned_item_detail(const std::string& item_id) {
    // The index -1 stands for no offer. It also makes buy_detail_shop_item_by_coin return at once
    // while an owned item is shown.
    _shop_detail_item_index = -1;
    _owned_item_detail_id = item_id;
    _context.refresh();
}

// No refresh is needed, since removing the layer uncovers a shop that has not changed. The
// selection has to be cleared too, or the next rebuild would open the detail again.
void ItemShopScreen::close_item_detail() {
    _context.play_ui_click();
    _clear_item_detail_selection();
    _clear_item_detail_overlay();
}

void ItemShopScreen::buy_detail_shop_item_by_coin() {
    if (_shop_detail_item_index < 0) return;
    GameService* game = _context.game();
    // Only a successful purchase drops the selection. After a failed one it stays, so the refresh
    // below brings the same card back with current values.
    if (game && game->buy_shop_item(_shop_detail_item_index)) _clear_item_detail_selection();
    _context.refresh();
}

void ItemShopScreen::_clear_item_detail_selection() {
    _shop_detail_item_index = -1;
    _owned_item_detail_id.clear();
}

void ItemShopScreen::_clear_item_detail_overlay() {
    // The layer may already have been freed with the view, so the weak reference is checked first.
    // The removal is queued because closing is started by a control inside this very layer, which
    // is still handling its press.
    if (eng::Control* overlay = eng::alive(_item_detail_overlay)) overlay->queue_free();
    _item_detail_overlay.reset();
}

// Turns the selection into a layer on the screen. It expects the earlier layer to be gone, because
// the reference is simply overwritten at the end.
void ItemShopScreen::_mount_item_detail_overlay() {
    const GameService* game = _context.game();
    if (!game) return;
    std::optional<ItemDetailOverlay::Content> content;
    if (!_owned_item_detail_id.empty()) {
        content = ItemDetailOverlay::for_owned(game->state, _owned_item_detail_id);
        // A selection the run no longer matches is forgotten here, so later rebuilds do not look
        // for it again. The offer branch does the same by going back to -1.
        if (!content) _owned_item_detail_id.clear();
    } else if (_shop_detail_item_index >= 0) {
        content = ItemDetailOverlay::for_offer(game->state, _shop_detail_item_index);
        if (!content) _shop_detail_item_index = -1;
    }
    if (!content) return;
    // Both callbacks capture this screen, so it has to outlive the layer. The content itself is a
    // local, which is enough because build copies what it shows.
    auto overlay = ItemDetailOverlay::build(*content, _context.widgets(), [this] { close_item_detail(); },
                                            [this] { buy_detail_shop_item_by_coin(); });
    // The context's screen takes ownership of the layer. Only a weak reference is kept, so a layer
    // freed together with the view leaves no dangling pointer behind.
    _item_detail_overlay = eng::WeakRef<eng::Control>(_context.screen().add(std::move(overlay)));
}

}  // namespace lm
