// Encodes the game's sounds into the formats their paths name, the same bytes on every run: Ogg Vorbis
// through libvorbisenc (a fixed stream serial, no tags beyond the encoder's own name) and MP3 through
// libmp3lame (constant bit rate, no ID3 or Xing tag). Samples are floats in -1..1, interleaved when
// stereo, at 44.1 kHz.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lm_tools {

class SoundEncoder {
public:
    static constexpr int SAMPLE_RATE = 44100;
    static constexpr int OGG_SERIAL = 0x4c4d5452;  // fixed, so the bytes repeat

    // Empty on failure.
    static std::vector<uint8_t> ogg_vorbis(const std::vector<float>& samples, int channels, float quality);
    static std::vector<uint8_t> mp3(const std::vector<float>& samples, int channels, int kbps);
};

}  // namespace lm_tools
