// The deterministic hash behind visual variety (brush bristles, hold-stamp jitter, scratch effects):
// fract(sin(v) x 43758.5453), a value in [0, 1) that needs no seeded stream.
#pragma once

#include <cmath>

namespace lm {

class VisualHash {
public:
    static double fract_sin(double v) {
        const double x = std::sin(v) * 43758.5453;
        const double f = x - std::floor(x);
        // Rounding can land exactly on 1 for tiny negative x.
        return f >= 1.0 ? 0.0 : f;
    }
};

}  // namespace lm
