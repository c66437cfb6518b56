// The characters' pictures, drawn as simple paper-and-ink figures told apart by robe, hair, face
// extras and the thing they carry: for each core character one portrait (head and shoulders) and a
// standing figure for each of the three art stages (first met, regular, treasured), each later stage
// adding a keepsake; for each passer-by of the roster one portrait and one standing figure.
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

    // Every picture: the eight core characters in their display order, then the passers-by.
    static std::vector<UiArt::Picture> pictures();
};

}  // namespace lm
