// Deterministic noise for the art bakers: integer hashes, lattice value noise (optionally periodic, for
// tiles), fractal sums of it and jittered-grid cell noise. Pure functions of their arguments and a seed,
// so every baked picture comes out byte for byte the same on every run.
#pragma once

#include <cstdint>

namespace art {

class ArtNoise {
public:
    // Result of the cell noise at one point: distances to the nearest and second nearest feature point
    // (in lattice units) and a hash of the nearest cell, for per-cell values.
    struct Cell {
        double f1 = 0.0;
        double f2 = 0.0;
        uint32_t id = 0;
    };

    // Hashes.
    static uint32_t hash(uint32_t a);
    static uint32_t hash2(int64_t x, int64_t y, uint32_t seed);
    // A hash as a real number in [0, 1).
    static double unit(uint32_t h) { return static_cast<double>(h >> 8) * (1.0 / 16777216.0); }
    static double unit2(int64_t x, int64_t y, uint32_t seed) { return unit(hash2(x, y, seed)); }

    // Value noise in [0, 1] at (x, y) in lattice units, quintic-smoothed; with a period above 0 the
    // lattice wraps so the noise tiles every `period` units.
    static double value(double x, double y, uint32_t seed, int64_t period = 0);
    // Sum of `octaves` value noises, each twice the frequency and half the weight of the one before,
    // normalised back to [0, 1]. A period tiles the first octave (and so every octave).
    static double fbm(double x, double y, uint32_t seed, int octaves, int64_t period = 0);
    // Cell noise over a grid of unit cells with one feature point each, jittered by `jitter` (0..1).
    static Cell cells(double x, double y, uint32_t seed, double jitter = 0.9);

    // Smooth step from 0 at e0 to 1 at e1 (e0 above e1 falls instead).
    static double smoothstep(double e0, double e1, double x);
};

}  // namespace art
