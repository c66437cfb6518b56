/*
 * Builds detached pieces of the meta screens' UI and hands each one to the caller as a unique_ptr,
 * so the caller decides where it is mounted. No state is kept between calls. The summary strip and
 * the locked card start from the common paper card, and the popup starts from the dimmed layer.
 * Decorative nodes leave the pointer alone; presses are taken by the flat buttons that the
 * pressable wrapper and the popup add. In those two the order in which children are added matters,
 * because later ones lie on top.
 */
#include "ui/overlays/pc_meta_widgets.h"

#include <utility>

#include "data/character_db.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/panel.h"
#include "engine/ui/texture.h"
#include "engine/ui/texture_rect.h"
#include "systems/runtime/pc_meta_config.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/popup_style.h"

namespace lm {

using eng::Vec2f;
using Layout = PaperLabel::Layout;

namespace {

// Paper box of the tone with the given border and corners, and a content margin.
eng::StyleBoxRef card_box(int tone, float border, float corners, float margin) {
    eng::StyleBox box = PaperStyle::paper_box(tone, border, corners);
    box.set_content_margin_all(margin);
    return eng::make_style_box(box);
}

// For nodes that are only looked at, so that the pointer is left to the buttons and layers around
// them.
void ignore_pointer(eng::Control& control) { control.set_mouse_filter(eng::MouseFilter::IGNORE); }

}  // namespace

// The minimum is only a lower bound. The builders here pass a width of 0, so the width comes from
// the expand flag and just the height is held.
std::unique_ptr<eng::PanelContainer> PcMetaWidgets::meta_card(int tone, Vec2f min_size) {
    auto card = std::make_unique<eng::PanelContainer>("PCMetaCard");
    card->add_theme_stylebox_override("panel", card_box(tone, 2, 10, 12));
    card->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    card->set_custom_minimum_size(min_size);
    ignore_pointer(*card);
    return card;
}

std::unique_ptr<eng::PanelContainer> PcMetaWidgets::meta_summary(const std::string& text) {
    auto strip = meta_card(PaperStyle::Tone::PAPER_COOL, Vec2f(0, 48));
    strip->set_name("PCMetaSummary");
    strip->add(PaperLabel::make(text, 20, PaperStyle::INK, Layout::LINE));
    return strip;
}

std::unique_ptr<eng::Label> PcMetaWidgets::section_label(const std::string& text) {
    return PaperLabel::make(text, 24, PaperStyle::GOLD_DEEP, Layout::LINE);
}

std::unique_ptr<eng::PanelContainer> PcMetaWidgets::locked_small_card(const std::string& title, const std::string& body) {
    auto card = meta_card(PaperStyle::Tone::PAPER, Vec2f(0, 86));
    auto* column = card->make_child<eng::VBoxContainer>();
    column->set_separation(4);
    ignore_pointer(*column);
    column->add(PaperLabel::make(title, 18, PaperStyle::INK_SOFT, Layout::LINE));
    column->add(PaperLabel::make(body, 14, PaperStyle::INK_SOFT, Layout::WRAPPED));
    return card;
}

// The tier is compared as it comes, without clamping: when met, tier 2 gives three gold beads and
// two grey, a negative tier gives none gold, and a tier past the last turns the whole row gold.
std::unique_ptr<eng::HBoxContainer> PcMetaWidgets::affinity_beads(int64_t tier, bool met) {
    auto row = std::make_unique<eng::HBoxContainer>("PCAffinityBeads");
    row->set_separation(4);
    ignore_pointer(*row);
    for (size_t i = 0; i < PcMetaConfig::TIER_NAMES.size(); ++i) {
        // The index is cast to signed so that the comparison stays signed. Compared as unsigned
        // 64-bit values, a tier of -1 would become a huge number and turn every bead gold.
        const bool gold = met && static_cast<int64_t>(i) <= tier;
        eng::StyleBox box = eng::StyleBox::flat(gold ? PaperStyle::GOLD : BEAD_GREY);
        box.set_border_width_all(1);
        box.border_color = PaperStyle::INK;
        // Half the side as corner radius, 14 / 2 = 7, makes the square panel a circle. The
        // vertical shrink flag below keeps it round by stopping a taller row from stretching it.
        box.set_corner_radius_all(BEAD_SIZE / 2.0f);
        auto* bead = row->make_child<eng::Panel>(gold ? "PCBeadGold" : "PCBeadGrey");
        bead->add_theme_stylebox_override("panel", eng::make_style_box(box));
        bead->set_custom_minimum_size(Vec2f(BEAD_SIZE, BEAD_SIZE));
        bead->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
        ignore_pointer(*bead);
    }
    return row;
}

std::unique_ptr<eng::PanelContainer> PcMetaWidgets::tier_chip(int64_t tier, bool active) {
    auto chip = std::make_unique<eng::PanelContainer>("PCTierChip");
    chip->add_theme_stylebox_override(
        "panel", eng::make_style_box(PaperStyle::chip_box(active ? PaperStyle::Tone::GOLD : PaperStyle::Tone::PAPER)));
    ignore_pointer(*chip);
    // The tier counts from 0 and the label from 1, so tier 0 reads L1. Clamping holds the number
    // within L1 to L5, so a tier of 7 still reads L5; the name lookup receives the tier unclamped.
    const std::string text = eng::Log::format("L%lld · %s", eng::lld(eng::clampi(tier, 0, 4) + 1),
                                              PcMetaConfig::affinity_tier_name(tier).c_str());
    chip->add(PaperLabel::make(text, 18, active ? PaperStyle::INK : PaperStyle::INK_SOFT, Layout::CENTRED));
    return chip;
}

// Stacks three layers in child order: the paper, then the art or the "?", then the ink edge. The
// art is placed from PORTRAIT_SIZE rather than from the frame's actual size, so the frame has to
// keep that size.
std::unique_ptr<eng::Control> PcMetaWidgets::character_portrait(const eng::Json& character, bool met, int64_t tier) {
    auto frame = std::make_unique<eng::Control>("PCCharacterPortrait");
    frame->set_custom_minimum_size(PORTRAIT_SIZE);
    frame->set_size(PORTRAIT_SIZE);
    // The art is taller than the frame and may also be wider; clipping cuts off what sticks out.
    frame->set_clip_contents(true);
    frame->set_v_size_flags(eng::SIZE_SHRINK_BEGIN);
    ignore_pointer(*frame);

    eng::StyleBox paper = PaperStyle::paper_box(met ? PaperStyle::Tone::PAPER_COOL : PaperStyle::Tone::PAPER, 2, 8);
    paper.shadow_size = 0;
    auto* background = frame->make_child<eng::Panel>("PCPortraitPaper");
    background->add_theme_stylebox_override("panel", eng::make_style_box(paper));
    background->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    ignore_pointer(*background);

    // For an unmet character the art is not even looked up, so the null result leads to the same
    // "?" as missing art.
    const CharacterDb::Art art = met ? CharacterDb::standing_texture(character, tier) : nullptr;
    const auto* texture = static_cast<const eng::Texture*>(art.get());
    // Covers a missing pointer, an empty texture and a zero height, which would otherwise be the
    // divisor in the width below.
    if (texture && *texture && texture->height() > 0) {
        // The height is 132 * 1.16 = 153.12 and the width follows the texture's own ratio. A 200 x
        // 400 texture becomes 76.56 wide and sits at x = (82 - 76.56) / 2 = 2.72, y = 132 - 153.12
        // = -21.12, so about 21 px of its top are clipped while the feet stay on the lower edge.
        const float height = PORTRAIT_SIZE.y * PORTRAIT_ART_HEIGHT_RATIO;
        const float width = height * static_cast<float>(texture->width()) / static_cast<float>(texture->height());
        auto* picture = frame->make_child<eng::TextureRect>(PORTRAIT_ART_NAME);
        picture->set_texture(*texture);
        // The texture's pixel size must not act as a minimum, or large art would override the size
        // set below. Plain scaling does not distort, since that size already has the texture's
        // ratio.
        picture->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
        picture->set_stretch_mode(eng::TextureRect::StretchMode::SCALE);
        picture->set_position(Vec2f((PORTRAIT_SIZE.x - width) / 2.0f, PORTRAIT_SIZE.y - height));
        picture->set_size(Vec2f(width, height));
        ignore_pointer(*picture);
    } else {
        auto* mark = frame->add(PaperLabel::make("?", 44, PaperStyle::INK_SOFT, Layout::CENTRED));
        mark->set_name(PORTRAIT_MISSING_NAME);
        mark->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    }
    // The frame's ink edge over the art.
    eng::StyleBox edge = paper;
    // A copy of the paper box without its fill. With the centre drawn, this last layer would cover
    // the art.
    edge.draw_center = false;
    auto* border = frame->make_child<eng::Panel>("PCPortraitEdge");
    border->add_theme_stylebox_override("panel", eng::make_style_box(edge));
    border->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    ignore_pointer(*border);
    return frame;
}

std::unique_ptr<eng::PanelContainer> PcMetaWidgets::art_placeholder(const std::string& caption, float min_height) {
    auto panel = std::make_unique<eng::PanelContainer>("PCArtPlaceholder");
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::JADE, 3, 12);
    box.shadow_size = 0;
    panel->add_theme_stylebox_override("panel", eng::make_style_box(box));
    panel->set_custom_minimum_size(Vec2f(0, min_height));
    panel->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    panel->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    ignore_pointer(*panel);
    panel->add(PaperLabel::make(caption, 20, PaperStyle::INK_SOFT, Layout::CENTRED));
    return panel;
}

