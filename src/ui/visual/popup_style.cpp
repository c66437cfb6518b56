/*
 * Builds the parts of a modal and hands each new one to the caller as a unique pointer. The
 * functions keep no state; sizes come from the viewport and the class constants. The chrome and
 * the close button differ from the rest: they are added to a card that exists already, and the
 * button goes into the card's parent, so the card has to be in place before it.
 */
#include "ui/visual/popup_style.h"

#include "engine/core/numbers.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/scene_tree.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/popup_corner_close_hit.h"

namespace lm {

using eng::Color;
using eng::StyleBox;
using eng::Vec2f;

Vec2f PopupStyle::viewport_size(const eng::Node* context) {
    const eng::SceneTree* tree = context ? context->tree() : nullptr;
    if (!tree) tree = eng::SceneTree::current();
    const Vec2f size = tree ? tree->viewport_size() : Vec2f();
    // The fallback counts as wide, since 1280 is above the 900 threshold. The negated tests also
    // catch NaN.
    if (!(size.x > 0.0f) || !(size.y > 0.0f)) return Vec2f(1280, 720);
    return size;
}

std::unique_ptr<eng::Control> PopupStyle::make_overlay(int z) {
    auto overlay = std::make_unique<eng::Control>("PopupOverlay");
    overlay->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    overlay->set_z_index(z);
    overlay->set_mouse_filter(eng::MouseFilter::STOP);
    auto* dim = overlay->make_child<eng::ColorRect>("PopupDim", DIM_COLOR);
    dim->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    dim->set_mouse_filter(eng::MouseFilter::STOP);
    return overlay;
}

std::unique_ptr<PopupCard> PopupStyle::make_card(int tone, float anchor_left, float anchor_right, float anchor_top,
                                                 float anchor_bottom) {
    auto card = std::make_unique<PopupCard>("PopupCard");
    card->add_theme_stylebox_override("panel", eng::make_style_box(popup_paper_box(tone)));
    // The card has no parent yet, so this is a first estimate; entering the tree applies the
    // stored anchors again.
    card->configure_responsive_geometry(anchor_left, anchor_right, anchor_top, anchor_bottom);
    return card;
}

StyleBox PopupStyle::popup_paper_box(int tone) {
    StyleBox b = PaperStyle::paper_box(tone, CARD_BORDER_WIDTH, CARD_CORNER_RADIUS);
    // The content starts below the binding and the close disc.
    b.content_margin[eng::SIDE_LEFT] = 18;
    b.content_margin[eng::SIDE_RIGHT] = 18;
    b.content_margin[eng::SIDE_BOTTOM] = 18;
    // With no drop the close disc is centred 2 below the card's top with a radius of 26, so it
    // ends at 28 and leaves 14 free above the content.
    b.content_margin[eng::SIDE_TOP] = 42;
    return b;
}

float PopupStyle::adaptive_center_width(float mobile_width, float pc_width, float max_width) {
    return adaptive_center_width_for(viewport_size(), mobile_width, pc_width, max_width);
}

float PopupStyle::adaptive_center_width_for(const Vec2f& viewport, float mobile_width, float pc_width,
                                            float max_width) {
    if (!is_wide_viewport(viewport)) return mobile_width;
    // A pc_width of 0 or less means none was given. On a 1280 viewport with the default maximum, a
    // mobile_width of 300 gives 640, one of 700 stays 700, and a pc_width of 900 is cut to 760.
    // Below the wide threshold mobile_width is returned unclamped.
    const double wanted = pc_width > 0.0f ? pc_width : std::max(mobile_width, 640.0f);
    const double room = std::max<double>(WIDE_LANDSCAPE_CARD_MIN_WIDTH, viewport.x - 2.0 * WIDE_LANDSCAPE_SIDE_MARGIN);
    return static_cast<float>(eng::clampf(wanted, WIDE_LANDSCAPE_CARD_MIN_WIDTH, std::min<double>(max_width, room)));
}

PopupChrome* PopupStyle::chrome_of(const eng::Control& card) {
    // The lookup goes by node name, so renaming the chrome node would make ensure_chrome add a
    // second one.
    return dynamic_cast<PopupChrome*>(card.find_child(PopupChrome::NODE_NAME));
}

namespace {

PopupChrome& ensure_chrome(eng::Control& card) {
    if (PopupChrome* chrome = PopupStyle::chrome_of(card)) return *chrome;
    return *card.add(std::make_unique<PopupChrome>());
}

}  // namespace

void PopupStyle::add_tape_strips(eng::Control& card) { ensure_chrome(card); }

void PopupStyle::add_corner_close(eng::Control& card, std::function<void()> action, float size) {
    ensure_chrome(card).set_show_close(true);
    eng::Control* host = card.parent_control();
    // The disc is already switched on at this point; without an action or a parent control it
    // stays a drawing with no button behind it.
    if (!action || !host) return;
    auto hit = std::make_unique<PopupCornerCloseHit>(size);
    hit->pressed.connect(*hit, std::move(action));
    // The target is set after the button is added, because follow does nothing until the button
    // has a parent control. Setting it then places the button at once.
    host->add(std::move(hit))->set_target_card(&card);
}

std::unique_ptr<eng::VBoxContainer> PopupStyle::make_column(int separation) {
    auto column = std::make_unique<eng::VBoxContainer>("PopupColumn");
    column->set_separation(separation);
    return column;
}

std::unique_ptr<eng::Label> PopupStyle::make_title(const std::string& text, bool danger, int font_size) {
    auto title = PaperLabel::make(text, font_size, danger ? PaperStyle::WARM_RED_DEEP : PaperStyle::INK,
                                  PaperLabel::Layout::CENTRED);
    title->set_name("PopupTitle");
    return title;
}

std::unique_ptr<eng::Label> PopupStyle::make_subtitle(const std::string& text) {
    auto label = PaperLabel::make(text, SUBTITLE_FONT_SIZE, PaperStyle::INK_SOFT, PaperLabel::Layout::WRAPPED_CENTRED);
    label->set_name("PopupSubtitle");
    return label;
}

std::unique_ptr<eng::Label> PopupStyle::make_body(const std::string& text) {
    auto label = PaperLabel::make(text, BODY_FONT_SIZE, PaperStyle::INK, PaperLabel::Layout::WRAPPED_CENTRED);
    label->set_name("PopupBody");
    label->add_theme_constant_override("line_spacing", 4);
    return label;
}

std::unique_ptr<eng::PanelContainer> PopupStyle::make_body_panel(const std::string& text) {
    auto panel = std::make_unique<eng::PanelContainer>("PopupBodyPanel");
    // The fill is mostly transparent, so the card's paper shows through.
    StyleBox b = StyleBox::flat(Color(1, 1, 1, 0.24));
    b.border_color = Color(PaperStyle::INK.r, PaperStyle::INK.g, PaperStyle::INK.b, 0.34);
    b.set_border_width_all(2);
    b.set_corner_radius_all(14);
    b.content_margin[eng::SIDE_LEFT] = 16;
    b.content_margin[eng::SIDE_RIGHT] = 16;
    b.content_margin[eng::SIDE_TOP] = 14;
    b.content_margin[eng::SIDE_BOTTOM] = 14;
    panel->add_theme_stylebox_override("panel", eng::make_style_box(b));
    // Text only: the wheel reaches a scroll area around it.
    panel->set_mouse_filter(eng::MouseFilter::PASS);
    panel->add(make_body(text));
    return panel;
}

std::unique_ptr<eng::Panel> PopupStyle::make_dashed_divider() {
    auto line = PaperStyle::make_hairline(Color(0, 0, 0, 0.28));
    line->set_name("PopupDivider");
    return line;
}

std::unique_ptr<PopupScrollBody> PopupStyle::make_scroll_body(std::unique_ptr<eng::Control> content) {
    auto body = std::make_unique<PopupScrollBody>("PopupScrollBody");
    if (content) {
        // The flag has to be set before the move, which leaves content null. It asks for the full
        // width of the body. Null content is accepted and gives an empty body with a natural
        // height of 0.
        content->set_h_size_flags(eng::SIZE_EXPAND_FILL);
        body->add(std::move(content));
    }
    return body;
}

}  // namespace lm
