/*
 * Builds the popup card that shows one shop item in full, in two steps. First a Content is
 * gathered from the run, either for an offer on today's list or for an item already owned, and an
 * empty result means there is nothing to show. Then build turns that Content into a full-screen
 * layer holding the card, with the effect ladder in its scrolling middle. Whether Content carries
 * a price is what separates the two modes: it picks the note and decides if a purchase button
 * exists. Nothing is kept between calls, so the caller owns the returned layer and must build a
 * new one when the run changes.
 */
#include "ui/trading/item_detail_overlay.h"

#include <vector>

#include "data/run_state.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/box_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "systems/runtime/item_config.h"
#include "ui/screen_context.h"
#include "ui/trading/item_effect_texts.h"
#include "ui/trading/item_icons.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/popup_style.h"
#include "ui/visual/screen_widgets.h"
#include "ui/visual/trading_widgets.h"

namespace lm {

using eng::Vec2f;

namespace {

// A row standing for the levels the ladder leaves out.
std::unique_ptr<eng::Control> gap_row() {
    // One row is used at either end of the ladder, and it carries no level of its own, so it says
    // only that levels are left out there and not how many.
    auto row = PaperLabel::make("…", 16, PaperStyle::INK_SOFT, PaperLabel::Layout::CENTRED, "ItemEffectGap");
    return row;
}

}  // namespace

// ---- Content -------------------------------------------------------------------------------------------

std::optional<RogueItemDef> ItemDetailOverlay::item_definition_for_id(const std::string& item_id) {
    // The scan stops at the first match, so with a duplicate id the earlier entry in the
    // configuration wins. The definition is returned as a copy, which lets the caller keep it in a
    // Content.
    for (RogueItemDef& def : ItemConfig::rogue_item_defs()) {
        if (def.item_id == item_id) return def;
    }
    return std::nullopt;
}

// Gathers the shop-mode content. The price is filled in on each successful path here, which is
// what makes build add the purchase button.
std::optional<ItemDetailOverlay::Content> ItemDetailOverlay::for_offer(const RunState& run, int64_t index) {
    // The negative test has to come before the index is cast to size_t, where -1 would turn into a
    // huge number. With 3 offers, indices 0 to 2 pass and 3 gives no content.
    if (index < 0 || index >= static_cast<int64_t>(run.shop_items.size())) return std::nullopt;
    Content content;
    content.definition = run.shop_items[static_cast<size_t>(index)];
    // A null result means the item is not owned yet. It counts as level 0, and the same pointer
    // goes to purchase_price, so the price is worked out from what the player already has.
    const RogueItemState* owned = run.find_item(content.definition.item_id);
    content.level = owned ? owned->level : 0;
    content.maximum = ItemConfig::item_max_level(content.definition.item_id);
    content.price = ItemConfig::purchase_price(&content.definition, owned);
    return content;
}

// Gathers the owned-mode content. The price is left unset on purpose of the mode: build reads that
// as "not on offer" and leaves out the purchase button.
std::optional<ItemDetailOverlay::Content> ItemDetailOverlay::for_owned(const RunState& run, const std::string& item_id) {
    const RogueItemState* owned = run.find_item(item_id);
    if (!owned) return std::nullopt;
    Content content;
    // The configuration's definition is preferred for its texts. If the id is no longer
    // configured, one is put together from the fields stored with the owned item, so the card can
    // still be opened.
    std::optional<RogueItemDef> def = item_definition_for_id(item_id);
    content.definition = def ? *def
                             : RogueItemDef::create(owned->item_id, owned->display_name, owned->description,
                                                    owned->base_price);
    content.level = owned->level;
    content.maximum = ItemConfig::item_max_level(item_id);
    return content;
}

// ---- The card ----------------------------------------------------------------------------------------------

std::unique_ptr<eng::Control> ItemDetailOverlay::build(const Content& content, const ScreenWidgets& widgets,
                                                       std::function<void()> close, std::function<void()> buy) {
    // Everything below copies what it needs into labels and controls, so content has to live only
    // until build returns. The two callbacks are moved into the controls that run them.
    const RogueItemDef& def = content.definition;
    auto overlay = PopupStyle::make_overlay(ScreenContext::LAYER_ITEM_DETAIL);
    overlay->set_name(OVERLAY_NAME);
    auto* centre = overlay->make_child<eng::CenterContainer>("ItemDetailCentre");
    centre->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    // The centring container covers the whole layer but only places the card. Ignoring the mouse
    // leaves presses beside the card to the overlay beneath it.
    centre->set_mouse_filter(eng::MouseFilter::IGNORE);

    PopupCard* card = centre->add(PopupStyle::make_card(PaperStyle::Tone::PAPER));
    card->set_name(CARD_NAME);
    // Only the width is fixed, chosen between the mobile and PC values. The height of 0 sets no
    // minimum, so the contents decide it.
    card->set_custom_minimum_size(Vec2f(PopupStyle::adaptive_center_width(MOBILE_WIDTH, PC_WIDTH), 0));
    PopupStyle::add_tape_strips(*card);
    PopupStyle::add_corner_close(*card, std::move(close));

    auto* column = card->add(PopupStyle::make_column(12));
    column->set_mouse_filter(eng::MouseFilter::PASS);

    auto* head = column->make_child<eng::HBoxContainer>("ItemDetailHead");
    head->set_separation(14);
    head->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto icon = ItemIcons::make_framed(def.item_id, ICON_SIZE);
    // Keeps the icon at the top of the head when a long description makes the text column taller
    // than the picture.
    icon->set_v_size_flags(eng::SIZE_SHRINK_BEGIN);
    head->add(std::move(icon));
    auto* texts = head->make_child<eng::VBoxContainer>("ItemDetailTexts");
    texts->set_separation(6);
    texts->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    texts->set_mouse_filter(eng::MouseFilter::IGNORE);
    texts->add(PaperLabel::make(def.display_name, 28, PaperStyle::INK, PaperLabel::Layout::LINE, "ItemDetailName"));
    auto* level_row = texts->make_child<eng::HBoxContainer>("ItemDetailLevelRow");
    level_row->set_separation(10);
    level_row->set_mouse_filter(eng::MouseFilter::IGNORE);
    level_row->add(
        PaperLabel::make(eng::Log::format("%lld/%lld 级", eng::lld(content.level), eng::lld(content.maximum)), 18,
                         PaperStyle::GOLD_DEEP, PaperLabel::Layout::LINE, "ItemDetailLevel"));
    auto pips = ScreenWidgets::level_pips(content.level, content.maximum);
    pips->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    level_row->add(std::move(pips));
    texts->add(PaperLabel::make(def.description, 17, PaperStyle::INK_SOFT, PaperLabel::Layout::WRAPPED,
                                "ItemDetailDescription"));

    // Only the ladder goes into the scrolling body. The head, the note and the purchase button are
    // separate children of the column, so they do not scroll away with a long list of levels.
    column->add(PopupStyle::make_scroll_body(build_item_effect_ladder(def.item_id, content.level, content.maximum)));
    // The test asks whether a price is present, not whether it is above zero. An offer priced 0
    // would still get the shop note and the button.
    column->add(PaperLabel::make(content.price ? SHOP_NOTE : OWNED_NOTE, 16, PaperStyle::INK_SOFT,
                                 PaperLabel::Layout::WRAPPED, "ItemDetailNote"));

    if (content.price) {
        auto button = widgets.make_cta(eng::Log::format("现金买入 %lld", eng::lld(*content.price)), PaperStyle::Tone::GOLD,
                                       std::move(buy));
        button->set_name(BUY_NAME);
        ScreenWidgets::apply_coin_button_icon(*button);
        column->add(std::move(button));
    }
    return overlay;
}

// ---- The ladder ----------------------------------------------------------------------------------------------

std::unique_ptr<eng::Control> ItemDetailOverlay::build_item_effect_ladder(const std::string& item_id,
                                                                          int64_t current_level, int64_t maximum) {
    // Rows come from ItemEffectTexts in two calls: ladder_levels picks which levels to list, and
    // effect_for_level words each one. This method adds the colours, the badge and the gap rows.
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER_WARM, 2, 8);
    box.set_content_margins(12, 10, 12, 12);
    auto ladder = TradingWidgets::boxed_panel(LADDER_NAME, box, eng::MouseFilter::PASS);
    auto* rows = ladder->make_child<eng::VBoxContainer>("ItemEffectRows");
    rows->set_separation(6);
    rows->set_mouse_filter(eng::MouseFilter::PASS);
    rows->add(PaperLabel::make(LADDER_HEAD, 18, PaperStyle::INK, PaperLabel::Layout::LINE, "ItemEffectHead"));

