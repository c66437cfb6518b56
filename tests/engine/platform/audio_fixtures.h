// Small test sounds made on the spot: 16-bit PCM WAV bytes and Vorbis OGG files (through libvorbisenc),
// filled with a constant level so decoded samples are easy to check.
#pragma once

#include <cstdint>
#include <string>

namespace platform_testing {

// A WAV file of `frames` frames, every sample `level`.
std::string wav_bytes(int sample_rate, int channels, int frames, int16_t level);
// An OGG Vorbis file of a sine tone; false when the encoder refuses.
bool write_ogg(const std::string& path, int sample_rate, int channels, int frames);
bool write_file(const std::string& path, const std::string& bytes);

}  // namespace platform_testing
