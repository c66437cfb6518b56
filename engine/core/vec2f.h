// A 2D point with single-precision components (stone UV points, offsets).
#pragma once

namespace eng {

struct Vec2f {
    float x = 0.0f;
    float y = 0.0f;

    constexpr bool operator==(const Vec2f&) const = default;
};

}  // namespace eng
