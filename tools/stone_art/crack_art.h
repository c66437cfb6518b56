// One crack: its strokes, written as the polyline file the game tests crack hits with, and the grey
// crack sprite drawn with Cairo from exactly those strokes (as read back from the file's rounded
// numbers). Strokes come from a stream seeded by FNV-1a 32 of the base name ("Lie_03").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/image.h"

namespace art {

class CrackArt {
public:
    static constexpr int64_t GRID_SIZE = 256;    // polyline grid: one grid unit is one sprite texel
    static constexpr int64_t SPRITE_SIZE = 256;
    static constexpr int64_t COUNT = 6;
    static constexpr double MAIN_RADIUS = 3.0;   // stroke radii in grid units
    static constexpr double FORK_RADIUS = 2.4;
    static constexpr double BRANCH_RADIUS = 1.8;
    static constexpr double CORE_WIDTH_PER_RADIUS = 0.4;  // drawn ink width = radius x this x taper
    static constexpr double MIN_CORE_WIDTH = 1.0;          // texels
    static constexpr double MAX_INK_GREY = 0.15;  // the faintest ink
    static constexpr double HALO_ALPHA = 0.35;
    static constexpr double HALO_SHIFT = 1.3;  // texels, to the upper-left side of each segment

    struct Point {
        double x = 0.0;
        double y = 0.0;
    };
    struct Stroke {
        std::vector<Point> points;  // grid units, origin top-left, y down
        double radius = 1.0;
        bool tapers_both_ends = false;  // the main stroke thins at both ends, branches at their tip
    };

    static std::string base_name(int64_t index);  // "Lie_03"

    explicit CrackArt(int64_t index);

    const std::vector<Stroke>& strokes() const { return _strokes; }
    std::string polyline_json() const;
    eng::Image sprite() const;

private:
    Stroke walk(double x, double y, double angle, double length, double step, double bend, double jag,
                double radius, uint64_t salt);

    uint32_t _seed = 0;
    std::vector<Stroke> _strokes;
};

}  // namespace art
