/*
 * Builds the tutorial guide's visible pieces, the ring, the hand and the card, and hands each to
 * the caller as its owner. The pieces ignore the mouse so that they don't take presses meant for
 * the control they point at. The card's labels get fixed names on building, and set_card_width
 * relies on the body's name to find it again later.
 */
#include "ui/overlays/tutorial_guide_widgets.h"

#include <optional>

#include "engine/ui/box_container.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"

namespace lm {

using eng::Vec2f;

// Loaded on the first call rather than at start-up, then kept; the returned reference stays valid
// for later calls.
const eng::Texture& TutorialGuideWidgets::hand_texture() {
    static std::optional<eng::Texture> texture;
    if (!texture) texture = eng::Texture::load(HAND_TEXTURE);
    return *texture;
}

std::unique_ptr<eng::Panel> TutorialGuideWidgets::make_ring(bool with_glow) {
    auto ring = std::make_unique<eng::Panel>("TutorialGuideRing");
    eng::StyleBox box;
    // Only the border is drawn, so the target stays visible through the middle of the ring.
    box.draw_center = false;
    box.border_color = eng::Color(1.0, 0.77, 0.18, 0.95);
    box.set_border_width_all(5);
    box.set_corner_radius_all(14);
    if (with_glow) {
        box.shadow_color = eng::Color(1.0, 0.77, 0.18, 0.45);
        box.shadow_size = 5;
    }
    ring->add_theme_stylebox_override("panel", eng::make_style_box(box));
    ring->set_mouse_filter(eng::MouseFilter::IGNORE);
    return ring;
}

std::unique_ptr<eng::TextureRect> TutorialGuideWidgets::make_hand() {
    auto hand = std::make_unique<eng::TextureRect>("TutorialGuideHand");
    hand->set_texture(hand_texture());
    hand->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
    hand->set_stretch_mode(eng::TextureRect::StretchMode::KEEP_ASPECT_CENTERED);
    hand->set_mouse_filter(eng::MouseFilter::IGNORE);
    hand->set_size(Vec2f(HAND_SIZE, HAND_SIZE));
    return hand;
}

std::unique_ptr<eng::PanelContainer> TutorialGuideWidgets::make_card(const std::string& title, const std::string& body,
                                                                     int separation, float body_min_width) {
    auto card = std::make_unique<eng::PanelContainer>("TutorialGuideCard");
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER_WARM, 3, 12);
    box.shadow_color = eng::Color(0, 0, 0, 0.32);
    box.shadow_size = 8;
    box.shadow_offset = Vec2f(0, 4);
    // set_card_width subtracts this same padding twice to get the body's width, so both sides have
    // to keep using it.
    box.content_margin[eng::SIDE_LEFT] = CARD_SIDE_PADDING;
    box.content_margin[eng::SIDE_RIGHT] = CARD_SIDE_PADDING;
    box.content_margin[eng::SIDE_TOP] = 14;
    box.content_margin[eng::SIDE_BOTTOM] = 16;
    card->add_theme_stylebox_override("panel", eng::make_style_box(box));
    card->set_mouse_filter(eng::MouseFilter::IGNORE);
    // The card owns the column; the pointer is only used to fill it before the card is returned.
    auto* column = card->make_child<eng::VBoxContainer>("TutorialGuideColumn");
    column->set_separation(separation);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto heading = PaperLabel::make(title, 26, PaperStyle::INK);
    heading->set_name(CARD_TITLE_NAME);
    column->add(std::move(heading));
    // Wrapped text has no natural width of its own, so the minimum set below decides where its
    // lines break.
    auto text = PaperLabel::make(body, 19, PaperStyle::INK_SOFT, PaperLabel::Layout::WRAPPED);
    text->set_name(CARD_BODY_NAME);
    text->set_custom_minimum_size(Vec2f(body_min_width, 0));
    column->add(std::move(text));
    return card;
}

// Sets a new width on a card from make_card. The body is narrowed by the padding on both sides
// before the card itself is sized, so text and padding together fill exactly the width asked for.
// If no body is found, only the card changes.
void TutorialGuideWidgets::set_card_width(eng::Control& card, float width) {
    if (auto* text = dynamic_cast<eng::Control*>(card.find_by_name(CARD_BODY_NAME))) {
        text->set_custom_minimum_size(Vec2f(width - CARD_SIDE_PADDING * 2.0f, 0));
    }
    card.set_custom_minimum_size(Vec2f(width, 0));
    // The height is given as 0 so that the one from an earlier width, where the text broke
    // differently, isn't carried over.
    card.set_size(Vec2f(width, 0));
}

}  // namespace lm
