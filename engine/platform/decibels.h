// Volume in decibels and what the mixer takes: gain = 10^(dB / 20); SDL_mixer volumes run 0..128
// and cannot amplify, so gains above 1 play at full volume.
#pragma once

#include <cmath>

namespace eng {

class Decibels {
public:
    static constexpr int FULL_MIX_VOLUME = 128;

    static double to_linear(double db) { return std::pow(10.0, db / 20.0); }
    // Silence (0 or less) answers -inf.
    static double from_linear(double gain) { return gain > 0.0 ? 20.0 * std::log10(gain) : -INFINITY; }
    static int to_mix_volume(double db) {
        if (std::isnan(db)) return 0;
        const double v = std::round(to_linear(db) * FULL_MIX_VOLUME);
        return v < 0.0 ? 0 : (v > FULL_MIX_VOLUME ? FULL_MIX_VOLUME : static_cast<int>(v));
    }
};

}  // namespace eng
