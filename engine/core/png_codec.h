// PNG reading and writing through libpng. Readers take any colour type and bit depth and give the
// requested pixel format; damaged, truncated or oversized input (a side above Image::MAX_SIDE) gives an
// empty image with the reason, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/image.h"

namespace eng {

class PngCodec {
public:
    static constexpr uint64_t MAX_FILE_BYTES = 128ull << 20;

    // Colour turns to L8 by Image::luminance (grey sources keep their values); alpha is dropped for L8.
    // 16-bit samples without colour-space information are taken as sRGB and reduced to 8 bits.
    static Image decode(const uint8_t* data, size_t size, PixelFormat format, std::string* error = nullptr);
    static Image decode(const std::vector<uint8_t>& bytes, PixelFormat format, std::string* error = nullptr) {
        return decode(bytes.data(), bytes.size(), format, error);
    }
    static Image read_file(const std::string& path, PixelFormat format, std::string* error = nullptr);

    // An 8-bit PNG of the image's own format (RGBA or grey); empty on failure or for an empty image.
    static std::vector<uint8_t> encode(const Image& image);
    // An 8-bit grey-and-alpha PNG of an RGBA image whose red, green and blue are equal everywhere (it
    // decodes back to the same RGBA bytes); empty for any other image.
    static std::vector<uint8_t> encode_grey_alpha(const Image& image);
    // Encodes and replaces the file atomically (FileSystem::atomic_write).
    static bool write_file(const std::string& path, const Image& image);
};

}  // namespace eng
