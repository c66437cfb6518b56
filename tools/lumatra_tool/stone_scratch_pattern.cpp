/*
 * Picks a few windows from the stone's seed, then visits them in turn with short curved strokes.
 * The stone's opened_ratio steers both loops: each stamp may raise it, and it is read again before
 * the next one. All randomness comes from one stream, so adding or reordering draws changes the
 * pattern of every seed.
 */
#include "stone_scratch_pattern.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "data/stone_data.h"
#include "engine/core/random_stream.h"
#include "render/scratch_mask_painter.h"

namespace tool {

namespace {

// Ends the work when stamps stop opening anything. It is tested between strokes, so the last
// stroke may run past it.
constexpr int MAX_STAMPS = 20000;

}  // namespace

void StoneScratchPattern::scratch(lm::StoneData& stone, double target, lm::ScratchMaskPainter& painter) {
    eng::RandomStream rng(stone.seed);
    struct Window {
        double u, v, radius;
    };
    std::vector<Window> windows;
    const int64_t count = rng.next_int(3, 5);
    for (int64_t i = 0; i < count; ++i) {
        const double a = rng.next_real(0.0, 2.0 * std::numbers::pi);
        // The square root spreads centres evenly over the ellipse's area; a plain uniform distance
        // would crowd them in the middle.
        const double d = std::sqrt(rng.next_u01());
        windows.push_back({0.5 + 0.27 * d * std::cos(a), 0.5 + 0.22 * d * std::sin(a), rng.next_real(0.035, 0.065)});
    }
    int stamps = 0;
    // A stone already at the target gets no stamps. With 4 windows, passes 0 to 3 use reach 0.01
    // and passes 4 to 7 use 0.016, through the integer division below.
    for (int pass = 0; stone.opened_ratio < target && stone.opened_ratio < 1.0 && stamps < MAX_STAMPS; ++pass) {
        const Window& w = windows[static_cast<size_t>(pass) % windows.size()];
        // Strokes start further out as the window grows.
        const double reach = 0.01 + 0.006 * static_cast<double>(pass / static_cast<int>(windows.size()));
        const double a = rng.next_real(0.0, 2.0 * std::numbers::pi);
        double u = w.u + reach * std::cos(a);
        double v = w.v + reach * 0.8 * std::sin(a);
        const double heading = rng.next_real(0.0, 2.0 * std::numbers::pi);
        // Steps of about a third of the radius make neighbouring stamps overlap into one stroke.
        const double spacing = std::max(0.002, 0.35 * w.radius);
        const int64_t length = rng.next_int(4, 10);
        for (int64_t k = 0; k < length && stone.opened_ratio < target && stone.opened_ratio < 1.0; ++k, ++stamps) {
            const eng::Vec2f uv(static_cast<float>(u), static_cast<float>(v));
            if (stone.stamp_scratch_detailed(uv, w.radius).changed) painter.queue_stamp(uv, w.radius);
            // The direction sways at most 0.5 radians either side of the heading, and the pass
            // number shifts the phase so strokes differ.
            const double bend = heading + 0.5 * std::sin(static_cast<double>(k) * 0.9 + static_cast<double>(pass));
            u += spacing * std::cos(bend);
            v += spacing * std::sin(bend);
        }
    }
}

}  // namespace tool
