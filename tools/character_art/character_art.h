// The core characters' pictures: one portrait (head and shoulders) and a standing figure for each of the
// three art stages (first met, regular, treasured), drawn as simple paper-and-ink figures, each
// character told apart by robe, hair and the thing they carry, each later stage adding a keepsake.
// The art baker writes them next to the interface pictures and its check re-draws them byte for byte.
#pragma once

#include <string>
#include <vector>

#include "ui/visual/ui_art.h"

namespace lm {

class CharacterArt {
public:
    CharacterArt() = delete;

    static constexpr int PORTRAIT_SIZE = 128;
    static constexpr int STANDING_WIDTH = 128;
    static constexpr int STANDING_HEIGHT = 200;

    // Every picture of the eight core characters, in their display order.
    static std::vector<UiArt::Picture> pictures();
};

}  // namespace lm
