// The overlay shown while a real rewarded ad is being prepared and played: it covers the whole screen
// at the top drawing layer, stops every pointer event, dims the screen with a dark green scrim and
// centres a small light card with the preparing icon and "奖励准备中". PlatformService places it at the
// root of the tree, apart from any screen, so a change of screen leaves it in place.
#pragma once

#include "engine/ui/control.h"
#include "engine/ui/font.h"

namespace lm {

class RewardedAdPreparingIcon;

class RewardedAdPreparingMask : public eng::Control {
public:
    static constexpr int FONT_SIZE = 18;
    static constexpr float ICON_SIZE = 40.0f;

    RewardedAdPreparingMask();
    const char* class_name() const override { return "RewardedAdPreparingMask"; }

    // The card in the mask's own coordinates.
    eng::Rect2f card_rect() const;
    RewardedAdPreparingIcon* icon() const { return _icon; }

protected:
    void _draw(eng::Canvas& canvas) override;
    void _gui_input(const eng::InputEvent& event) override;
    void _resized() override;

private:
    static eng::Font _display_font();

    RewardedAdPreparingIcon* _icon = nullptr;
};

}  // namespace lm
