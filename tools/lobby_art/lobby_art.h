// The lobby's pictures: the wall behind the lobby, the clipboard the field card is written on, and the
// title sign in Simplified and Traditional Chinese and in English, drawn in the interface's paper and
// ink. The art baker writes them next to the interface pictures and its check re-draws them byte for byte.
#pragma once

#include <vector>

#include "ui/visual/ui_art.h"

namespace lm {

class LobbyArt {
public:
    LobbyArt() = delete;

    static constexpr int WALL_WIDTH = 1920, WALL_HEIGHT = 1200;
    static constexpr int BOARD_WIDTH = 455, BOARD_HEIGHT = 520;
    static constexpr int SIGN_WIDTH = 720, SIGN_HEIGHT = 260;

    static std::vector<UiArt::Picture> pictures();
};

}  // namespace lm
