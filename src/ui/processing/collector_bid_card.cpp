/*
 * Turns one Offer into the tree of controls that shows it, top down: build_bid_overlay makes the
 * blocking layer, and fill_bid_overlay puts a dim and the card in it, then the portrait, body,
 * chips and stamps in the card. The builders hand their controls over as unique_ptr, so each
 * parent owns what is added to it. The two callbacks are moved down the same path until they reach
 * their stamps. The small figure functions at the top depend only on their arguments and decide
 * text, colour, font size and scale for the builders.
 */
#include "ui/processing/collector_bid_card.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/utf8.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/texture_rect.h"
#include "ui/screen_context.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/popup_style.h"
#include "ui/visual/screen_widgets.h"
#include "ui/visual/trading_widgets.h"

namespace lm {

namespace {

using Layout = PaperLabel::Layout;
using Tone = PaperStyle::Tone;

constexpr eng::Color CAPTION_COLOR{0.0, 0.0, 0.0, 0.58};
constexpr eng::Color CHIP_CAPTION_COLOR{0.0, 0.0, 0.0, 0.6};
constexpr eng::Color CHIP_BORDER{0.0, 0.0, 0.0, 0.45};
// Ink's own channels with a lower alpha, so the border follows any change to INK.
constexpr eng::Color STAGE_BORDER{PaperStyle::INK.r, PaperStyle::INK.g, PaperStyle::INK.b, 0.42};

// Takes decoration out of pointer handling, so that it does not catch presses meant for the
// controls around it.
void ignore_pointer(eng::Control& control) { control.set_mouse_filter(eng::MouseFilter::IGNORE); }

// Fixed placement, for children of a plain Control or Panel; a container would lay its children
// out itself.
void place(eng::Control& control, eng::Vec2f position, eng::Vec2f size) {
    control.set_position(position);
    control.set_size(size);
}

}  // namespace

// ---- Figures -----------------------------------------------------------------------------------------------

int CollectorBidCard::name_plate_font_size(float width) {
    // The cast drops the fraction before the clamp: width 206 gives 20 and is held to 18, 165
    // gives 16, and 120 gives 12 and is raised to 15.
    return static_cast<int>(eng::clampi(static_cast<int64_t>(width * 0.1f), 15, 18));
}

// The limit is inclusive, so the 120 wide portrait still gets the 34 high plate, as the 206 wide
// one does.
float CollectorBidCard::name_plate_height(float width) { return width >= 120.0f ? 34.0f : 25.0f; }

// The order of the three steps sets the priority: aim for 1.92 stage heights, shrink to the width
// cap, then grow back to the height floor, which wins. On a 198 x 246 stage, a 2000 x 2000 texture
// starts at 0.236, is cut to 0.150 by the cap of 301 wide, and ends at 0.194, about 389 each way.
// A 1000 x 2000 texture keeps 0.236. The divisors are at least 1, so an empty texture still gives
// a finite scale.
float CollectorBidCard::portrait_art_scale(eng::Vec2f texture_size, eng::Vec2f stage_size) {
    const float tw = std::max(1.0f, texture_size.x);
    const float th = std::max(1.0f, texture_size.y);
    float scale = 1.92f * stage_size.y / th;
    if (texture_size.x * scale > 1.52f * stage_size.x) scale = 1.52f * stage_size.x / tw;
    if (texture_size.y * scale < 1.58f * stage_size.y) scale = 1.58f * stage_size.y / th;
    return scale;
}

std::string CollectorBidCard::margin_text(int64_t bid_price, int64_t purchase_price) {
    // Saturates at the int64 limits instead of overflowing when the two prices lie far apart.
    const int64_t margin = eng::sat_sub(bid_price, purchase_price);
    if (margin >= 0) return eng::Log::format("+%lld", eng::lld(margin));
    // Adding 1 before negating keeps the step in range, and the last 1 is added unsigned. A margin
    // of -5 goes to -4, 4, then 5; the lowest int64 goes to the highest, then to 2^63, where a
    // plain negation would overflow.
    const uint64_t size = static_cast<uint64_t>(-(margin + 1)) + 1u;  // also for the lowest value
    return std::string(ScreenWidgets::MINUS) + std::to_string(size);
}

// Uses the same saturated difference and the same test as margin_text, so sign and colour agree; a
// margin of 0 reads "+0" in jade.
eng::Color CollectorBidCard::margin_color(int64_t bid_price, int64_t purchase_price) {
    return eng::sat_sub(bid_price, purchase_price) >= 0 ? PaperStyle::JADE_DEEP : PaperStyle::WARM_RED;
}

// Counts code points, not bytes, because the minus sign alone takes three bytes in UTF-8. A loss
// of 1234 is five characters and stays at 18, while a loss of 12345 is six and drops to 15.
int CollectorBidCard::chip_value_font_size(const std::string& value_text) {
    return eng::Utf8::code_point_count(value_text) > 5 ? 15 : 18;
}

// ---- The portrait ------------------------------------------------------------------------------------------

std::unique_ptr<eng::Control> CollectorBidCard::build_character_portrait(const eng::Texture& texture,
                                                                         const std::string& badge_text,
                                                                         eng::Vec2f min_size, const eng::Color& accent,
                                                                         bool desktop) {
    // Everything below is placed from min_size, not from the size the root ends up with. For 206 x
    // 288 the stage is 198 x 246 at (4, 4) and the plate 198 x 34 at (4, 250), so the plate starts
    // exactly where the stage ends. Changing the padding or plate height in one of the two
    // formulas would open a gap or an overlap.
    const float w = min_size.x;
    const float h = min_size.y;
    auto root = std::make_unique<eng::Control>("CharacterPortrait");
    root->set_custom_minimum_size(min_size);
    root->set_h_size_flags(eng::SIZE_SHRINK_BEGIN);
    root->set_v_size_flags(desktop ? eng::SIZE_FILL : eng::SIZE_SHRINK_BEGIN);
    ignore_pointer(*root);

    eng::StyleBox frame_box = PaperStyle::paper_box(Tone::PAPER, 3, 13);
    // One accent tints all three surfaces at different strengths: 0.1 here, 0.3 on the stage
    // behind the art and 0.08 on the name plate.
    frame_box.bg_color = PaperStyle::PAPER.lerp(accent, 0.1);
    frame_box.shadow_size = 0;
    auto* frame = root->make_child<eng::Panel>("CharacterPortraitFrame");
    frame->add_theme_stylebox_override("panel", eng::make_style_box(frame_box));
    place(*frame, eng::Vec2f(), min_size);
    ignore_pointer(*frame);

    const float pad = PORTRAIT_PAD;
    const float plate = name_plate_height(w);
    const eng::Vec2f stage_size(std::max(1.0f, w - 2 * pad), std::max(1.0f, h - plate - 2 * pad));
    eng::StyleBox stage_box = eng::StyleBox::flat(PaperStyle::PAPER_COOL.lerp(accent, 0.3));
    stage_box.set_border_width_all(1);
    stage_box.border_color = STAGE_BORDER;
    stage_box.set_corner_radius_all(10);
    auto* stage = root->make_child<eng::Panel>("CharacterPortraitStage");
    stage->add_theme_stylebox_override("panel", eng::make_style_box(stage_box));
    // Needed because the art is made at least 1.58 stage heights tall; unclipped it would run down
    // past the bottom of the portrait.
    stage->set_clip_contents(true);
    place(*stage, eng::Vec2f(pad, pad), stage_size);
    ignore_pointer(*stage);

    // A null texture and one without height both take the "?" branch. The null test comes first,
    // before the height is asked for.
    if (texture && texture.height() > 0) {
        const float scale = portrait_art_scale(texture.size(), stage_size);
        const eng::Vec2f art_size = texture.size() * scale;
        auto* art = stage->make_child<eng::TextureRect>(PORTRAIT_ART_NAME);
        art->set_texture(texture);
        art->set_texture_filter(eng::TextureFilter::LINEAR);
        // The control's size comes from art_size, not from the texture. Stretching to that size
        // does not distort the art, as both sides were multiplied by one scale.
        art->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
        art->set_stretch_mode(eng::TextureRect::StretchMode::SCALE);
        // Centred across, so art wider than the stage gets a negative x and loses the same amount
        // on both sides: 301 wide on a 198 stage starts near -51. The top is fixed, so the surplus
        // height is cut from the bottom and the upper part stays in view.
        place(*art, eng::Vec2f((stage_size.x - art_size.x) / 2.0f, desktop ? 10.0f : 3.0f), art_size);
        ignore_pointer(*art);
    } else {
        // add takes ownership and answers a plain pointer, which is how the control can still be
        // named and placed afterwards.
        auto* mark = stage->add(PaperLabel::make("?", 42, PaperStyle::INK_SOFT, Layout::CENTRED));
        mark->set_name(PORTRAIT_MISSING_NAME);
        place(*mark, eng::Vec2f(), stage_size);
    }

    eng::StyleBox plate_box = PaperStyle::chip_box(Tone::PAPER_WARM);
    plate_box.bg_color = PaperStyle::PAPER_WARM.lerp(accent, 0.08);
    plate_box.shadow_size = 0;
    auto* name_plate = root->make_child<eng::PanelContainer>("CharacterPortraitNamePlate");
    name_plate->add_theme_stylebox_override("panel", eng::make_style_box(plate_box));
    place(*name_plate, eng::Vec2f(pad, h - plate - pad), eng::Vec2f(w - 2 * pad, plate));
    ignore_pointer(*name_plate);
    name_plate->add(PaperLabel::make(badge_text, name_plate_font_size(w), PaperStyle::INK, Layout::CENTRED))
        ->set_name("CharacterPortraitName");
    return root;
}

// ---- The card ----------------------------------------------------------------------------------------------

std::unique_ptr<eng::Control> CollectorBidCard::build_bid_overlay(const Offer& offer, bool desktop, eng::Vec2f viewport,
                                                                  std::function<void()> decline,
                                                                  std::function<void(eng::Control*)> accept) {
    std::unique_ptr<eng::Control> overlay = make_overlay_layer();
    fill_bid_overlay(*overlay, offer, desktop, viewport, std::move(decline), std::move(accept));
    return overlay;
}

std::unique_ptr<eng::Control> CollectorBidCard::make_overlay_layer() {
    auto overlay = std::make_unique<eng::Control>(OVERLAY_NAME);
    overlay->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    overlay->set_z_index(ScreenContext::LAYER_BID_CARD);
    overlay->set_mouse_filter(eng::MouseFilter::STOP);
    // Set on the layer, the common ancestor of everything fill_bid_overlay adds later.
    overlay->set_theme(PaperStyle::create_default_theme());
    return overlay;
}

// Adds to the layer without clearing it, so fill a layer once; a second call would stack another
// dim and card on the first.
void CollectorBidCard::fill_bid_overlay(eng::Control& layer, const Offer& offer, bool desktop, eng::Vec2f viewport,
                                        std::function<void()> decline, std::function<void(eng::Control*)> accept) {
    // Added before the card so that the card is drawn over it. Nothing is connected to the dim, so
    // a press beside the card does not answer the offer.
    auto* dim = layer.make_child<eng::ColorRect>("CollectorBidDim", DIM_COLOR);
    dim->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    dim->set_mouse_filter(eng::MouseFilter::STOP);

    auto* card = layer.make_child<eng::PanelContainer>(CARD_NAME);
    card->add_theme_stylebox_override("panel", eng::make_style_box(PopupStyle::popup_paper_box(Tone::PAPER)));
    card->set_mouse_filter(eng::MouseFilter::STOP);
    PopupStyle::add_tape_strips(*card);
    // The anchors are relative to the layer while the overflow is worked out from viewport, so
    // viewport has to be the size the layer covers.
    place_offer_card(*card, desktop, viewport);

    auto* column = card->make_child<eng::VBoxContainer>("CollectorBidColumn");
    column->set_separation(10);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* top = column->make_child<eng::HBoxContainer>("CollectorBidTopRow");
    top->set_separation(12);
    top->set_mouse_filter(eng::MouseFilter::IGNORE);
    // Spare height in the card goes to this row, which keeps the chips and stamps at the lower
    // edge.
    top->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    top->add(build_character_portrait(offer.portrait, offer.collector_name,
                                      desktop ? COLLECTOR_PORTRAIT_DESKTOP : COLLECTOR_PORTRAIT_PORTRAIT,
                                      PaperStyle::WARM_RED, desktop));
    top->add(_build_offer_body(offer));
    column->add(_build_breakdown_row(offer));
    column->add(_build_actions(offer.price, std::move(decline), std::move(accept)));
}

void CollectorBidCard::place_offer_card(eng::Control& card, bool desktop, eng::Vec2f viewport) {
    const float width = PopupStyle::adaptive_center_width_for(viewport, MOBILE_WIDTH, DESKTOP_WIDTH, MAX_WIDTH);
    float top = desktop ? DESKTOP_TOP : PORTRAIT_TOP;
    float bottom = desktop ? DESKTOP_BOTTOM : PORTRAIT_BOTTOM;
    // A viewport too low for the span: the card moves up into it (and keeps its top on screen).
    const float half = viewport.y * 0.5f;
    // How far the card's bottom would pass the lower margin. At a viewport height of 800 off the
    // desktop layout, 470 - (400 - 8) is 78, and the span 78..470 becomes 0..392.
    const float overflow = bottom - (half - SCREEN_MARGIN);
    if (overflow > 0.0f) {
        // The shift is limited to the room above the card, and top and bottom move together so the
        // height stays the same. On the desktop layout at height 400 the overflow is 28 but only 2
        // is free above, so the card stops 8 below the screen's top edge and its bottom runs past
        // the screen. With no room the shift is 0, never a move downwards.
        const float shift = std::min(overflow, std::max(0.0f, top + half - SCREEN_MARGIN));
        top -= shift;
        bottom -= shift;
    }
    // With all four anchors on the centre, the offsets are plain distances from the screen's
    // middle, and the card's size does not follow the layer's.
    card.set_anchor(eng::SIDE_LEFT, 0.5f);
    card.set_anchor(eng::SIDE_RIGHT, 0.5f);
    card.set_anchor(eng::SIDE_TOP, 0.5f);
    card.set_anchor(eng::SIDE_BOTTOM, 0.5f);
    card.set_offset(eng::SIDE_LEFT, -width * 0.5f);
    card.set_offset(eng::SIDE_RIGHT, width * 0.5f);
    card.set_offset(eng::SIDE_TOP, top);
    card.set_offset(eng::SIDE_BOTTOM, bottom);
}

std::unique_ptr<eng::Control> CollectorBidCard::_build_offer_body(const Offer& offer) {
    auto body = std::make_unique<eng::VBoxContainer>("CollectorBidBody");
    body->set_separation(6);
    body->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // Keeps the text block at its own height, centred beside the taller portrait.
    body->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    ignore_pointer(*body);
    body->add(PaperLabel::make(eng::Log::format("%s · 看中了这块料", offer.collector_name.c_str()), 23, PaperStyle::INK,
                               Layout::WRAPPED))
        ->set_name("CollectorBidTitle");

    auto* price_row = body->make_child<eng::HBoxContainer>("CollectorBidPriceRow");
    price_row->set_separation(8);
    ignore_pointer(*price_row);
    price_row->add(PaperLabel::make("出价", 16, CAPTION_COLOR));
    auto coin = PaperStyle::make_coin_icon(30);
    // Keeps the coin at its own height instead of stretching it to the row, which the large price
    // figure makes taller.
    coin->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    price_row->add(std::move(coin));
    price_row->add(PaperLabel::make(eng::Log::format("%lld", eng::lld(offer.price)), 42, PaperStyle::WARM_RED_DEEP))
        ->set_name("CollectorBidPrice");

    auto* line = body->make_child<eng::RichTextLabel>("CollectorBidLine");
    line->set_bbcode_enabled(true);
    // The height follows the wrapped text, and the expanding width below gives the wrapping its
    // line length.
    line->set_fit_content(true);
    line->set_autowrap(true);
    line->add_theme_font_size_override("normal_font_size", 20);
    line->add_theme_color_override("default_color", PaperStyle::INK);
    line->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    ignore_pointer(*line);
    // Parsed as markup, unlike the labels above. Text that must show literally has to be escaped
    // by whoever fills the Offer, as collector_description_for does with the stone's name.
    line->set_text(offer.line);
    return body;
}

std::unique_ptr<eng::PanelContainer> CollectorBidCard::bid_breakdown_chip(const std::string& caption,
                                                                         const std::string& value_text,
                                                                         const eng::Color& color) {
    auto chip = std::make_unique<eng::PanelContainer>("CollectorBidChip");
    eng::StyleBox box = eng::StyleBox::flat(CHIP_FILL);
    box.set_border_width_all(2);
    box.border_color = CHIP_BORDER;
    box.set_corner_radius_all(6);
    box.set_content_margins(8, 5, 8, 5);
    chip->add_theme_stylebox_override("panel", eng::make_style_box(box));
    // Every chip expands with the same ratio, so the three in the breakdown row share its width
    // evenly whatever their values.
    chip->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    chip->set_stretch_ratio(1.0f);
    ignore_pointer(*chip);
    auto* column = chip->make_child<eng::VBoxContainer>();
    column->set_separation(2);
    ignore_pointer(*column);
    column->add(PaperLabel::make(caption, 13, CHIP_CAPTION_COLOR));
    auto* row = column->make_child<eng::HBoxContainer>();
    row->set_separation(4);
    ignore_pointer(*row);
    auto coin = PaperStyle::make_coin_icon(15);
    coin->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    row->add(std::move(coin));
    row->add(PaperLabel::make(value_text, chip_value_font_size(value_text), color))->set_name("CollectorBidChipValue");
    return chip;
}

std::unique_ptr<eng::HBoxContainer> CollectorBidCard::_build_breakdown_row(const Offer& offer) {
    auto row = std::make_unique<eng::HBoxContainer>("CollectorBidBreakdown");
    row->set_separation(8);
    row->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    ignore_pointer(*row);
    row->add(bid_breakdown_chip("购入", eng::Log::format("%lld", eng::lld(offer.purchase_price)), PaperStyle::INK));
    row->add(bid_breakdown_chip("原石估价", offer.appraisal_text, PaperStyle::JADE_DEEP));
    // Text and colour get the same pair of prices in the same order. A bid of 500 on a stone
    // bought for 620 shows a minus and 120 in warm red.
    row->add(bid_breakdown_chip("本单利", margin_text(offer.price, offer.purchase_price),
                                margin_color(offer.price, offer.purchase_price)));
    return row;
}

std::unique_ptr<eng::HBoxContainer> CollectorBidCard::_build_actions(int64_t price, std::function<void()> decline,
                                                                     std::function<void(eng::Control*)> accept) {
    auto row = std::make_unique<eng::HBoxContainer>("CollectorBidActions");
    row->set_separation(12);
    row->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto no = TradingWidgets::make_stamp_button("不卖", PaperStyle::PAPER_PINK, PaperStyle::WARM_RED_DEEP,
                                                std::move(decline), 1.0f, 22, -2.0f);
    no->set_name(DECLINE_NAME);
    row->add(std::move(no));
    // Made without an action, because accept wants the pressed button itself and that does not
    // exist until this call returns; the handler is connected below.
    auto yes = TradingWidgets::make_stamp_button(eng::Log::format("收下 %lld", eng::lld(price)), PaperStyle::JADE,
                                                 PaperStyle::INK, nullptr, 1.75f, 22, -1.0f);
    yes->set_name(ACCEPT_NAME);
    ScreenWidgets::apply_coin_button_icon(*yes);
    // Taken before yes is moved into the row. The move passes on ownership but leaves the button
    // where it is, and the handler belongs to that same button, so the pointer does not outlive
    // it.
    eng::Button* stamp = yes.get();
    yes->pressed.connect(*yes, [stamp, accept = std::move(accept)] {
        // An empty accept makes the press do nothing; calling an empty std::function would throw.
        if (accept) accept(stamp);
    });
    row->add(std::move(yes));
    return row;
}

}  // namespace lm
