// Per-component helpers that layout code applies to sizes and positions.
#pragma once

#include <cmath>

#include "engine/core/vec2f.h"

namespace eng {

inline Vec2f max_each(Vec2f a, Vec2f b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y}; }
inline Vec2f floor_each(Vec2f v) { return {std::floor(v.x), std::floor(v.y)}; }

}  // namespace eng
