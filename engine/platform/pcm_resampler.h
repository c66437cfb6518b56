// Pitch by resampling: SDL_mixer plays every sound at its own rate, so a sound at pitch p is played from
// a copy that is 1/p as long, read with linear interpolation (higher pitch, shorter and faster).
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

class PcmResampler {
public:
    // Pitches are held to this range (three octaves either way).
    static constexpr double MIN_PITCH = 0.125;
    static constexpr double MAX_PITCH = 8.0;

    static double clamp_pitch(double pitch);
    // Interleaved samples with the given channel count, read at `pitch` times their speed. A trailing
    // partial frame is dropped.
    static std::vector<int16_t> resample(const std::vector<int16_t>& samples, int channels, double pitch);
    // Frames the resampled copy of frame_count frames has.
    static int64_t resampled_frames(int64_t frame_count, double pitch);
};

}  // namespace eng
