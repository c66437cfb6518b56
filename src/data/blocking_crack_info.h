// One big crack layer prepared for the mould crack test: its bounding circle, the turn into sprite space
// and the box of its polylines. A stone keeps a list of these while its layer count stays the same.
#pragma once

#include <cstdint>

#include "engine/core/vec2f.h"

namespace lm {

class BlockingCrackInfo {
public:
    int64_t layer_index = 0;  // in the stone's layers
    eng::Vec2f position;      // the layer's position_uv
    double radius_sq = 0.0;   // square of the larger sprite half size
    double cos_inv = 1.0;     // cosine and sine of minus the layer's rotation
    double sin_inv = 0.0;
    double hs2_x = 0.0001;  // twice the sprite half size, at least 0.0001
    double hs2_y = 0.0001;
    eng::Vec2f poly_min;  // box of every polyline of the sprite, radius included, in sprite units
    eng::Vec2f poly_max;
    bool has_poly_bbox = false;  // false when the sprite has no usable polyline file
};

}  // namespace lm
