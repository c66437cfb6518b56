// Checks a shipped sound as a listener would not: decodes the file (Vorbis or MP3), measures its
// length, peak and loudness, counts clipped samples, measures the step across a loop's seam against
// the sound's ordinary sample-to-sample steps, and draws its waveform over its spectrogram (and, for a
// loop, the last and first 40 ms side by side) into a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lm_tools {

class SoundReport {
public:
    struct Stats {
        double seconds = 0;
        int channels = 0;
        double peak_db = -200;
        double rms_db = -200;       // over the whole sound
        double loudest_db = -200;   // RMS of the loudest 400 ms
        int64_t clipped = 0;        // samples at full scale
        double seam_step = 0;       // |last - first| sample step over the 99th percentile step (loops)
    };

    // False when the bytes do not decode.
    static bool decode(const std::vector<uint8_t>& bytes, bool mp3, std::vector<float>& samples, int& channels);
    static Stats analyse(const std::vector<float>& samples, int channels, bool loop);
    static bool draw(const std::vector<float>& samples, int channels, bool loop, const std::string& png_path);
};

}  // namespace lm_tools