std::unique_ptr<eng::GridContainer> PcMetaWidgets::card_grid(Vec2f viewport, int gap) {
    auto grid = std::make_unique<eng::GridContainer>("PCMetaGrid");
    // Four columns where the panel gives each card room for its lines; fewer on smaller screens.
    const int fitting = static_cast<int>(viewport.x * PANEL_WIDTH_SHARE / CARD_ROOM_WIDTH);
    // A 1280 wide viewport gives 1280 * 0.86 / 250 = 4.4, so four columns; 1000 gives 3.44, so
    // three. The clamp keeps two columns at 400, where only one would fit, and four at 1920, where
    // six would.
    grid->set_columns(static_cast<int>(eng::clampi(fitting, 2, 4)));
    grid->set_h_separation(gap);
    grid->set_v_separation(gap);
    grid->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    ignore_pointer(*grid);
    return grid;
}

// The panel container lays its children over the same area, so the card sets the size and the
// button, added after it, covers it completely. The empty style box adds no padding that would
// separate the two. The action is kept by the button, so whatever it captures has to stay valid as
// long as the card can be pressed.
std::unique_ptr<eng::Control> PcMetaWidgets::pressable(std::unique_ptr<eng::Control> card, std::function<void()> action) {
    auto holder = std::make_unique<eng::PanelContainer>("PCPressableCard");
    holder->add_theme_stylebox_override("panel", eng::make_style_box(eng::StyleBox::empty()));
    holder->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    holder->set_mouse_filter(eng::MouseFilter::PASS);
    holder->add(std::move(card));
    auto* button = holder->make_child<eng::Button>(CARD_BUTTON_NAME);
    button->set_flat(true);
    button->set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
    button->pressed.connect(*button, std::move(action));
    return holder;
}

