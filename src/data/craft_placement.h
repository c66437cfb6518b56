// Where the automatic placement puts a new mould: centre, scale and turn. Handed to
// StoneData::add_craft_shape by the craft workspace.
#pragma once

#include "engine/core/vec2f.h"

namespace lm {

class CraftPlacement {
public:
    eng::Vec2f position{0.5f, 0.5f};  // stone UV
    double scale = 1.0;               // already within the blueprint's range
    double rotation = 0.0;            // radians: 0, pi/2, pi/4 or 3 pi/4
};

}  // namespace lm
