/*
 * Stretches or shrinks interleaved 16-bit audio by stepping through the source at the pitch and
 * blending neighbouring frames. resampled_frames fixes the output length first; it and resample
 * both clamp the pitch, so they work with the same step.
 */
#include "engine/platform/pcm_resampler.h"

#include <cmath>

namespace eng {

double PcmResampler::clamp_pitch(double pitch) {
    if (!(pitch >= MIN_PITCH)) return MIN_PITCH;  // NaN included
    return pitch > MAX_PITCH ? MAX_PITCH : pitch;
}

int64_t PcmResampler::resampled_frames(int64_t frame_count, double pitch) {
    // An empty source at pitch 0.125 would otherwise give floor(-8) + 1 = -7 frames.
    if (frame_count <= 0) return 0;
    // Output frame i reads the source at i * pitch, which must stay on the last frame or before it.
    return static_cast<int64_t>(std::floor(static_cast<double>(frame_count - 1) / clamp_pitch(pitch))) + 1;
}

std::vector<int16_t> PcmResampler::resample(const std::vector<int16_t>& samples, int channels, double pitch) {
    if (channels <= 0) return {};
    const int64_t frames = static_cast<int64_t>(samples.size()) / channels;
    const double step = clamp_pitch(pitch);
    // 5 frames at pitch 2 give floor(4 / 2) + 1 = 3, read at 0, 2 and 4.
    const int64_t out_frames = resampled_frames(frames, step);
    std::vector<int16_t> out(static_cast<size_t>(out_frames) * static_cast<size_t>(channels));
    for (int64_t i = 0; i < out_frames; ++i) {
        const double at = static_cast<double>(i) * step;
        int64_t a = static_cast<int64_t>(at);
        if (a > frames - 1) a = frames - 1;
        // The last frame has no successor and blends with itself.
        const int64_t b = a + 1 < frames ? a + 1 : a;
        const double t = at - static_cast<double>(a);
        for (int c = 0; c < channels; ++c) {
            const double sa = samples[static_cast<size_t>(a * channels + c)];
            const double sb = samples[static_cast<size_t>(b * channels + c)];
            out[static_cast<size_t>(i * channels + c)] = static_cast<int16_t>(std::lround(sa + (sb - sa) * t));
        }
    }
    return out;
}

}  // namespace eng