std::unique_ptr<eng::Control> PcMetaWidgets::dimmed_layer(const std::string& name, const eng::Color& dim) {
    auto layer = std::make_unique<eng::Control>(name);
    layer->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    layer->set_mouse_filter(eng::MouseFilter::STOP);
    layer->set_theme(PaperStyle::create_default_theme());
    auto* shade = layer->make_child<eng::ColorRect>("PCMetaDim", dim);
    shade->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    // The layer itself stops the pointer; the shade only colours it. As the first child it stays
    // beneath everything a caller adds later.
    shade->set_mouse_filter(eng::MouseFilter::IGNORE);
    return layer;
}

// The children go in from back to front: the dim, the full-screen close button, then the card. The
// close button has to come before the card, or it would cover the card's content. column is
// written unconditionally, so it must not be null; the pointer it receives belongs to the
// overlay's tree and is valid only as long as that tree.
std::unique_ptr<eng::Control> PcMetaWidgets::popup(const std::string& name, const eng::Color& dim, float left, float right,
                                                   float top, float bottom, std::function<void()> close,
                                                   eng::VBoxContainer** column) {
    auto overlay = dimmed_layer(name, dim);
    auto* outside = overlay->make_child<eng::Button>(POPUP_CLOSE_AREA_NAME);
    outside->set_flat(true);
    outside->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    outside->pressed.connect(*outside, std::move(close));
    auto* card = overlay->add(PopupStyle::make_card(PaperStyle::Tone::PAPER, left, right, top, bottom));
    // Keeps a press on the card's own surface from reaching the close button behind it.
    card->set_mouse_filter(eng::MouseFilter::STOP);
    PopupStyle::add_tape_strips(*card);
    *column = card->add(PopupStyle::make_column(12));
    return overlay;
}

std::unique_ptr<eng::HBoxContainer> PcMetaWidgets::popup_header(std::unique_ptr<eng::Control> title,
                                                               std::unique_ptr<eng::Button> close) {
    auto header = std::make_unique<eng::HBoxContainer>("PCPopupHeader");
    header->set_separation(14);
    ignore_pointer(*header);
    // Replaces any horizontal flag the caller set: the title takes the spare width and so pushes
    // the close button to the right end. Both arguments are dereferenced and must not be null.
    title->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    header->add(std::move(title));
    close->set_custom_minimum_size(Vec2f(110, 46));
    close->set_h_size_flags(eng::SIZE_SHRINK_END);
    // Keeps the button at the top at its own height when the title is taller.
    close->set_v_size_flags(eng::SIZE_SHRINK_BEGIN);
    header->add(std::move(close));
    return header;
}

}  // namespace lm
