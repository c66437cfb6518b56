// A 3D point with single-precision components (value points (u, v, r), scratch points (u, v, radius)).
#pragma once

namespace eng {

struct Vec3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr bool operator==(const Vec3f&) const = default;
};

}  // namespace eng
