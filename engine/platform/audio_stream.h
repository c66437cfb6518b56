// A decoded sound: 16-bit stereo samples at the mixer's rate, shared between copies, with a loop flag.
// Sound effects are streams; a looping copy shares the samples of the stream it was made from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioStream;
using AudioStreamRef = std::shared_ptr<const AudioStream>;

class AudioStream {
public:
    static constexpr int SAMPLE_RATE = 44100;
    static constexpr int CHANNELS = 2;

    // Interleaved samples (CHANNELS per frame) taken over as they are.
    AudioStream(std::string path, std::vector<int16_t> samples);

    const std::string& path() const { return _path; }
    const std::vector<int16_t>& samples() const { return *_samples; }
    const std::shared_ptr<const std::vector<int16_t>>& shared_samples() const { return _samples; }
    int64_t frame_count() const { return static_cast<int64_t>(_samples->size()) / CHANNELS; }
    double length_seconds() const { return static_cast<double>(frame_count()) / SAMPLE_RATE; }

    bool is_looping() const { return _looping; }
    // A copy with the loop flag set as given; this stream stays as it is.
    AudioStreamRef with_looping(bool looping) const;

private:
    AudioStream() = default;

    std::string _path;
    std::shared_ptr<const std::vector<int16_t>> _samples;
    bool _looping = false;
};

}  // namespace eng
