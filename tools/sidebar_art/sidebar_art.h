// The pictures of the lobby's side entries: the daily sign-in calendar, the sidebar reward's gift and
// the guide that shows how the host's sidebar leads back into the game, drawn in the icon kit's
// ink-outlined paper look. The art baker writes them and its check re-draws them byte for byte.
#pragma once

#include <vector>

#include "ui/visual/ui_art.h"

namespace lm {

class SidebarArt {
public:
    SidebarArt() = delete;

    // Drawn at twice the size the lobby shows them, so they stay crisp on large windows.
    static constexpr int SIGN_IN_ICON_SIZE = 128;
    static constexpr int REWARD_ICON_SIZE = 164;
    static constexpr int GUIDE_WIDTH = 912, GUIDE_HEIGHT = 432;

    static std::vector<UiArt::Picture> pictures();

    static void draw_sign_in_icon(eng::Canvas& canvas, const eng::Vec2f& size);
    static void draw_reward_icon(eng::Canvas& canvas, const eng::Vec2f& size);
    static void draw_guide(eng::Canvas& canvas, const eng::Vec2f& size);
};

}  // namespace lm
