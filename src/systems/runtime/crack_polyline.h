// One stroke of a crack sprite in sprite UV (0..1 over the sprite square, y downward), as loaded from
// a crack polyline file; read by the crack reference pass and the mould crack tests.
#pragma once

#include <vector>

#include "engine/core/vec2f.h"

namespace lm {

class CrackPolyline {
public:
    std::vector<eng::Vec2f> points;  // at least two
    double radius_uv = 0.0;          // half width of the stroke
    eng::Vec2f bbox_min;             // point bounds grown by radius_uv
    eng::Vec2f bbox_max;
};

}  // namespace lm
