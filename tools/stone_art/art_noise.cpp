/*
 * Builds repeatable noise from integer hashes of lattice coordinates. Value noise blends the
 * hashed corners of a cell, and the fractal sum layers it at rising frequencies with a fresh seed
 * per octave. Cell noise hashes each grid square into one jittered point and measures distances to
 * it. No state is kept between calls.
 */
#include "art_noise.h"

#include <cmath>

#include "engine/core/numbers.h"

namespace art {

namespace {

// Makes the far edge reuse the near one: with a period of 8, corner 8 becomes corner 0.
int64_t wrap(int64_t v, int64_t period) { return period > 0 ? eng::posmod(v, period) : v; }

// Slope and curvature are zero at 0 and 1, so neighbouring cells join without visible creases.
double quintic(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

}  // namespace

uint32_t ArtNoise::hash(uint32_t a) {
    // A 32-bit integer finaliser with good avalanche (lowbias32).
    a ^= a >> 16;
    a *= 0x7feb352dU;
    a ^= a >> 15;
    a *= 0x846ca68bU;
    a ^= a >> 16;
    return a;
}

// Hashing x before mixing in y keeps (1, 2) and (2, 1) apart. Coordinates are cut to 32 bits,
// which is well defined for negatives.
uint32_t ArtNoise::hash2(int64_t x, int64_t y, uint32_t seed) {
    const uint32_t hx = hash(static_cast<uint32_t>(x) * 0x9e3779b1U ^ seed);
    return hash(hx ^ (static_cast<uint32_t>(y) * 0x85ebca77U + 0x27d4eb2fU));
}

double ArtNoise::value(double x, double y, uint32_t seed, int64_t period) {
    // Floor, not truncation, keeps negatives continuous: -0.3 lies in cell -1 at fraction 0.7.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int64_t ix = static_cast<int64_t>(fx);
    const int64_t iy = static_cast<int64_t>(fy);
    const double tx = quintic(x - fx);
    const double ty = quintic(y - fy);
    const int64_t x0 = wrap(ix, period);
    const int64_t x1 = wrap(ix + 1, period);
    const int64_t y0 = wrap(iy, period);
    const int64_t y1 = wrap(iy + 1, period);
    const double a = unit2(x0, y0, seed);
    const double b = unit2(x1, y0, seed);
    const double c = unit2(x0, y1, seed);
    const double d = unit2(x1, y1, seed);
    return eng::lerp(eng::lerp(a, b, tx), eng::lerp(c, d, tx), ty);
}

double ArtNoise::fbm(double x, double y, uint32_t seed, int octaves, int64_t period) {
    double sum = 0.0;
    double weight = 1.0;
    double total = 0.0;
    double freq = 1.0;
    // Without a period each octave is turned and shifted, so the lattice's rows and columns do not
    // line up into visible blocks; a tile keeps its octaves on the lattice to stay seamless.
    double px = x;
    double py = y;
    for (int o = 0; o < octaves; ++o) {
        // The period doubles with the frequency: 4, 8, 16, so every octave repeats after the same
        // 4 input units.
        const int64_t p = period > 0 ? period << o : 0;
        const uint32_t s = hash(seed + static_cast<uint32_t>(o) * 0x632be5abU);
        sum += weight * value(px * freq, py * freq, s, p);
        if (period <= 0) {
            // 0.8 and 0.6 form a pure rotation, since their squares add to 1, so the scale is
            // unchanged.
            const double rx = 0.8 * px - 0.6 * py + 17.31;
            const double ry = 0.6 * px + 0.8 * py + 5.77;
            px = rx;
            py = ry;
        }
        total += weight;
        weight *= 0.5;
        freq *= 2.0;
    }
    return total > 0.0 ? sum / total : 0.0;
}

ArtNoise::Cell ArtNoise::cells(double x, double y, uint32_t seed, double jitter) {
    const int64_t ix = static_cast<int64_t>(std::floor(x));
    const int64_t iy = static_cast<int64_t>(std::floor(y));
    Cell best;
    best.f1 = 1e9;
    best.f2 = 1e9;
    // Points stay inside their own squares for jitter up to 1, so the nearest one is always within
    // this 3 by 3 block.
    for (int64_t dy = -1; dy <= 1; ++dy) {
        for (int64_t dx = -1; dx <= 1; ++dx) {
            const int64_t cx = ix + dx;
            const int64_t cy = iy + dy;
            const uint32_t h = hash2(cx, cy, seed);
            const double px = static_cast<double>(cx) + 0.5 + (unit(h) - 0.5) * jitter;
            const double py = static_cast<double>(cy) + 0.5 + (unit(hash(h)) - 0.5) * jitter;
            const double d = std::hypot(px - x, py - y);
            if (d < best.f1) {
                best.f2 = best.f1;
                best.f1 = d;
                // Hashed again so the id is not tied to the point's offset.
                best.id = hash(h ^ 0x5bd1e995U);
            } else if (d < best.f2) {
                best.f2 = d;
            }
        }
    }
    return best;
}

double ArtNoise::smoothstep(double e0, double e1, double x) {
    // Equal edges would divide by zero, so they act as a hard step.
    if (e0 == e1) return x < e0 ? 0.0 : 1.0;
    const double t = eng::clampf((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

}  // namespace art
