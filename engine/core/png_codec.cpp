/*
 * Converts between PNG bytes and Image through libpng's simplified API, in memory, with file
 * reading and writing layered on top. Decoding checks signature, header and size before it
 * allocates pixels, reads RGBA, then reduces to one channel if asked. Failure gives an empty Image
 * or an empty byte vector; the decoding side also explains itself through the optional error
 * string.
 */
#include "engine/core/png_codec.h"

#include <png.h>

#include <cstring>
#include <utility>

#include "engine/core/file_system.h"
#include "engine/core/log.h"

// libpng's simplified API keeps its error handling (setjmp/longjmp) inside libpng's own C frames and
// reports failures as return values, so no jump ever crosses a C++ frame here.

namespace eng {

namespace {
// Callers may pass null when they do not want the reason.
void set_error(std::string* error, const std::string& text) {
    if (error) *error = text;
}

std::string png_message(const png_image& image, const char* fallback) {
    return image.message[0] != '\0' ? std::string(image.message) : std::string(fallback);
}
}  // namespace

Image PngCodec::decode(const uint8_t* data, size_t size, PixelFormat format, std::string* error) {
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!data || size < sizeof(SIGNATURE) || std::memcmp(data, SIGNATURE, sizeof(SIGNATURE)) != 0) {
        set_error(error, "not a PNG file");
        return Image();
    }
    png_image png;
    // libpng expects a zeroed structure with its version set before the first call.
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        set_error(error, png_message(png, "unreadable PNG header"));
        png_image_free(&png);
        return Image();
    }
    // Checked before anything is allocated for the pixels.
    if (png.width < 1 || png.height < 1 || png.width > Image::MAX_SIDE || png.height > Image::MAX_SIDE) {
        set_error(error, "PNG size " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                             " outside 1.." + std::to_string(Image::MAX_SIDE));
        png_image_free(&png);
        return Image();
    }
    // Must be read before png.format is overwritten below, since until then it describes the file
    // and afterwards the requested output.
    const bool grey_source = (png.format & PNG_FORMAT_FLAG_COLOR) == 0;
    // Makes libpng take 16-bit samples as sRGB when the file does not state its encoding, instead
    // of as linear light.
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    png.format = PNG_FORMAT_RGBA;
    const int64_t width = png.width;
    const int64_t height = png.height;
    // The side limits checked above bound this product, which is worked out in 64 bits.
    std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4));
    // A row stride of 0 means tightly packed rows, which matches the buffer.
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        set_error(error, png_message(png, "damaged PNG data"));
        png_image_free(&png);
        return Image();
    }
    png_image_free(&png);

    if (format == PixelFormat::RGBA8) return Image::from_bytes(width, height, format, std::move(rgba));
    std::vector<uint8_t> grey(static_cast<size_t>(width * height));
    for (size_t i = 0; i < grey.size(); ++i) {
        const uint8_t* p = rgba.data() + i * 4;
        // A grey source was expanded to equal red, green and blue, so the first byte is the exact
        // original level; colour goes through luminance. Alpha is not kept as a channel.
        grey[i] = grey_source ? p[0] : Image::luminance(Rgba8{p[0], p[1], p[2], p[3]});
    }
    return Image::from_bytes(width, height, format, std::move(grey));
}

Image PngCodec::read_file(const std::string& path, PixelFormat format, std::string* error) {
    const int64_t length = FileSystem::file_length(path);
    if (length < 0) {
        set_error(error, "file not found");
        return Image();
    }
    if (length == 0) {
        set_error(error, "empty file");
        return Image();
    }
    if (static_cast<uint64_t>(length) > MAX_FILE_BYTES) {
        set_error(error, "file too large");
        return Image();
    }
    // The limit is passed again because the file can change between the length check and the read.
    auto bytes = FileSystem::read_bytes(path, MAX_FILE_BYTES);
    if (!bytes) {
        set_error(error, "file unreadable");
        return Image();
    }
    return decode(*bytes, format, error);
}

namespace {

// Writes in two passes: with no buffer libpng only reports the size needed, then the same call
// fills a buffer of that size. `stride` counts components, which equals bytes for the 8-bit
// formats used here.
std::vector<uint8_t> write_png(const uint8_t* pixels, int64_t width, int64_t height, png_uint_32 format,
                               int64_t stride) {
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = format;
    png_alloc_size_t size = 0;
    const png_int_32 row = static_cast<png_int_32>(stride);
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels, row, nullptr) || size == 0) {
        png_image_free(&png);
        return {};
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels, row, nullptr)) {
        png_image_free(&png);
        return {};
    }
    png_image_free(&png);
    // The second call sets `size` to the bytes really written, so the result is cut to that.
    out.resize(size);
    return out;
}

}  // namespace

std::vector<uint8_t> PngCodec::encode(const Image& image) {
    if (image.empty()) return {};
    return write_png(image.data(), image.width(), image.height(),
                     image.format() == PixelFormat::RGBA8 ? PNG_FORMAT_RGBA : PNG_FORMAT_GRAY, image.stride());
}

// Packs RGBA into grey and alpha only if that loses nothing: (10,10,10,128) becomes 10,128, but a
// single pixel such as (10,10,11,255) makes the whole call answer empty. An empty result therefore
// also means "not grey", and the caller can use encode instead.
std::vector<uint8_t> PngCodec::encode_grey_alpha(const Image& image) {
    if (image.empty() || image.format() != PixelFormat::RGBA8) return {};
    const size_t count = static_cast<size_t>(image.width() * image.height());
    const uint8_t* src = image.data();
    std::vector<uint8_t> pixels(count * 2);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t r = src[i * 4];
        if (src[i * 4 + 1] != r || src[i * 4 + 2] != r) return {};
        pixels[i * 2] = r;
        pixels[i * 2 + 1] = src[i * 4 + 3];
    }
    return write_png(pixels.data(), image.width(), image.height(), PNG_FORMAT_GA, image.width() * 2);
}

// Encoding finishes before the path is touched, so an image that cannot be encoded leaves an
// existing file as it was.
bool PngCodec::write_file(const std::string& path, const Image& image) {
    const std::vector<uint8_t> bytes = encode(image);
    if (bytes.empty()) {
        Log::error(Log::format("[PngCodec] Cannot encode %s", path.c_str()));
        return false;
    }
    return FileSystem::atomic_write(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace eng
