// The pieces a guide over a dimmed screen is made of, shared by the tutorial overlay and the lobby's
// onboarding guide: the gold ring over the hole, the pointing hand and the warm paper card with a title
// over a wrapped body. None of them takes input.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/texture.h"
#include "engine/ui/texture_rect.h"
#include "ui/overlays/tutorial_guide_layout.h"

namespace lm {

class TutorialGuideWidgets {
public:
    TutorialGuideWidgets() = delete;

    static constexpr const char* HAND_TEXTURE = "assets/ui/tutorial_guide_hand_pointer.png";
    static constexpr float HAND_SIZE = TutorialGuideLayout::HAND_SIZE;
    static constexpr float CARD_SIDE_PADDING = 18.0f;
    static constexpr const char* CARD_TITLE_NAME = "TutorialGuideTitle";
    static constexpr const char* CARD_BODY_NAME = "TutorialGuideBody";

    // The pointing hand, loaded once (empty when the file is missing).
    static const eng::Texture& hand_texture();
    // "TutorialGuideRing": no fill, a gold border 5 wide with radius 14; with_glow adds a soft gold
    // shadow, which also tints the hole.
    static std::unique_ptr<eng::Panel> make_ring(bool with_glow);
    // "TutorialGuideHand": the hand, HAND_SIZE square, aspect kept and centred.
    static std::unique_ptr<eng::TextureRect> make_hand();
    // "TutorialGuideCard": the title in ink over the body in soft ink, wrapped at least body_min_width wide.
    static std::unique_ptr<eng::PanelContainer> make_card(const std::string& title, const std::string& body,
                                                          int separation, float body_min_width);
    // Lets the wrapped body follow a card of the given width.
    static void set_card_width(eng::Control& card, float width);
};

}  // namespace lm
