/*
 * Turns a stone's prices into texts and colours and builds the two cards that show them, the value
 * overlay and the selection summary. Both build_overlay and update run the figures through the
 * same static helpers, so a new card and a refreshed one agree. The builders hand ownership to the
 * caller and keep weak references to the labels that change later. The captions are fixed when the
 * overlay is built, so update must get the phase the overlay was built for. Once the card has a
 * parent with a size, sync_overlay_size fits its width; forget drops the references when the cards
 * are discarded.
 */
#include "ui/processing/processing_value_column.h"

#include <algorithm>
#include <cmath>

#include "data/stone_data.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/box_container.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"

namespace lm {

namespace {

using eng::Color;

// Tier name, a blank, grade letter.
constexpr const char* BASE_TIER_TEXTS[5] = {"冰透 S", "细雾 A", "棉白 B", "瓷底 C", "晶粗 D"};
constexpr int TITLE_FONT_SIZE = 22;
constexpr int CAPTION_FONT_SIZE = 18;
constexpr int FIGURE_FONT_SIZE = 24;
constexpr int SUMMARY_NAME_FONT_SIZE = 17;
constexpr int SUMMARY_PRICE_FONT_SIZE = 29;
// The room kept at the card's right for the tool buttons or the selection summary, whichever is wider.
constexpr float TOOL_ROW_WIDTH = 100.0f;
constexpr float TOOL_MARGIN = 12.0f;
constexpr float SUMMARY_GAP = 14.0f;

// The last four arguments are the content margins in the order left, right, top, bottom, which
// differs from the CSS order.
eng::StyleBox box(const Color& fill, const Color& border, float border_width, float radius, float left, float right,
                  float top, float bottom) {
    eng::StyleBox b;
    b.bg_color = fill;
    b.border_color = border;
    b.set_border_width_all(border_width);
    b.set_corner_radius_all(radius);
    b.content_margin[eng::SIDE_LEFT] = left;
    b.content_margin[eng::SIDE_RIGHT] = right;
    b.content_margin[eng::SIDE_TOP] = top;
    b.content_margin[eng::SIDE_BOTTOM] = bottom;
    return b;
}

// int64_t is long on some platforms and long long on others; the conversion gives the argument the
// type that %lld expects.
std::string whole(int64_t value) { return eng::Log::format("%lld", eng::lld(value)); }

}  // namespace

// ---- Texts and colours --------------------------------------------------------------------------------------

std::string ProcessingValueColumn::base_tier_text(int64_t base_tier) {
    // Clamped while still signed, since a negative tier cast to size_t would index far outside the
    // table. A tier of -1 reads as the first entry and 9 as the last.
    const size_t tier = static_cast<size_t>(eng::clampi(base_tier, 0, 4));
    return BASE_TIER_TEXTS[tier];
}

std::string ProcessingValueColumn::opened_share_text(double opened_ratio) {
    // Rounds to the nearest whole percent, so 0.456 gives 46%. A ratio of 0.996 already reads
    // 100%, so the text is no proof that the stone is fully open.
    return eng::Log::format("%lld%%", eng::lld(eng::round_half_away(opened_ratio * 100.0)));
}

std::string ProcessingValueColumn::signed_money(int64_t amount) {
    // Zero counts as a gain in the text and reads +0, while margin_color gives it the neutral ink.
    if (amount >= 0) return eng::Log::format("+%lld", eng::lld(amount));
    // The magnitude of the lowest value does not fit; it saturates rather than overflow.
    const int64_t magnitude = amount == INT64_MIN ? INT64_MAX : -amount;
    return eng::Log::format("-%lld", eng::lld(magnitude));
}

Color ProcessingValueColumn::margin_color(int64_t margin) {
    if (margin > 0) return PaperStyle::JADE_DEEP;
    if (margin < 0) return PaperStyle::WARM_RED;
    return PaperStyle::INK;
}

std::string ProcessingValueColumn::appraisal_text(const AppraisalRange& range) {
    if (range.is_range) return eng::Log::format("%lld-%lld", eng::lld(range.min), eng::lld(range.max));
    return whole(range.point);
}

std::string ProcessingValueColumn::appraisal_margin_text(const AppraisalRange& range, int64_t purchase_price) {
    if (range.is_range) {
        // Both ends carry their own sign: an appraisal of 800 to 1500 for a stone bought at 1000
        // reads -200~+500.
        return signed_money(range.min - purchase_price) + "~" + signed_money(range.max - purchase_price);
    }
    return signed_money(range.point - purchase_price);
}

Color ProcessingValueColumn::appraisal_margin_color(const AppraisalRange& range, int64_t purchase_price) {
    // A point appraisal is treated as a range whose two ends are equal, so one pair of tests
    // serves both kinds.
    const int64_t low = (range.is_range ? range.min : range.point) - purchase_price;
    const int64_t high = (range.is_range ? range.max : range.point) - purchase_price;
    // Jade needs even the lowest appraisal above the purchase price, and red needs even the
    // highest below it. 1200 to 1500 against 1000 is jade; 800 to 1500 is gold because the result
    // is open. Breaking exactly even is gold too, unlike in margin_color.
    if (low > 0) return PaperStyle::JADE_DEEP;
    if (high < 0) return PaperStyle::WARM_RED;
    return PaperStyle::GOLD_DEEP;
}

// Reduces a colour to the five used for figures by exact comparison, so a slightly different shade
// falls through to plain ink. update() sets its colours directly, without this step, and can do so
// because it uses only colours that this method returns.
Color ProcessingValueColumn::palette_color(const Color& color) {
    if (color == PaperStyle::WARM_RED || color == PaperStyle::WARM_RED_DEEP) return PaperStyle::WARM_RED;
    if (color == PaperStyle::JADE_DEEP || color == PaperStyle::JADE) return PaperStyle::JADE_DEEP;
    if (color == PaperStyle::GOLD_DEEP || color == PaperStyle::GOLD) return PaperStyle::GOLD_DEEP;
    if (color == PaperStyle::INK_SOFT) return PaperStyle::INK_SOFT;
    return PaperStyle::INK;
}

// ---- Box styles -------------------------------------------------------------------------------------------

eng::StyleBox ProcessingValueColumn::overlay_panel_box() {
    eng::StyleBox b = box(color8(239, 217, 164, 240), PaperStyle::GOLD_DEEP, 2, 8, 10, 10, 9, 9);
    b.shadow_color = Color(0, 0, 0, 0.2);
    b.shadow_size = 4;
    b.shadow_offset = eng::Vec2f(2, 4);
    return b;
}

eng::StyleBox ProcessingValueColumn::row_box() {
    return box(color8(255, 248, 224, 180), color8(182, 122, 19, 80), 1, 5, 7, 7, 2, 2);
}

eng::StyleBox ProcessingValueColumn::summary_box() {
    return box(color8(255, 248, 224, 210), color8(182, 122, 19, 120), 1, 6, 8, 8, 5, 6);
}

float ProcessingValueColumn::overlay_width(float parent_width) {
    // A parent of 1 or less has not been laid out yet, so the full width is used until the next
    // sync.
    if (parent_width <= 1.0f) return OVERLAY_WIDTH;
    // The 12 of margin plus the wider of the button row (100) and the summary with its gap of 14.
    const float free_right = TOOL_MARGIN + std::max(TOOL_ROW_WIDTH, SUMMARY_WIDTH + SUMMARY_GAP);
    // The minimum width wins over the free room, so in a very narrow parent the card reaches into
    // the space kept for the tools. The full width remains the upper limit, and the floor keeps
    // the right edge on a whole unit.
    const float bound = std::max(OVERLAY_MIN_WIDTH, parent_width - OVERLAY_MARGIN - free_right);
    return std::floor(std::min(OVERLAY_WIDTH, bound));
}

// ---- Building -------------------------------------------------------------------------------------------------

std::unique_ptr<eng::PanelContainer> ProcessingValueColumn::_row(const std::string& caption, const std::string& value,
                                                                  const Color& color, eng::Label*& figure) {
    auto chip = std::make_unique<eng::PanelContainer>();
    chip->add_theme_stylebox_override("panel", eng::make_style_box(row_box()));
    chip->set_custom_minimum_size(eng::Vec2f(0, ROW_MIN_HEIGHT));
    chip->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    chip->set_mouse_filter(eng::MouseFilter::PASS);
    auto* row = chip->make_child<eng::HBoxContainer>("ProcessingValueOverlayRow");
    row->set_separation(5);
    row->set_mouse_filter(eng::MouseFilter::PASS);
    eng::Label* cap = row->add(PaperLabel::make(caption, CAPTION_FONT_SIZE, PaperStyle::INK_SOFT));
    cap->set_custom_minimum_size(eng::Vec2f(CAPTION_MIN_WIDTH, 0));
    cap->set_vertical_alignment(eng::VerticalAlignment::CENTER);
    cap->set_v_size_flags(eng::SIZE_FILL);
    auto* value_part = row->make_child<eng::HBoxContainer>("ProcessingValueOverlayValue");
    value_part->set_separation(3);
    value_part->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    value_part->set_mouse_filter(eng::MouseFilter::PASS);
    figure = value_part->add(PaperLabel::make(value, FIGURE_FONT_SIZE, palette_color(color)));
    figure->set_horizontal_alignment(eng::HorizontalAlignment::RIGHT);
    figure->set_vertical_alignment(eng::VerticalAlignment::CENTER);
    figure->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // A figure too long for its part of the row ends in an ellipsis, since the card's width is
    // fixed from outside.
    figure->set_text_overrun_behavior(eng::Label::OverrunBehavior::TRIM_ELLIPSIS);
    figure->set_clip_text(true);
    return chip;
}

std::unique_ptr<eng::PanelContainer> ProcessingValueColumn::build_overlay(const StoneData* stone, Phase phase,
                                                                          const CraftStatus& craft_status) {
    auto card = std::make_unique<eng::PanelContainer>("BlueprintSelectedOverlay");
    card->add_theme_stylebox_override("panel", eng::make_style_box(overlay_panel_box()));
    card->set_mouse_filter(eng::MouseFilter::IGNORE);
    card->set_z_index(50);
    card->set_anchors_preset(eng::LayoutPreset::TOP_LEFT, false);
    card->set_offset(eng::SIDE_LEFT, OVERLAY_MARGIN);
    card->set_offset(eng::SIDE_TOP, OVERLAY_MARGIN);
    // Starts at full width because the card has no parent to measure yet; sync_overlay_size
    // narrows it later.
    card->set_offset(eng::SIDE_RIGHT, OVERLAY_MARGIN + OVERLAY_WIDTH);
    card->set_offset(eng::SIDE_BOTTOM, OVERLAY_MARGIN + OVERLAY_HEIGHT);
    _overlay = eng::WeakRef<eng::PanelContainer>(card.get());

    auto* holder = card->make_child<eng::VBoxContainer>("BlueprintValueInfoColumn");
    // The 20 is the sum of the left and right margins in overlay_panel_box. Capping the column
    // this way lets the card shrink to OVERLAY_MIN_WIDTH without its content holding it wider.
    holder->set_custom_minimum_size(eng::Vec2f(std::min(COLUMN_MIN_WIDTH, OVERLAY_MIN_WIDTH - 20.0f), 0));
    holder->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    holder->set_mouse_filter(eng::MouseFilter::PASS);
    auto* stack = holder->make_child<eng::VBoxContainer>("BlueprintValueInfoStack");
    stack->set_separation(6);
    stack->set_mouse_filter(eng::MouseFilter::PASS);

    const bool craft = phase == Phase::CRAFT;
    eng::Label* title = stack->add(PaperLabel::make(craft ? "套型估价" : "原石估价", TITLE_FONT_SIZE, PaperStyle::INK));
    title->set_name("BlueprintValueInfoTitle");
    const int64_t purchase = stone ? stone->purchase_price : 0;
    // Each _row call overwrites this pointer, so a row's weak reference must be taken before the
    // next row is built.
    eng::Label* figure = nullptr;
    // This row's figure is not kept, so update() leaves it alone: a changed purchase price shows
    // only after a rebuild.
    stack->add(_row("买入", stone ? whole(purchase) : NONE_TEXT, PaperStyle::INK, figure));

    if (craft) {
        const int64_t total = craft_status.total_price;
        const int64_t margin = total - purchase;
        // A total of zero or less means there is no price yet. Without this test a stone bought at
        // 1000 would show a loss of -1000 before anything is priced.
        const bool priced = total > 0;
        stack->add(_row("成品估价", priced ? whole(total) : NONE_TEXT,
                        priced ? PaperStyle::JADE_DEEP : PaperStyle::INK_SOFT, figure));
        _current = eng::WeakRef<eng::Label>(figure);
        stack->add(_row("盈亏", priced ? signed_money(margin) : NONE_TEXT,
                        priced ? margin_color(margin) : PaperStyle::INK_SOFT, figure));
        _margin = eng::WeakRef<eng::Label>(figure);
        stack->add(_row("底纹等级", stone ? base_tier_text(stone->base_tier) : NONE_TEXT, PaperStyle::INK, figure));
        // The third slot has two uses: the base tier here and the opened share in the other phase.
        // update() chooses the text by phase alone, so a wrong phase would put one figure under
        // the other's caption.
        _opened = eng::WeakRef<eng::Label>(figure);
    } else {
        // Without a stone the range is only a placeholder, as the rows below then show NONE_TEXT.
        const AppraisalRange range = stone ? stone->raw_appraisal_range() : AppraisalRange();
        stack->add(_row("估价", stone ? appraisal_text(range) : NONE_TEXT, PaperStyle::JADE_DEEP, figure));
        _current = eng::WeakRef<eng::Label>(figure);
        stack->add(_row("盈亏", stone ? appraisal_margin_text(range, purchase) : NONE_TEXT,
                        stone ? appraisal_margin_color(range, purchase) : PaperStyle::INK_SOFT, figure));
        _margin = eng::WeakRef<eng::Label>(figure);
        stack->add(_row("刮开比例", stone ? opened_share_text(stone->opened_ratio) : NONE_TEXT, PaperStyle::INK, figure));
        _opened = eng::WeakRef<eng::Label>(figure);
    }
    return card;
}

std::unique_ptr<eng::PanelContainer> ProcessingValueColumn::build_selection_summary() {
    auto panel = std::make_unique<eng::PanelContainer>("BlueprintSelectionSummary");
    panel->add_theme_stylebox_override("panel", eng::make_style_box(summary_box()));
    panel->set_custom_minimum_size(eng::Vec2f(SUMMARY_WIDTH, SUMMARY_HEIGHT));
    panel->set_mouse_filter(eng::MouseFilter::IGNORE);
    // In the tool overlay this lies above the dismiss layer at 1 and below the buttons at 3.
    panel->set_z_index(2);
    // Stays hidden until its owner shows it. Once handed to ProcessingStoneTools::build, its
    // visibility and place are set by sync() there.
    panel->set_visible(false);
    auto* column = panel->make_child<eng::VBoxContainer>();
    column->set_separation(1);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    // Adds the lines from top to bottom in call order and returns the label, so that the name and
    // the price can be kept. The fixed caption between them is not.
    auto line = [column](const char* text, int size, const Color& color) {
        eng::Label* label = column->add(PaperLabel::make(text, size, color, PaperLabel::Layout::CENTRED));
        label->set_text_overrun_behavior(eng::Label::OverrunBehavior::TRIM_ELLIPSIS);
        return label;
    };
    eng::Label* title = line(NONE_TEXT, SUMMARY_NAME_FONT_SIZE, PaperStyle::INK);
    title->set_name("BlueprintSelectionName");
    // update() does not write the summary's name or price; both read NONE_TEXT until they are set
    // through these references.
    _summary_title = eng::WeakRef<eng::Label>(title);
    line("单价预估", SUMMARY_NAME_FONT_SIZE, PaperStyle::INK_SOFT);
    eng::Label* price = line(NONE_TEXT, SUMMARY_PRICE_FONT_SIZE, PaperStyle::JADE_DEEP);
    price->set_name("BlueprintUnitPriceValue");
    _summary_price = eng::WeakRef<eng::Label>(price);
    return panel;
}

// ---- Live figures ---------------------------------------------------------------------------------------------

void ProcessingValueColumn::update(const StoneData& stone, Phase phase, const CraftStatus& craft_status) {
    // Each label is tested on its own below, so a call after the card is gone changes nothing.
    eng::Label* current = current_label();
    eng::Label* margin = margin_label();
    eng::Label* opened = opened_label();
    if (phase == Phase::CRAFT) {
        const int64_t total = craft_status.total_price;
        const int64_t gain = total - stone.purchase_price;
        const bool priced = total > 0;
        if (current) {
            current->set_text(priced ? whole(total) : NONE_TEXT);
            current->set_font_color(priced ? PaperStyle::JADE_DEEP : PaperStyle::INK_SOFT);
        }
        if (margin) {
            margin->set_text(priced ? signed_money(gain) : NONE_TEXT);
            margin->set_font_color(priced ? margin_color(gain) : PaperStyle::INK_SOFT);
        }
        if (opened) {
            opened->set_text(base_tier_text(stone.base_tier));
            opened->set_font_color(PaperStyle::INK);
        }
        return;
    }
    const AppraisalRange range = stone.raw_appraisal_range();
    // Only the text changes, because build_overlay gives this figure the same jade with or without
    // a stone. The margin below needs its colour set each time, since its sign can change as the
    // appraisal moves.
    if (current) current->set_text(appraisal_text(range));
    if (margin) {
        margin->set_text(appraisal_margin_text(range, stone.purchase_price));
        margin->set_font_color(appraisal_margin_color(range, stone.purchase_price));
    }
    if (opened) opened->set_text(opened_share_text(stone.opened_ratio));
}

void ProcessingValueColumn::sync_overlay_size() {
    eng::PanelContainer* card = overlay();
    if (!card) return;
    const auto* parent = dynamic_cast<const eng::Control*>(card->parent());
    // No parent, or one that is not a Control, counts as width 0 and gives the full width.
    const float width = overlay_width(parent ? parent->size().x : 0.0f);
    // Left and top keep their values from build_overlay, so moving the right and bottom offsets
    // alone resizes the card. Nothing here follows the parent, so this must be called again when
    // its size changes.
    card->set_offset(eng::SIDE_RIGHT, OVERLAY_MARGIN + width);
    card->set_offset(eng::SIDE_BOTTOM, OVERLAY_MARGIN + OVERLAY_HEIGHT);
}

// Releases the references only; the controls themselves belong to the tree. Until the next build,
// update() and sync_overlay_size() have nothing to act on.
void ProcessingValueColumn::forget() {
    _overlay.reset();
    _current.reset();
    _margin.reset();
    _opened.reset();
    _summary_title.reset();
    _summary_price.reset();
}

}  // namespace lm