    const std::vector<int64_t> levels = ItemEffectTexts::ladder_levels(current_level, maximum);
    // A first level above 1 means the window has moved up. With a maximum of 100 and a current
    // level of 50 the window is 46 to 57, so a gap row goes here and another after the loop.
    if (!levels.empty() && levels.front() > 1) rows->add(gap_row());
    for (int64_t level : levels) {
        // An item not owned has a current level of 0. No row equals it, so no badge appears and
        // each listed level counts as still to come.
        const bool current = level == current_level;
        const bool to_come = level > current_level;
        const int tone = current ? PaperStyle::Tone::GOLD : (to_come ? PaperStyle::Tone::PAPER_COOL
                                                                     : PaperStyle::Tone::PAPER_WARM);
        eng::StyleBox row_box = PaperStyle::chip_box(tone);
        row_box.set_content_margins(10, 5, 10, 5);
        auto row =
            TradingWidgets::boxed_panel(LADDER_ROW_PREFIX + std::to_string(level), row_box, eng::MouseFilter::PASS);
        auto* line = row->make_child<eng::HBoxContainer>();
        line->set_separation(10);
        line->set_mouse_filter(eng::MouseFilter::IGNORE);
        const eng::Color& ink = to_come ? PaperStyle::INK_SOFT : PaperStyle::INK;
        auto level_text = PaperLabel::make(eng::Log::format("Lv.%lld", eng::lld(level)), 16, ink,
                                           PaperLabel::Layout::LINE, "ItemEffectLevel");
        // A fixed minimum width for the level text makes the effect texts of different rows start
        // at the same place, "Lv.1" and "Lv.12" alike.
        level_text->set_custom_minimum_size(Vec2f(58, 0));
        line->add(std::move(level_text));
        auto effect = PaperLabel::make(ItemEffectTexts::effect_for_level(item_id, level), 16, ink,
                                       PaperLabel::Layout::WRAPPED, "ItemEffectText");
        effect->set_h_size_flags(eng::SIZE_EXPAND_FILL);
        line->add(std::move(effect));
        if (current) {
            eng::StyleBox badge_box = eng::StyleBox::flat(PaperStyle::JADE_DEEP);
            badge_box.set_corner_radius_all(9);
            badge_box.set_content_margins(8, 1, 8, 2);
            auto badge = TradingWidgets::boxed_panel("ItemEffectCurrent", badge_box, eng::MouseFilter::PASS);
            badge->set_mouse_filter(eng::MouseFilter::IGNORE);
            badge->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
            badge->add(PaperLabel::make(CURRENT_BADGE, 14, PaperStyle::CREAM, PaperLabel::Layout::CENTRED));
            line->add(std::move(badge));
        }
        rows->add(std::move(row));
    }
    // A full ladder ends at the maximum and gets no gap row here. Neither does a maximum below 1,
    // for which the only level listed is 1.
    if (!levels.empty() && levels.back() < maximum) rows->add(gap_row());
    return ladder;
}

}  // namespace lm
